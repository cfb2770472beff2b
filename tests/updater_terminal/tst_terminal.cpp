// The terminal update end to end: module tables on an embedded server, the list and installation forms driven
// offscreen, the carried extractor unpacking real archives into a temporary program folder.

#include "CommandLine.h"
#include "ModuleFixtures.h"
#include "SelfReplacement.h"
#include "Startup.h"
#include "TestSite.h"
#include "ULog.h"
#include "uAna.h"
#include "uGenel.h"
#include "uModuller.h"
#include "uSonuc.h"

#include "app/IniFile.h"
#include "engine/admin.h"
#include "engine/database.h"
#include "engine/session.h"
#include "platform/nextlogon.h"
#include "platform/registry.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString server = u"SQLHOST"_s;
const QString database = u"FIRMAVELKA"_s;
const QString loginPassword = u"Karvexa-site-pw-7"_s;

const QStringList& moduleNames = dealerModuleNames;

// What one look at a modal form saw; compared after the form has closed, so that a failed check never leaves
// a form open.
struct ListSeen
{
    bool shown = false;
    QStringList titles;
    QList<bool> checked;
    int listHeight = 0;
    int scrollBoxHeight = 0;
    bool listEnabled = true;
    QList<int> endedBefore;
};

struct ResultSeen
{
    bool shown = false;
    QStringList lines;
    QStringList tempFiles;
};

} // namespace

class TestTerminal : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<UpdaterStartup> m_startup;
    std::unique_ptr<QObject> m_driver; // parent of the timers that drive modal forms
    std::unique_ptr<ModalWatchdog> m_watchdog;

    QString tempFolder() const { return m_site->programFile(u"TEMP"_s); }
    QString tempFile(const QString& name) const { return tempFolder() + u'/' + name; }
    QString installedVersion(const QString& module) const
    {
        return app::IniFile(m_site->programFile(u"Karvexa.ini"_s)).readString(u"SERVER"_s, module, u"?"_s);
    }
    QStringList tempFiles() const { return QDir(tempFolder()).entryList(QDir::Files, QDir::Name); }
    QStringList logLines() const { return m_startup ? m_startup->logForm()->lines() : QStringList(); }

    // The module's table holds exactly this row.
    static void putModule(const QString& module, const QString& version, const QByteArray& data)
    {
        engine::admin::execute(server, database, u"DELETE FROM "_s + module);
        engine::admin::execute(
            server, database,
            u"INSERT INTO %1 (VERSION, TARIH, DATA) VALUES ('%2', '2020-01-01T12:00:00.000', "
            "0x%3)"_s.arg(module, version, QString::fromLatin1(data.toHex())));
    }
    static void emptyModule(const QString& module)
    {
        engine::admin::execute(server, database, u"DELETE FROM "_s + module);
    }

    void writeSettings(const QString& password)
    {
        QByteArray body = "[Site]\r\n";
        if (!password.isNull())
            body += "SqlLoginPassword=" + password.toUtf8() + "\r\n";
        m_site->writeSiteSettings(body);
    }

    TfAna& start(const QStringList& arguments = {u"GuncelVelka"_s})
    {
        m_startup = std::make_unique<UpdaterStartup>();
        m_startup->prepare(arguments);
        return *m_startup->mainForm();
    }

    // The terminal mode chosen on the main form and started with "&İleri".
    TfAna& runTerminalMode()
    {
        TfAna& form = start();
        form.show();
        form.rbBayiTerminal->setChecked(true);
        form.bbtnileri->click();
        return form;
    }

    // Runs step on the modal form of type T as soon as it is the active modal widget.
    template <typename T> void whenModal(std::function<void(T&)> step)
    {
        auto* timer = new QTimer(m_driver.get());
        timer->setInterval(5);
        connect(timer, &QTimer::timeout, m_driver.get(), [timer, step] {
            T* form = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!form)
                return;
            timer->stop();
            timer->deleteLater();
            step(*form);
        });
        timer->start();
    }

    void lookAtList(ListSeen& seen, TfModuller& list)
    {
        seen.shown = true;
        for (int i = 0; i < list.cboxModuller->count(); ++i) {
            seen.titles << list.cboxModuller->item(i)->text();
            seen.checked << (list.cboxModuller->item(i)->checkState() == Qt::Checked);
        }
        seen.listHeight = list.cboxModuller->height();
        seen.scrollBoxHeight = list.ScrollBox1->height();
        seen.listEnabled = list.cboxModuller->isEnabled();
        seen.endedBefore = m_site->endedProcesses();
    }

    // "&İleri" on the list, then "&Güncelle" on the installation form.
    void installFromTheList(ListSeen& list, ResultSeen& result)
    {
        whenModal<TfModuller>([this, &list, &result](TfModuller& form) {
            lookAtList(list, form);
            whenModal<TfSonuc>([this, &result](TfSonuc& sonuc) {
                result.shown = true;
                for (int i = 0; i < sonuc.lboxSonuc->count(); ++i)
                    result.lines << sonuc.lboxSonuc->item(i)->text();
                result.tempFiles = tempFiles();
                sonuc.bbtnGuncelle->click();
            });
            form.bbtnileri->click();
        });
    }

private slots:
    void initTestCase()
    {
        // No X server is ever reached: window lookups go through the site's stand-in.
        qunsetenv("DISPLAY");
    }

    void init()
    {
        edition() = EditionRecord();
        resetProgramArguments();
        m_watchdog = std::make_unique<ModalWatchdog>();
        m_driver = std::make_unique<QObject>();
        m_site = std::make_unique<TestSite>();
        writeSettings(loginPassword);

        const QString config = m_site->path(u"engine/engine.cfg"_s);
        writeFile(config, "[Engine]\nVersion=1280\nDataRoot=data\n\n[Server:SQLHOST]\nBackend=embedded\n");
        engine::Session::setConfigurationFile(config);
        engine::admin::createServer(server, u"sa-pw-for-the-test"_s);
        engine::admin::createDatabase(server, database);
        engine::admin::addLogin(server, u"KARVEXA"_s, loginPassword);
        QByteArray ini = "[SERVER]\r\nServerAdi=SQLHOST\r\n";
        for (const QString& module : moduleNames) {
            engine::admin::execute(
                server, database,
                u"CREATE TABLE %1 (VERSION varchar(10) primary key not null, TARIH datetime, "
                "DATA image)"_s.arg(module));
            // Installed and table versions agree: a module nobody touched is not offered.
            putModule(module, u"1.0.0"_s, programArchive(module, "table copy of " + module.toLatin1()));
            ini += module.toLatin1() + "=1.0.0\r\n";
        }
        m_site->writeProgramFile(u"Karvexa.ini"_s, ini);
    }

    void cleanup()
    {
        QVERIFY2(!m_watchdog->fired(), "a form stayed open and had to be closed");
        QVERIFY2(m_site->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        QVERIFY2(m_site->dialogs().pendingAnswers() == 0, "an answer was queued for a question never asked");
        QVERIFY2(QApplication::activeModalWidget() == nullptr, "a modal form is still open");
        if (m_startup && m_startup->mainForm())
            m_startup->mainForm()->setTag(-1); // so that freeing the main form asks nothing
        m_startup.reset();
        m_driver.reset();
        engine::Session::setConfigurationFile(QString());
        m_site.reset();
        resetProgramArguments();
    }

    void twoNewerModulesAreInstalledByteForByte()
    {
        const QByteArray mordelanExe("MZ new sales module \x00\x01\x02\xff", 24);
        const QByteArray report("report layout v2\r\n");
        const QByteArray nubdaExe("MZ list reports 1.0.1");
        const QByteArray text("metin ğüşıöç\n");
        putModule(u"MORDELAN"_s, u"1.2.0"_s,
                  archive({{.name = "MORDELAN.exe", .data = mordelanExe.toStdString()},
                           {.name = "Raporlar", .folder = true},
                           {.name = "Raporlar\\liste.rpt", .data = report.toStdString()}}));
        putModule(u"NUBDA"_s, u"1.0.10"_s,
                  archive({{.name = "NUBDA.exe", .data = nubdaExe.toStdString()},
                           {.name = "Dil\\tr\\metin.txt", .data = text.toStdString()}}));
        // Leftovers of an earlier run: one of a module that is not offered now, one of an offered module.
        writeFile(tempFile(u"FUNDEL.tmp"_s), "stale");
        writeFile(tempFile(u"MORDELAN.tmp"_s), "stale");
        m_site->addWindow(u"TFormBayi"_s, 4501);     // MORDELAN is running
        m_site->addWindow(u"TFormFirmaSec"_s, 4900); // only the unattended run ends this one

        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        TfAna& form = runTerminalMode();

        QVERIFY(list.shown);
        QCOMPARE(list.titles, edition().ModuleTitles);
        QList<bool> expectedChecks(12, false);
        expectedChecks[2] = expectedChecks[5] = true;
        QCOMPARE(list.checked, expectedChecks);
        QVERIFY(!list.listEnabled);
        QCOMPARE(list.listHeight, 12 * 13);
        QCOMPARE(list.scrollBoxHeight, 160);

        QVERIFY(result.shown);
        const QString rule(70, u'-');
        QCOMPARE(result.lines,
                 (QStringList{u"Güncellenecek Modüller : "_s, rule, u"Karvexa Satış Modülü"_s,
                              u"Liste Raporlar Modülü"_s, rule,
                              u"Lütfen Son Düğmesine Tıklamadan Önce Güncellenecek Programlarınız "
                              "Kapatınız..."_s}));
        // At "&İleri" every leftover went and only the offered modules were copied, byte for byte.
        QCOMPARE(result.tempFiles, (QStringList{u"MORDELAN.tmp"_s, u"NUBDA.tmp"_s}));

        QCOMPARE(m_site->readProgramFile(u"MORDELAN.exe"_s), mordelanExe);
        QCOMPARE(m_site->readProgramFile(u"Raporlar/liste.rpt"_s), report);
        QCOMPARE(m_site->readProgramFile(u"NUBDA.exe"_s), nubdaExe);
        QCOMPARE(m_site->readProgramFile(u"Dil/tr/metin.txt"_s), text);
        QVERIFY2(QFileInfo(m_site->programFile(u"MORDELAN.exe"_s)).isExecutable(),
                 "an installed program file must be runnable");
        for (const QString& module : moduleNames) {
            const QString expected = module == u"MORDELAN"_s ? u"1.2.0"_s
                                     : module == u"NUBDA"_s  ? u"1.0.10"_s
                                                             : u"1.0.0"_s;
            QCOMPARE(installedVersion(module), expected);
            if (expected == u"1.0.0"_s)
                QVERIFY2(!QFile::exists(m_site->programFile(module + u".exe"_s)), qPrintable(module));
        }
        // The other archives stay in TEMP after the installation.
        QCOMPARE(tempFiles(), (QStringList{u"MORDELAN.tmp"_s, u"NUBDA.tmp"_s}));

        // Every module but the updater was looked for and the running one ended before unpacking.
        QStringList classes = edition().ModuleWindowClasses.mid(1);
        QCOMPARE(m_site->windowLookups(), classes);
        QCOMPARE(m_site->endedProcesses(), QList<int>{4501});
        QVERIFY(m_site->systemActions().isEmpty());

        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s});
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Information);
        QVERIFY(logLines().isEmpty());
        QCOMPARE(form.Tag(), -1);
        QVERIFY(app::application().terminated());
        QVERIFY(form.isHidden());
        QVERIFY(!fModuller);
        QVERIFY(!fSonuc);
    }

    void aModuleThatCannotBeInstalledKeepsItsVersion_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("a damaged archive: no log line, the old version stays")
            << u"damaged"_s << QStringList();
        QTest::newRow("a missing extractor: a log line per module")
            << u"no extractor"_s
            << QStringList{u"MORDELAN modülü tempden çıkartılamadı"_s,
                           u"NUBDA modülü tempden çıkartılamadı"_s};
        QTest::newRow("entries that leave the program folder are refused") << u"escaping"_s << QStringList();
        QTest::newRow("an empty table is not offered") << u"empty table"_s << QStringList();
    }
    void aModuleThatCannotBeInstalledKeepsItsVersion()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, log);
        const QByteArray mordelanExe("new sales module");
        const QString outside = m_site->path(u"outside.txt"_s);
        const QString absolute = m_site->path(u"absolute.txt"_s);
        if (fault == u"damaged"_s) {
            putModule(u"MORDELAN"_s, u"1.2.0"_s,
                      archive({{.name = "MORDELAN.exe", .data = mordelanExe.toStdString()}},
                              {.flipByteOf = "MORDELAN.exe"}));
        } else if (fault == u"escaping"_s) {
            QString absoluteEntry = absolute;
            absoluteEntry.replace(u'/', u'\\');
            putModule(u"MORDELAN"_s, u"1.2.0"_s,
                      archive({{.name = "MORDELAN.exe", .data = mordelanExe.toStdString()},
                               {.name = "..\\outside.txt", .data = "out"},
                               {.name = absoluteEntry.toStdString(), .data = "abs"},
                               {.name = "Raporlar\\..\\..\\outside.txt", .data = "out"}}));
        } else if (fault == u"empty table"_s) {
            emptyModule(u"MORDELAN"_s);
        } else {
            putModule(u"MORDELAN"_s, u"1.2.0"_s, programArchive(u"MORDELAN"_s, mordelanExe));
        }
        const QByteArray nubdaExe("MZ list reports 1.0.1");
        putModule(u"NUBDA"_s, u"1.0.1"_s, programArchive(u"NUBDA"_s, nubdaExe));
        // A success word left over from an earlier run must not count for this one.
        writeFile(m_site->path(u"tmp/unrar.txt"_s), "MORDELAN.exe  Tamam\r\nTamam\r\n");

        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        TfAna& form = start();
        if (fault == u"no extractor"_s)
            QVERIFY(QFile::remove(m_site->programFile(u"unrar.exe"_s)));
        form.rbBayiTerminal->setChecked(true);
        form.bbtnileri->click();

        QVERIFY(result.shown);
        QCOMPARE(list.checked[2], fault != u"empty table"_s);
        QCOMPARE(installedVersion(u"MORDELAN"_s), u"1.0.0"_s);
        // Nothing lands: a damaged archive in particular must not leave a broken program file behind.
        QVERIFY(!QFile::exists(m_site->programFile(u"MORDELAN.exe"_s)));
        QVERIFY(!QFile::exists(outside));
        QVERIFY(!QFile::exists(absolute));
        QVERIFY(!QFile::exists(m_site->programFile(u"outside.txt"_s)));
        if (fault == u"empty table"_s)
            QVERIFY(!result.tempFiles.contains(u"MORDELAN.tmp"_s));
        QCOMPARE(logLines(), log);
        // The other module is installed unless nothing can be unpacked at all.
        QCOMPARE(installedVersion(u"NUBDA"_s), fault == u"no extractor"_s ? u"1.0.0"_s : u"1.0.1"_s);
        QCOMPARE(m_site->readProgramFile(u"NUBDA.exe"_s),
                 fault == u"no extractor"_s ? QByteArray() : nubdaExe);
        // The success box comes all the same.
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s});
        QCOMPARE(form.Tag(), -1);
    }

    void anErrorDuringTheInstallationStopsItAndLeavesTheFormOpen()
    {
        putModule(u"MORDELAN"_s, u"1.2.0"_s, programArchive(u"MORDELAN"_s, "MZ sales"));
        putModule(u"NUBDA"_s, u"1.0.1"_s, programArchive(u"NUBDA"_s, "MZ lists"));
        bool openAfterClick = false;
        bool buttonsDisabled = false;
        whenModal<TfModuller>([&, this](TfModuller& list) {
            whenModal<TfSonuc>([&](TfSonuc& sonuc) {
                // The table goes away between the copy and the installation: its version cannot be read.
                engine::admin::execute(server, database, u"DROP TABLE NUBDA"_s);
                sonuc.bbtnGuncelle->click();
                openAfterClick = sonuc.isVisible();
                buttonsDisabled = !sonuc.bbtnGuncelle->isEnabled() && !sonuc.bbtnVazgec->isEnabled();
                sonuc.close(); // the close box is all that is left
            });
            list.bbtnileri->click();
        });
        m_site->dialogs().answer(
            app::DialogButton::Yes); // the exit question: the installation did not finish
        TfAna& form = runTerminalMode();

        QVERIFY(openAfterClick);
        QVERIFY(buttonsDisabled);
        QCOMPARE(installedVersion(u"MORDELAN"_s), u"1.2.0"_s);
        QCOMPARE(installedVersion(u"NUBDA"_s), u"1.0.0"_s);
        QVERIFY(!QFile::exists(m_site->programFile(u"NUBDA.exe"_s)));
        QCOMPARE(m_site->dialogs().shown().size(), 2);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY2(m_site->dialogs().shown().first().text.contains(u"NUBDA"_s),
                 qPrintable(m_site->dialogs().shown().first().text));
        QCOMPARE(m_site->dialogs().shown().last().text, u"Programdan Çıkmak İstediğinizden Emin misiniz?"_s);
        QVERIFY(form.Tag() != -1);
        QVERIFY(app::application().terminated());
    }

    void noNewerModuleStillShowsTheListAndAnEmptyInstallation()
    {
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        runTerminalMode();
        QCOMPARE(list.checked, QList<bool>(12, false));
        const QString rule(70, u'-');
        QCOMPARE(result.lines,
                 (QStringList{u"Güncellenecek Modüller : "_s, rule, rule,
                              u"Lütfen Son Düğmesine Tıklamadan Önce Güncellenecek Programlarınız "
                              "Kapatınız..."_s}));
        QVERIFY(result.tempFiles.isEmpty());
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s});
    }

    void copyingAnArchiveToTemp_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("a row is copied byte for byte") << u"MORDELAN"_s << true << QStringList();
        QTest::newRow("an empty table writes nothing and logs nothing")
            << u"NUBDA"_s << false << QStringList();
        QTest::newRow("a missing table is logged")
            << u"YOKMODUL"_s << false << QStringList{u"YOKMODUL modülü local sqlden tempe yüklenemedi"_s};
    }
    void copyingAnArchiveToTemp()
    {
        QFETCH(QString, table);
        QFETCH(bool, written);
        QFETCH(QStringList, log);
        const QByteArray bytes = programArchive(u"MORDELAN"_s, "MZ sales");
        putModule(u"MORDELAN"_s, u"1.2.0"_s, bytes);
        emptyModule(u"NUBDA"_s);
        TfAna& form = start();
        edition().LocalServerName = server;
        form.YerelSQLParametreBaglan(*form.dbYerelSQL);
        QVERIFY(form.dbYerelSQL->isOpen());
        QDir().mkpath(tempFolder());
        TfModuller list;
        list.TempeYukle(tempFolder() + u'/', table);
        QCOMPARE(QFile::exists(tempFile(table + u".tmp"_s)), written);
        if (written)
            QCOMPARE(readFile(tempFile(table + u".tmp"_s)), bytes);
        QCOMPARE(logLines(), log);
        QVERIFY(list.lblMesaj->isHidden());
    }

    void cancelOnTheListAsksAndHaltsOnYes()
    {
        putModule(u"MORDELAN"_s, u"1.2.0"_s, programArchive(u"MORDELAN"_s, "new"));
        bool openAfterNo = false;
        int haltAfterNo = 0;
        int haltAfterYes = -1;
        whenModal<TfModuller>([&, this](TfModuller& form) {
            m_site->dialogs().answer(app::DialogButton::No);
            form.bbtnVazgec->click();
            openAfterNo = form.isVisible();
            haltAfterNo = m_site->haltCode();
            m_site->dialogs().answer(app::DialogButton::Yes);
            form.bbtnVazgec->click();
            haltAfterYes = m_site->haltCode();
            form.reject(); // the real halt never returns; the test's stand-in does
        });
        runTerminalMode();
        QVERIFY(openAfterNo);
        QCOMPARE(haltAfterNo, -1);
        QCOMPARE(haltAfterYes, 0);
        const QString question = u"Güncelleme İşleminden Vazgeçmek İstediğinizden Emin misiniz?"_s;
        QCOMPARE(m_site->dialogs().shownTexts(), (QStringList{question, question}));
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Warning);
        QVERIFY(tempFiles().isEmpty());
        QCOMPARE(installedVersion(u"MORDELAN"_s), u"1.0.0"_s);
    }

    void argumentOneWithoutNewerModuleShowsNothing()
    {
        m_site->addWindow(u"TFormFirmaSec"_s, 4900);
        m_site->addWindow(u"TPasswordDlg"_s, 4901);
        bool anyModal = false;
        whenModal<QDialog>([&anyModal](QDialog& form) {
            anyModal = true;
            form.reject();
        });
        TfAna& form = start({u"GuncelVelka"_s, u"1"_s});
        QVERIFY(!anyModal);
        QVERIFY(m_site->dialogs().shown().isEmpty());
        QVERIFY(m_site->endedProcesses().isEmpty());
        QVERIFY(m_site->windowLookups().isEmpty());
        QVERIFY(app::application().terminated());
        QCOMPARE(m_startup->runMessageLoop(), 0);
        QVERIFY(form.isHidden());
    }

    void argumentOneEndsTheBusinessProgramsDialogsFirst_data()
    {
        QTest::addColumn<bool>("leave");
        QTest::newRow("closing the list and answering Yes ends the program") << true;
        QTest::newRow("answered No, the main form comes back") << false;
    }
    void argumentOneEndsTheBusinessProgramsDialogsFirst()
    {
        QFETCH(bool, leave);
        putModule(u"MORDELAN"_s, u"1.2.0"_s, programArchive(u"MORDELAN"_s, "new"));
        m_site->addWindow(u"TFormFirmaSec"_s, 4900);
        m_site->addWindow(u"TPasswordDlg"_s, 4901);
        m_site->addWindow(u"TFormBayi"_s, 4501);
        ListSeen list;
        whenModal<TfModuller>([&list, this](TfModuller& form) {
            lookAtList(list, form);
            form.close(); // the close box
        });
        m_site->dialogs().answer(leave ? app::DialogButton::Yes : app::DialogButton::No);
        TfAna& form = start({u"GuncelVelka"_s, u"1"_s});

        QVERIFY(list.shown);
        QCOMPARE(list.endedBefore, (QList<int>{4900, 4901}));
        QCOMPARE(m_site->windowLookups(), (QStringList{u"TFormFirmaSec"_s, u"TPasswordDlg"_s}));
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{u"Programdan Çıkmak İstediğinizden Emin misiniz?"_s});
        QCOMPARE(installedVersion(u"MORDELAN"_s), u"1.0.0"_s);
        QCOMPARE(app::application().terminated(), leave);
        QCOMPARE(form.isVisible(), !leave);
        if (!leave) {
            QVERIFY(form.rbBayiTerminal->isChecked());
            QVERIFY(form.bbtnileri->isEnabled() && form.rbBayiTerminal->isEnabled());
            form.setTag(-1);
            form.close();
        }
    }

    void selfUpdateWaitsInTempForTheNextLogon_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("restart");
        QTest::newRow("Yes restarts the computer") << int(app::DialogButton::Yes) << true;
        QTest::newRow("No leaves it to the next logon") << int(app::DialogButton::No) << false;
    }
    void selfUpdateWaitsInTempForTheNextLogon()
    {
        QFETCH(int, answer);
        QFETCH(bool, restart);
        const QByteArray oldUpdater("#!/bin/sh\necho old\n");
        const QByteArray newUpdater("#!/bin/sh\necho new\n");
        // The running program keeps its own file name; the archive names it after the module.
        const QString running = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        m_site->writeProgramFile(running, oldUpdater);
        putModule(u"GUNCELVELKA"_s, u"1.1.0"_s, programArchive(u"GUNCELVELKA"_s, newUpdater));
        m_site->dialogs().answer(app::DialogButton(answer));
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        runTerminalMode();

        QCOMPARE(list.checked[0], true);
        QCOMPARE(m_site->readProgramFile(running), oldUpdater);
        QCOMPARE(readFile(tempFile(u"GUNCELVELKA.exe"_s)), newUpdater);
        QVERIFY(QFileInfo(tempFile(u"GUNCELVELKA.exe"_s)).isExecutable());
        QVERIFY(!QFile::exists(tempFile(u"GUNCELVELKA.tmp"_s)));
        QCOMPARE(installedVersion(u"GUNCELVELKA"_s), u"1.1.0"_s);
        QCOMPARE(m_site->dialogs().shownTexts(),
                 (QStringList{u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s,
                              u"Değişikliğin Aktif Olması İçin Bilgisayar Yeniden Başlatılsın mı?"_s}));
        QCOMPARE(m_site->dialogs().shown().last().kind, app::DialogKind::Confirmation);
        QCOMPARE(m_site->systemActions(),
                 restart ? QList<platform::SystemAction>{platform::SystemAction::RestartComputer}
                         : QList<platform::SystemAction>());
        // The updater's own process is never ended.
        QVERIFY(!m_site->windowLookups().contains(QString()));

        const QString script = m_site->programFile(u"Guncel.sh"_s);
        QVERIFY(QFileInfo(script).isFile());
        const QString entry =
            QString::fromStdString(platform::nextLogonEntryPath(replacementEntryName().toStdString()));
        QVERIFY2(entry.startsWith(m_site->path(u"config"_s)), qPrintable(entry));
        QVERIFY(QFileInfo(entry).isFile());
        QVERIFY(QFileInfo(entry).fileName().startsWith(
            QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

        // The next logon: the desktop runs the entry's command once.
        QString exec;
        for (const QString& line : QString::fromUtf8(readFile(entry)).split(u'\n'))
            if (line.startsWith(u"Exec="_s))
                exec = line.mid(5);
        QVERIFY(!exec.isEmpty());
        exec.replace(u"\\\\"_s, u"\\"_s).replace(u"%%"_s, u"%"_s);
        QCOMPARE(QProcess::execute(u"/bin/sh"_s, {u"-c"_s, exec}), 0);
        QCOMPARE(m_site->readProgramFile(running), newUpdater);
        QVERIFY(QFileInfo(m_site->programFile(running)).isExecutable());
        QVERIFY(!QFile::exists(tempFile(u"GUNCELVELKA.exe"_s)));
        QVERIFY(!QFile::exists(entry));
    }

    void selfUpdateWithoutItsProgramFileRecordsNothing()
    {
        // An archive that unpacks fine but brings no new program file must not count as installed.
        putModule(u"GUNCELVELKA"_s, u"1.1.0"_s, archive({{.name = "readme.txt", .data = "no program here"}}));
        m_site->dialogs().answer(app::DialogButton::No);
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        runTerminalMode();
        QCOMPARE(list.checked[0], true);
        QCOMPARE(installedVersion(u"GUNCELVELKA"_s), u"1.0.0"_s); // as installed before
        QVERIFY(!QFile::exists(tempFile(u"GUNCELVELKA.tmp"_s)));
    }

    void guncelBatHasFiveCrLfLines()
    {
        const QString text = guncelBatText(u"C:\\Karvexa"_s, u"GUNCELVELKA"_s);
        QVERIFY(text.endsWith(u"\r\n"_s));
        QCOMPARE(text.count(u"\r\n"_s), 5);
        QCOMPARE(text.count(u'\n'), 5);
        QCOMPARE(text.count(u'\r'), 5);
        const QStringList lines = text.split(u"\r\n"_s);
        QCOMPARE(lines, (QStringList{
                            u"echo off "_s, u"Attrib -R -A -S -H \"C:\\Karvexa\\GUNCELVELKA.exe\""_s,
                            u"Attrib -R -A -S -H \"C:\\Karvexa\\TEMP\\GUNCELVELKA.exe\""_s,
                            u"move \"C:\\Karvexa\\TEMP\\GUNCELVELKA.exe\" \"C:\\Karvexa\\GUNCELVELKA.exe\""_s,
                            u"exit"_s, QString()}));
    }

    void databaseUpdateModuleStartsOnlyAfterAWebOrCentralUpdate_data()
    {
        QTest::addColumn<int>("runState");
        QTest::addColumn<bool>("started");
        QTest::newRow("after a web update it starts with 1") << 2 << true;
        QTest::newRow("after a central update it starts with 1") << 1 << true;
        QTest::newRow("in the terminal mode it does not start") << 0 << false;
    }
    void databaseUpdateModuleStartsOnlyAfterAWebOrCentralUpdate()
    {
        QFETCH(int, runState);
        QFETCH(bool, started);
        const QString marker = m_site->path(u"marker.txt"_s);
        const QByteArray program = "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker.toUtf8() + "'\n";
        putModule(u"VELKAMIRDUSE"_s, u"1.0.1"_s, programArchive(u"VELKAMIRDUSE"_s, program));
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        TfAna& form = start();
        form.setTag(runState); // as the web download or the central mode leave it
        form.BayiSQLToTerminal();
        QVERIFY(result.shown);
        QCOMPARE(installedVersion(u"VELKAMIRDUSE"_s), u"1.0.1"_s);
        if (started) {
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(marker) && !readFile(marker).isEmpty(), 5000);
            QCOMPARE(readFile(marker), QByteArray("1|"));
        } else {
            QTest::qWait(300);
            QVERIFY(!QFile::exists(marker));
        }
    }

    void connectingToTheLocalDatabase_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("sitePassword"); // a null text: the setting is missing
        QTest::addColumn<bool>("engineConfigured");
        QTest::addColumn<bool>("opens");
        // The warning names no cause, so the engine's own message goes to the log window beside it.
        QTest::addColumn<QString>("logged");
        const QString loginFailed = u"Login failed for user 'KARVEXA'."_s;
        QTest::newRow("the site's login opens it") << server << loginPassword << true << true << QString();
        QTest::newRow("a wrong password: the login failure is logged")
            << server << u"wrong"_s << true << false << loginFailed;
        QTest::newRow("an unknown server: the missing server is logged")
            << u"NOHOST"_s << loginPassword << true << false
            << u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."_s;
        QTest::newRow("no engine configuration: the missing engine is logged")
            << server << loginPassword << false << false << u"Veritabanı motoru kurulu değil"_s;
        QTest::newRow("a missing password setting") << server << QString() << true << false << loginFailed;
    }
    void connectingToTheLocalDatabase()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, sitePassword);
        QFETCH(bool, engineConfigured);
        QFETCH(bool, opens);
        QFETCH(QString, logged);
        writeSettings(sitePassword);
        if (!engineConfigured)
            engine::Session::setConfigurationFile(m_site->path(u"engine/missing.cfg"_s));
        TfAna& form = start();
        edition().LocalServerName = serverName;
        form.YerelSQLParametreBaglan(*form.dbYerelSQL);
        if (logged.isEmpty()) {
            QCOMPARE(logLines(), QStringList());
        } else {
            QCOMPARE(logLines().size(), 1);
            QVERIFY2(logLines().first().startsWith(logged), qPrintable(logLines().first()));
            QVERIFY2(!logLines().first().contains(loginPassword), "the password reached the log");
        }

        QCOMPARE(form.dbYerelSQL->params(),
                 (QStringList{u"SERVER NAME="_s + serverName, u"DATABASE NAME=FIRMAVELKA"_s,
                              u"USER NAME=KARVEXA"_s, u"PASSWORD="_s + sitePassword, u"BLOB SIZE=8192"_s,
                              u"BLOBS TO CACHE=16"_s}));
        QCOMPARE(form.dbYerelSQL->isOpen(), opens);
        QCOMPARE(app::application().terminated(), !opens);
        QStringList expected;
        if (sitePassword.isNull())
            expected << u"Site ayarı 'SqlLoginPassword' bulunamadı. Lütfen '%1' dosyasının [Site] bölümüne "
                        "ekleyiniz."_s.arg(m_site->programFile(u"SiteSettings.ini"_s));
        if (!opens)
            expected
                << u"       Yerel Veritabanına Bağlanılamıyor.\r\rLütfen Ana Bilgisayar Bağlantınızı Kontrol "
                   "Ediniz..."_s;
        QCOMPARE(m_site->dialogs().shownTexts(), expected);
        for (const app::DialogRequest& shown : m_site->dialogs().shown()) {
            QCOMPARE(shown.kind, app::DialogKind::Warning);
            QCOMPARE(shown.buttons, QList<app::DialogButton>{app::DialogButton::Ok});
        }
    }

    void unreachableDatabaseOffersNothing()
    {
        writeSettings(u"wrong"_s);
        putModule(u"MORDELAN"_s, u"1.2.0"_s, programArchive(u"MORDELAN"_s, "new"));
        bool anyModal = false;
        whenModal<QDialog>([&anyModal](QDialog& form) {
            anyModal = true;
            form.reject();
        });
        runTerminalMode();
        // Shown while the program is ending, the list closes at once; nothing is copied or installed.
        QVERIFY(!anyModal);
        QVERIFY(app::application().terminated());
        QCOMPARE(edition().ModuleSelected, QList<bool>(12, false));
        QVERIFY(tempFiles().isEmpty());
        QCOMPARE(installedVersion(u"MORDELAN"_s), u"1.0.0"_s);
        QCOMPARE(m_site->dialogs().shown().size(), 1);
    }

    void clientNumberFromTheRegistry_data()
    {
        QTest::addColumn<QString>("value"); // a null text: no value
        QTest::addColumn<int>("client");
        QTest::newRow("7 is capped at 5") << u"7"_s << 5;
        QTest::newRow("-1 is raised to 0") << u"-1"_s << 0;
        QTest::newRow("a text that is not a number is 0") << u"abc"_s << 0;
        QTest::newRow("a missing key is 0") << QString() << 0;
        QTest::newRow("3 is client 3") << u"3"_s << 3;
    }
    void clientNumberFromTheRegistry()
    {
        QFETCH(QString, value);
        QFETCH(int, client);
        if (!value.isNull()) {
            platform::Registry registry(platform::Hive::LocalMachine);
            QVERIFY(registry.openKey("\\Software\\Zorvalin\\HadrusSoft\\", true));
            registry.writeString("Client", value.toStdString());
        }
        TfAna& form = start();
        QCOMPARE(int(form.HangiKullaniciBul()), client);
    }

    void runAndWaitReportsOnlyWhetherItStarted_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<int>("result");
        QTest::newRow("a missing program gives 1") << u"NOSUCHPROGRAM.exe -q"_s << 1;
        QTest::newRow("a program that exits with 3 gives 0") << u"exit3 now"_s << 0;
    }
    void runAndWaitReportsOnlyWhetherItStarted()
    {
        QFETCH(QString, commandLine);
        QFETCH(int, result);
        m_site->writeProgramFile(u"EXIT3.EXE"_s, "#!/bin/sh\nexit 3\n");
        QFile::setPermissions(m_site->programFile(u"EXIT3.EXE"_s),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(RunAndWait(commandLine, 5), result);
        QVERIFY(timer.elapsed() < 5000);
    }
};

QTEST_MAIN(TestTerminal)
#include "tst_terminal.moc"
