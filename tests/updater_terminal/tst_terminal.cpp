// The terminal update end to end: module tables on an embedded server, the list and installation forms driven
// offscreen, the carried extractor unpacking real archives into a temporary program folder.

#include "CommandLine.h"
#include "ModuleFiles.h"
#include "ModuleFixtures.h"
#include "ModuleStore.h"
#include "SelfReplacement.h"
#include "Startup.h"
#include "StatusSink.h"
#include "TestSite.h"
#include "ULog.h"
#include "app/CarriedResources.h"
#include "uAna.h"
#include "uGenel.h"
#include "uModuller.h"
#include "uSonuc.h"

#include "app/IniFile.h"
#include "engine/admin.h"
#include "engine/database.h"
#include "engine/session.h"
#include "engine/table.h"
#include "platform/atomicfile.h"
#include "platform/folderlock.h"
#include "platform/nextlogon.h"
#include "platform/programfolder.h"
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

#include <cerrno>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>

#include <sys/resource.h>
#include <unistd.h>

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

// While it lives, the extractor is killed while it unpacks the module's archive: the program folder's
// unrar.exe (which the updater then does not write anew) writes half the program file into a staging folder
// of the folder it was given and is killed; other archives go to the carried extractor itself.
// What a workflow shows on a form's status line: whether the line is shown at the end.
struct StatusSeen : StatusSink
{
    bool shown = false;
    void showStatus(const QString&) override { shown = true; }
    void hideStatus() override { shown = false; }
};

class ExtractorKilled
{
public:
    ExtractorKilled(const QString& programFolder, const QString& module)
        : m_shim(programFolder + u"/unrar.exe"_s)
    {
        const QString real = programFolder + u"/unrar-real.exe"_s;
        writeFile(real, app::carriedResource(u"UNRAR.EXE"_s));
        QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        writeFile(m_shim, "#!/bin/sh\ncase $3 in *" + module.toUtf8() +
                              "*) ;; *) exec ./unrar-real.exe \"$@\" ;; esac\n"
                              "mkdir -p \"$4/.unrar-Kil1ed\" && printf half > \"$4/.unrar-Kil1ed/" +
                              module.toUtf8() + ".exe\"\nkill -9 $$\n");
        QFile::setPermissions(m_shim, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~ExtractorKilled() { QFile::remove(m_shim); }
    ExtractorKilled(const ExtractorKilled&) = delete;
    ExtractorKilled& operator=(const ExtractorKilled&) = delete;

private:
    QString m_shim;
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

    // A deep program folder with Turkish letters for the test that needs one: its paths are longer, in
    // characters and still more in bytes, than the extractor's command line may be.
    static QString programSubfolder()
    {
        if (qstrcmp(QTest::currentTestFunction(), "aDeepProgramFolderWithTurkishLettersInstalls") != 0)
            return u"program"_s;
        QString folder = u"program"_s;
        while (folder.size() < 200)
            folder += u"/Güncelleme Öğeleri Şirket Çalışanları"_s;
        return folder;
    }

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

    // The start-up alone: a refused start has no main form.
    void prepare(const QStringList& arguments = {u"GuncelVelka"_s})
    {
        m_startup = std::make_unique<UpdaterStartup>();
        m_startup->prepare(arguments);
    }

    TfAna& start(const QStringList& arguments = {u"GuncelVelka"_s})
    {
        prepare(arguments);
        return *m_startup->mainForm();
    }

    static QString logonEntry()
    {
        return QString::fromStdString(platform::nextLogonEntryPath(replacementEntryName().toStdString()));
    }
    // The next logon: the desktop runs the entry's command once. Its exit status; -3 without an entry.
    static int runTheNextLogon()
    {
        QString exec;
        for (const QString& line : QString::fromUtf8(readFile(logonEntry())).split(u'\n'))
            if (line.startsWith(u"Exec="_s))
                exec = line.mid(5);
        if (exec.isEmpty())
            return -3;
        exec.replace(u"\\\\"_s, u"\\"_s).replace(u"%%"_s, u"%"_s);
        return QProcess::execute(u"/bin/sh"_s, {u"-c"_s, exec});
    }
    // The running program's file in the program folder holds the old updater; the table a newer one, which
    // an installation from the list then schedules for the next logon (the restart question answered No).
    QString scheduleNewUpdater(const QByteArray& oldUpdater, const QByteArray& newUpdater)
    {
        const QString running = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        m_site->writeProgramFile(running, oldUpdater);
        putModule(u"GUNCELVELKA"_s, u"1.1.0"_s, programArchive(u"GUNCELVELKA"_s, newUpdater));
        m_site->dialogs().answer(app::DialogButton::No);
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        runTerminalMode();
        return list.checked.value(0) ? running : QString();
    }

    // As a new run of the program would begin: the earlier one gone, its end request with it.
    void startAgain()
    {
        m_startup.reset();
        app::application().resetForTesting();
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
        m_site = std::make_unique<TestSite>(programSubfolder());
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
        const QString notExtracted = u"MORDELAN modülü tempden çıkartılamadı"_s;
        QTest::newRow("a damaged archive is logged, the old version stays")
            << u"damaged"_s << QStringList{notExtracted};
        QTest::newRow("a missing extractor: a log line per module")
            << u"no extractor"_s << QStringList{notExtracted, u"NUBDA modülü tempden çıkartılamadı"_s};
        QTest::newRow("entries that leave the program folder are refused")
            << u"escaping"_s << QStringList{notExtracted};
        QTest::newRow("an archive carrying the product ini is refused")
            << u"karvexa.INI"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(karvexa.INI)"_s};
        // "./" and "sub/../" lead nowhere: the check sees the name the file would be placed under.
        QTest::newRow("an archive carrying the product ini behind ./ is refused")
            << u".\\Karvexa.INI"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(Karvexa.INI)"_s};
        QTest::newRow("an archive carrying the extractor behind sub/../ is refused")
            << u"Raporlar\\..\\unrar.exe"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(unrar.exe)"_s};
        QTest::newRow("an archive carrying the site settings is refused")
            << u"SiteSettings.ini"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(SiteSettings.ini)"_s};
        QTest::newRow("an archive carrying the extractor is refused")
            << u"UNRAR.EXE"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(UNRAR.EXE)"_s};
        QTest::newRow("an archive carrying the downloader is refused")
            << u"wget.exe"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(wget.exe)"_s};
        // The downloader reads its configuration there at every download, the wizard's included.
        QTest::newRow("an archive carrying the downloader's configuration is refused")
            << u"Wget.INI"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(Wget.INI)"_s};
        // The updater's own files, in any letter case: its replacement script (run at the next logon), its
        // record of the waiting new version, the folder's lock.
        for (const char* name : {"Guncel.sh", "GUNCEL.SH", "guncel.pending", "Guncel.PENDING", "Guncel.bat",
                                 ".GuncelVelka.lock", ".guncelvelka.LOCK"})
            QTest::addRow("an archive carrying %s is refused", name)
                << QString::fromLatin1(name)
                << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                               "(%1)"_s.arg(QString::fromLatin1(name))};
        // Only the updater's own module brings a new updater, through the checked self-replacement.
        QTest::newRow("an archive carrying the updater's program file is refused")
            << u"guncelvelka.EXE"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(guncelvelka.EXE)"_s};
        QTest::newRow("an archive carrying the waiting new updater is refused")
            << u"Temp\\GuncelVelka.exe"_s
            << QStringList{u"MORDELAN modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti "
                           "(Temp/GuncelVelka.exe)"_s};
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
        } else if (fault.contains(u'.')) {
            putModule(u"MORDELAN"_s, u"1.2.0"_s,
                      archive({{.name = "MORDELAN.exe", .data = mordelanExe.toStdString()},
                               {.name = fault.toStdString(), .data = "from the archive"}}));
        } else {
            putModule(u"MORDELAN"_s, u"1.2.0"_s, programArchive(u"MORDELAN"_s, mordelanExe));
        }
        const QByteArray nubdaExe("MZ list reports 1.0.1");
        putModule(u"NUBDA"_s, u"1.0.1"_s, programArchive(u"NUBDA"_s, nubdaExe));
        // A success word left over from an earlier run must not count for this one, nor may a temporary
        // folder that is not this run's own (another user's, open to all) stop the extractions.
        writeFile(m_site->path(u"tmp/unrar.txt"_s), "MORDELAN.exe  Tamam\r\nTamam\r\n");
        const QString foreign = m_site->path(u"tmp/velka-%1"_s.arg(::getuid()));
        writeFile(foreign + u"/unrar.txt"_s, "MORDELAN.exe  Tamam\r\nTamam\r\n");
        QFile::setPermissions(foreign, QFileDevice::Permissions(0x7777));

        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        TfAna& form = start();
        if (fault == u"no extractor"_s)
            QVERIFY(QFile::remove(m_site->programFile(u"unrar.exe"_s)));
        const QByteArray iniBefore = m_site->readProgramFile(u"Karvexa.ini"_s);
        const QByteArray settingsBefore = m_site->readProgramFile(u"SiteSettings.ini"_s);
        const QByteArray extractorBefore = m_site->readProgramFile(u"unrar.exe"_s);
        const QByteArray downloaderBefore = m_site->readProgramFile(u"WGET.EXE"_s);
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
        // The site's own files are as they were (the ini gained only the other module's version).
        QCOMPARE(m_site->readProgramFile(u"SiteSettings.ini"_s), settingsBefore);
        QCOMPARE(m_site->readProgramFile(u"WGET.EXE"_s), downloaderBefore);
        if (fault != u"no extractor"_s)
            QCOMPARE(m_site->readProgramFile(u"unrar.exe"_s), extractorBefore);
        QCOMPARE(
            app::IniFile(m_site->programFile(u"Karvexa.ini"_s)).readString(u"SERVER"_s, u"ServerAdi"_s, {}),
            server);
        QVERIFY(!iniBefore.isEmpty());
        for (const QString& own : {u"Guncel.sh"_s, u"Guncel.pending"_s, u"Guncel.bat"_s})
            QVERIFY2(!platform::findFileNoCase(m_site->programFolder().toStdString(), own.toStdString()),
                     qPrintable(own));
        // The other module is installed unless nothing can be unpacked at all.
        QCOMPARE(installedVersion(u"NUBDA"_s), fault == u"no extractor"_s ? u"1.0.0"_s : u"1.0.1"_s);
        QCOMPARE(m_site->readProgramFile(u"NUBDA.exe"_s),
                 fault == u"no extractor"_s ? QByteArray() : nubdaExe);
        // Success is reported only when every offered module was installed.
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{log.isEmpty() ? u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s
                                           : u"En Az Bir Modülün Güncelleme İşleminde Hata Oluştu!"_s});
        QCOMPARE(m_site->dialogs().shown().first().kind,
                 log.isEmpty() ? app::DialogKind::Information : app::DialogKind::Warning);
        QCOMPARE(form.Tag(), -1);
        QVERIFY2(QDir(m_site->programFolder())
                     .entryList({u".kurulum-*"_s}, QDir::AllEntries | QDir::Hidden)
                     .isEmpty(),
                 "no staging folder stays behind");
    }

    // Archives the extractor refuses as a whole: the module keeps its version, nothing of it lands, and the
    // run ends with the failure box, whatever the extractor printed for the files it did read.
    void anArchiveTheExtractorRefusesIsNotInstalled_data()
    {
        QTest::addColumn<QByteArray>("archive");
        const std::vector<rar::Entry> entries{{.name = "MORDELAN.exe", .data = "new sales module"},
                                              {.name = "Raporlar\\satis.rpt", .data = "report"}};
        QTest::newRow("an archive cut off after its last file (no end block)")
            << archive(entries, {.truncateBy = 7});
        QTest::newRow("a file declaring 1000 times the bytes it stores")
            << archive(entries, {.inflateSizeOf = "Raporlar\\satis.rpt"});
        QTest::newRow("two entries whose control characters would make one name")
            << archive({{.name = "MORDELAN.exe", .data = "new sales module"},
                        {.name = "a\x01", .data = "one"},
                        {.name = "a\x02", .data = "two"}});
    }
    void anArchiveTheExtractorRefusesIsNotInstalled()
    {
        QFETCH(QByteArray, archive);
        putModule(u"MORDELAN"_s, u"1.2.0"_s, archive);
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        TfAna& form = start();
        form.rbBayiTerminal->setChecked(true);
        form.bbtnileri->click();

        QVERIFY(result.shown);
        QCOMPARE(installedVersion(u"MORDELAN"_s), u"1.0.0"_s);
        QVERIFY(!QFile::exists(m_site->programFile(u"MORDELAN.exe"_s)));
        QVERIFY(!QFile::exists(m_site->programFile(u"Raporlar"_s)));
        QCOMPARE(logLines(), QStringList{u"MORDELAN modülü tempden çıkartılamadı"_s});
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{u"En Az Bir Modülün Güncelleme İşleminde Hata Oluştu!"_s});
    }

    // Which unpacked entries make an archive refused: another module may not bring the updater's program file
    // (under the running file's name or the module's, in any letter case) nor the new one waiting in TEMP;
    // the updater's own module brings its program file, but not the waiting one.
    void updaterOwnFilesAreRefusedToOtherModules_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("updaterModule");
        QTest::addColumn<bool>("refused");
        const QString running = QFileInfo(runningProgramFile()).fileName();
        QTest::newRow("another module carrying the running program file") << running << false << true;
        QTest::newRow("another module carrying the running program file in other letters")
            << running.toUpper() << false << true;
        QTest::newRow("another module carrying the updater module's program file")
            << u"guncelvelka.EXE"_s << false << true;
        QTest::newRow("another module carrying the new program waiting in TEMP")
            << u"temp/GUNCELVELKA.exe"_s << false << true;
        QTest::newRow("the updater's own module brings its program file")
            << u"GuncelVelka.exe"_s << true << false;
        QTest::newRow("the updater's own module may not bring the waiting one")
            << u"TEMP/GuncelVelka.exe"_s << true << true;
        QTest::newRow("the updater's own module may not bring the script") << u"Guncel.SH"_s << true << true;
        QTest::newRow("a file of that name in another folder is the module's own")
            << u"Raporlar/GuncelVelka.exe"_s << false << false;
        QTest::newRow("a module's own program file") << u"MORDELAN.exe"_s << false << false;
    }
    void updaterOwnFilesAreRefusedToOtherModules()
    {
        QFETCH(QString, entry);
        QFETCH(bool, updaterModule);
        QFETCH(bool, refused);
        QTemporaryDir staging;
        QVERIFY(QDir(staging.path()).mkpath(QFileInfo(entry).path()));
        writeFile(staging.filePath(entry), "from the archive");
        const QString found = entryReplacingSiteFile(
            staging.path(), updaterOwnFiles(u"Karvexa.ini"_s, u"GuncelVelka"_s, updaterModule));
        QCOMPARE(found, refused ? entry : QString());
    }

    // Faults at chosen places of one module's installation: every installed file is afterwards either the old
    // one or the new one whole, the module keeps its old version unless all its files landed, the reason is
    // logged, and the next module is installed all the same.
    void aFaultLeavesEachFileOldOrNew_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QString>("logged"); // the start of the one log line; empty: none
        QTest::newRow("a full disk while a file is moved into place")
            << u"move"_s << false << u"MORDELAN modülü kurulamadı: \""_s;
        QTest::newRow("a full disk while the extractor writes")
            << u"file size"_s << false << u"MORDELAN modülü tempden çıkartılamadı"_s;
        QTest::newRow("the extractor killed while unpacking")
            << u"kill"_s << false << u"MORDELAN modülü tempden çıkartılamadı"_s;
        QTest::newRow("the program file cannot be made runnable")
            << u"mode"_s << false << u"MORDELAN modülü kurulamadı: '"_s;
        QTest::newRow("what a cut-off installation left is cleared, the module installed")
            << u"leftover"_s << true << QString();
    }
    void aFaultLeavesEachFileOldOrNew()
    {
        QFETCH(QString, fault);
        QFETCH(bool, installed);
        QFETCH(QString, logged);
        const QByteArray oldExe("old sales module");
        const QByteArray oldReport("old report");
        const QByteArray newExe(300 * 1024, 'n'); // larger than the file size limit below
        const QByteArray newReport("new report");
        m_site->writeProgramFile(u"MORDELAN.exe"_s, oldExe);
        writeFile(m_site->programFile(u"Raporlar/liste.rpt"_s), oldReport);
        putModule(u"MORDELAN"_s, u"1.2.0"_s,
                  archive({{.name = "MORDELAN.exe", .data = newExe.toStdString()},
                           {.name = "Raporlar\\liste.rpt", .data = newReport.toStdString()}}));
        const QByteArray nubdaExe("MZ lists");
        putModule(u"NUBDA"_s, u"1.0.1"_s, programArchive(u"NUBDA"_s, nubdaExe));
        const QString leftover = m_site->programFile(u".kurulum-a1b2c3"_s);
        if (fault == u"leftover"_s)
            writeFile(leftover + u"/MORDELAN.exe"_s, "half");

        std::optional<ExtractorKilled> killed;
        if (fault == u"kill"_s)
            killed.emplace(m_site->programFolder(), u"MORDELAN"_s);
        if (fault == u"move"_s || fault == u"mode"_s) {
            const platform::FileStep step =
                fault == u"move"_s ? platform::FileStep::Move : platform::FileStep::Mode;
            platform::setFileFaultForTesting([step](platform::FileStep at, const std::string& file) {
                return at == step && QString::fromStdString(file).endsWith(u"MORDELAN.exe"_s) ? ENOSPC : 0;
            });
        }
        rlimit oldLimit{};
        ::getrlimit(RLIMIT_FSIZE, &oldLimit);
        const auto oldSignal = ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead

        ListSeen list;
        bool resultShown = false;
        whenModal<TfModuller>([&, this](TfModuller& form) {
            whenModal<TfSonuc>([&](TfSonuc& sonuc) {
                resultShown = true;
                if (fault == u"file size"_s) {
                    // The archives are in TEMP already; from here on no file grows past 64 KiB, as on a disk
                    // that is full.
                    rlimit small = oldLimit;
                    small.rlim_cur = 64 * 1024;
                    ::setrlimit(RLIMIT_FSIZE, &small);
                }
                sonuc.bbtnGuncelle->click();
                ::setrlimit(RLIMIT_FSIZE, &oldLimit);
            });
            form.bbtnileri->click();
        });
        runTerminalMode();
        ::signal(SIGXFSZ, oldSignal);
        platform::setFileFaultForTesting({});
        killed.reset();

        QVERIFY(resultShown);
        const QByteArray exe = m_site->readProgramFile(u"MORDELAN.exe"_s);
        const QByteArray report = m_site->readProgramFile(u"Raporlar/liste.rpt"_s);
        QVERIFY2(exe == oldExe || exe == newExe, "the program file is whole, old or new");
        QVERIFY2(report == oldReport || report == newReport, "the report is whole, old or new");
        if (installed) {
            QCOMPARE(exe, newExe);
            QCOMPARE(report, newReport);
        }
        QCOMPARE(installedVersion(u"MORDELAN"_s), installed ? u"1.2.0"_s : u"1.0.0"_s);
        QCOMPARE(installedVersion(u"NUBDA"_s), u"1.0.1"_s);
        QCOMPARE(m_site->readProgramFile(u"NUBDA.exe"_s), nubdaExe);
        const QStringList log = logLines();
        if (logged.isEmpty()) {
            QVERIFY2(log.isEmpty(), qPrintable(log.join(u'\n')));
        } else {
            QCOMPARE(log.size(), 1);
            QVERIFY2(log.first().startsWith(logged), qPrintable(log.first()));
        }
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{installed ? u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s
                                       : u"En Az Bir Modülün Güncelleme İşleminde Hata Oluştu!"_s});
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(QDir(m_site->programFolder())
                    .entryList({u".kurulum-*"_s, u".unrar-*"_s}, QDir::AllEntries | QDir::Hidden)
                    .isEmpty());
    }

    void aFullDiskWhileTheIniIsWrittenKeepsTheOldIni()
    {
        putModule(u"MORDELAN"_s, u"1.2.0"_s, programArchive(u"MORDELAN"_s, "MZ sales"));
        const QByteArray iniBefore = m_site->readProgramFile(u"Karvexa.ini"_s);
        platform::setFileFaultForTesting([](platform::FileStep step, const std::string& file) {
            return step == platform::FileStep::Write &&
                           QString::fromStdString(file).endsWith(u"Karvexa.ini"_s)
                       ? ENOSPC
                       : 0;
        });
        whenModal<TfModuller>([this](TfModuller& list) {
            whenModal<TfSonuc>([](TfSonuc& sonuc) {
                sonuc.bbtnGuncelle->click();
                sonuc.close(); // the error ended the installation; the close box is left
            });
            list.bbtnileri->click();
        });
        m_site->dialogs().answer(app::DialogButton::Yes); // the exit question
        runTerminalMode();
        platform::setFileFaultForTesting({});

        QCOMPARE(m_site->readProgramFile(u"Karvexa.ini"_s), iniBefore); // the server name and every version
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY2(m_site->dialogs().shown().first().text.contains(u"Karvexa.ini"_s),
                 qPrintable(m_site->dialogs().shown().first().text));
        QVERIFY(!m_site->dialogs().shownTexts().contains(u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s));
    }

    // The self-update that cannot be made ready for the next logon: the running program and its recorded
    // version stay, no restart is offered, the reason is logged and the other module is installed.
    void aSelfUpdateThatCannotBeScheduledLeavesTheProgram_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("logged");
        QTest::newRow("a full disk while the new program file is placed in TEMP")
            << u"move"_s << u"GUNCELVELKA modülü kurulamadı: \""_s;
        QTest::newRow("the next-logon entry cannot be written")
            << u"entry"_s << u"GUNCELVELKA modülü bir sonraki oturum açılışına kaydedilemedi: "_s;
        QTest::newRow("the extractor killed while unpacking the new updater")
            << u"kill"_s << u"GUNCELVELKA modülü tempden çıkartılamadı"_s;
    }
    void aSelfUpdateThatCannotBeScheduledLeavesTheProgram()
    {
        QFETCH(QString, fault);
        QFETCH(QString, logged);
        const QByteArray oldUpdater("#!/bin/sh\necho old\n");
        const QString running = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        m_site->writeProgramFile(running, oldUpdater);
        putModule(u"GUNCELVELKA"_s, u"1.1.0"_s, programArchive(u"GUNCELVELKA"_s, "#!/bin/sh\necho new\n"));
        putModule(u"NUBDA"_s, u"1.0.1"_s, programArchive(u"NUBDA"_s, "MZ lists"));
        if (fault == u"move"_s)
            platform::setFileFaultForTesting([](platform::FileStep step, const std::string& file) {
                return step == platform::FileStep::Move &&
                               QString::fromStdString(file).endsWith(u"TEMP/GUNCELVELKA.exe"_s)
                           ? ENOSPC
                           : 0;
            });
        else if (fault == u"entry"_s)
            writeFile(m_site->path(u"config/autostart"_s), "a file where the folder belongs");
        std::optional<ExtractorKilled> killed;
        if (fault == u"kill"_s)
            killed.emplace(m_site->programFolder(), u"GUNCELVELKA"_s);
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        runTerminalMode();
        platform::setFileFaultForTesting({});
        killed.reset();

        QCOMPARE(m_site->readProgramFile(running), oldUpdater);
        QCOMPARE(installedVersion(u"GUNCELVELKA"_s), u"1.0.0"_s);
        QCOMPARE(installedVersion(u"NUBDA"_s), u"1.0.1"_s);
        const QStringList log = logLines();
        QCOMPARE(log.size(), 1);
        QVERIFY2(log.first().startsWith(logged), qPrintable(log.first()));
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{u"En Az Bir Modülün Güncelleme İşleminde Hata Oluştu!"_s});
        QVERIFY(m_site->systemActions().isEmpty());
        QVERIFY(!QFile::exists(logonEntry()));
        if (fault != u"entry"_s) // nothing a later logon could take for the new updater
            QVERIFY(!QFile::exists(tempFile(u"GUNCELVELKA.exe"_s)));
    }

    // Only one updater works in a program folder, and a folder the command lines cannot carry is refused:
    // either ends the program at once with a message, before anything is touched.
    void startRefusedBeforeAnythingIsTouched_data()
    {
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("message");
        QTest::newRow("another updater in the same folder")
            << u"locked"_s
            << u"Bu Klasörde Başka Bir Güncelleme Programı Çalışıyor.\r\rLütfen O Güncelleme Bittikten Sonra "
               "Tekrar Deneyiniz..."_s;
        QTest::newRow("another updater while the lock file is a folder")
            << u"lockIsFolder"_s
            << u"Bu Klasörde Başka Bir Güncelleme Programı Çalışıyor.\r\rLütfen O Güncelleme Bittikten Sonra "
               "Tekrar Deneyiniz..."_s;
        QTest::newRow("another updater while the lock file links outside the folder")
            << u"lockIsLink"_s
            << u"Bu Klasörde Başka Bir Güncelleme Programı Çalışıyor.\r\rLütfen O Güncelleme Bittikten Sonra "
               "Tekrar Deneyiniz..."_s;
        QTest::newRow("a double quote in the folder's name")
            << u"quote"_s
            << u"Program Klasörünün Adında Çift Tırnak (\") Var:\r\r%1\r\rLütfen Programı Adında Çift Tırnak "
               "Olmayan Bir Klasöre Taşıyınız..."_s;
    }
    void startRefusedBeforeAnythingIsTouched()
    {
        QFETCH(QString, cause);
        QFETCH(QString, message);
        std::optional<platform::FolderLock> other;
        const QString quoted = m_site->path(u"Karvexa \"Yeni\""_s);
        const bool locked = cause != u"quote"_s;
        const QString lockFile = m_site->programFile(u".GuncelVelka.lock"_s);
        const QString outside = m_site->path(u"elsewhere.txt"_s);
        if (cause == u"lockIsFolder"_s)
            QVERIFY(QDir().mkpath(lockFile));
        if (cause == u"lockIsLink"_s) {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write("kept") == 4);
            f.close();
            QFile::remove(lockFile);
            QVERIFY(QFile::link(outside, lockFile));
        }
        if (locked) {
            other = platform::FolderLock::tryLock(m_site->programFolder().toStdString(), ".GuncelVelka.lock");
            QVERIFY(other);
        } else {
            QVERIFY(QDir().mkpath(quoted));
            platform::setProgramFolderForTesting(quoted.toStdString());
            message = message.arg(quoted);
        }
        prepare();
        platform::setProgramFolderForTesting(m_site->programFolder().toStdString());

        QVERIFY(app::application().terminated());
        QVERIFY(!m_startup->mainForm());
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{message});
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Warning);
        QVERIFY(!QFile::exists(m_site->programFile(u"unrar.exe"_s)) || locked);
        QVERIFY(QDir(quoted).isEmpty());
        if (cause == u"lockIsLink"_s) {
            QFile f(outside);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("kept"));
        }
        m_startup.reset();
        // Once the other one has ended, the next start goes ahead.
        other.reset();
        if (locked) {
            app::application().resetForTesting();
            start();
            QVERIFY(m_startup->mainForm());
        }
    }

    void aDeepProgramFolderWithTurkishLettersInstalls()
    {
        QVERIFY(m_site->programFolder().size() > 200);
        const QByteArray exe("MZ sales in a deep folder");
        putModule(u"MORDELAN"_s, u"1.2.0"_s, programArchive(u"MORDELAN"_s, exe));
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        runTerminalMode();
        QCOMPARE(m_site->readProgramFile(u"MORDELAN.exe"_s), exe);
        QCOMPARE(installedVersion(u"MORDELAN"_s), u"1.2.0"_s);
        QVERIFY2(logLines().isEmpty(), qPrintable(logLines().join(u'\n')));
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{u"Güncelleme İşlemi Başarıyla Tamamlandı!"_s});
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
        start();
        edition().LocalServerName = server;
        ModuleStore& store = *ModuleStore::current();
        ModuleStore::YerelSQLParametreBaglan(*store.dbYerelSQL);
        QVERIFY(store.dbYerelSQL->isOpen());
        QDir().mkpath(tempFolder());
        // The copy as the list form runs it, through the local connection by its name.
        engine::Table source;
        source.setDatabaseName(u"dbYerelSQL"_s);
        StatusSeen status;
        ModuleStore::TempeYukle(source, tempFolder() + u'/', table, status);
        QCOMPARE(QFile::exists(tempFile(table + u".tmp"_s)), written);
        if (written)
            QCOMPARE(readFile(tempFile(table + u".tmp"_s)), bytes);
        QCOMPARE(logLines(), log);
        QVERIFY(!status.shown); // the step's line is gone again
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
        // Not yet: the old program still runs until the next logon.
        QCOMPARE(installedVersion(u"GUNCELVELKA"_s), u"1.0.0"_s);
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
        const QString entry = logonEntry();
        QVERIFY2(entry.startsWith(m_site->path(u"config"_s)), qPrintable(entry));
        QVERIFY(QFileInfo(entry).isFile());
        QVERIFY(QFileInfo(entry).fileName().startsWith(
            QFileInfo(QCoreApplication::applicationFilePath()).fileName()));

        QCOMPARE(runTheNextLogon(), 0);
        QCOMPARE(m_site->readProgramFile(running), newUpdater);
        QVERIFY(QFileInfo(m_site->programFile(running)).isExecutable());
        QVERIFY(!QFile::exists(tempFile(u"GUNCELVELKA.exe"_s)));
        QVERIFY(!QFile::exists(entry));

        // The new program's first start records its version.
        startAgain();
        start();
        QCOMPARE(installedVersion(u"GUNCELVELKA"_s), u"1.1.0"_s);
    }

    // The next logon meets something other than the file that was scheduled: the program stays, and the
    // update is offered again.
    void aReplacementThatDidNotHappenIsOfferedAgain_data()
    {
        QTest::addColumn<QString>("atLogon");
        QTest::newRow("a stale file in TEMP") << u"stale"_s;
        QTest::newRow("a file cut short in TEMP") << u"partial"_s;
        QTest::newRow("the new file gone from TEMP") << u"missing"_s;
    }
    void aReplacementThatDidNotHappenIsOfferedAgain()
    {
        QFETCH(QString, atLogon);
        const QByteArray oldUpdater("#!/bin/sh\necho old\n");
        const QByteArray newUpdater("#!/bin/sh\necho new updater\n");
        const QString running = scheduleNewUpdater(oldUpdater, newUpdater);
        QVERIFY(!running.isEmpty());
        QCOMPARE(readFile(tempFile(u"GUNCELVELKA.exe"_s)), newUpdater);

        if (atLogon == u"stale"_s)
            writeFile(tempFile(u"GUNCELVELKA.exe"_s), "#!/bin/sh\necho an older updater\n");
        else if (atLogon == u"partial"_s)
            writeFile(tempFile(u"GUNCELVELKA.exe"_s), newUpdater.left(7));
        else
            QVERIFY(QFile::remove(tempFile(u"GUNCELVELKA.exe"_s)));
        QVERIFY(runTheNextLogon() != 0);
        QCOMPARE(m_site->readProgramFile(running), oldUpdater);
        QVERIFY(!QFile::exists(logonEntry()));

        // The old program starts again: nothing is recorded, and the updater is offered again.
        startAgain();
        ListSeen again;
        whenModal<TfModuller>([&again, this](TfModuller& form) {
            lookAtList(again, form);
            form.close();
        });
        m_site->dialogs().answer(app::DialogButton::No); // the exit question after closing the list
        TfAna& form = runTerminalMode();
        QCOMPARE(installedVersion(u"GUNCELVELKA"_s), u"1.0.0"_s);
        QVERIFY(again.shown);
        QCOMPARE(again.checked[0], true);
        form.setTag(-1);
    }

    // Until the next logon, the new updater that waits for it is not offered again.
    void aScheduledReplacementIsNotOfferedAgainBeforeTheLogon()
    {
        QVERIFY(!scheduleNewUpdater("#!/bin/sh\necho old\n", "#!/bin/sh\necho new\n").isEmpty());

        startAgain();
        ListSeen again;
        whenModal<TfModuller>([&again, this](TfModuller& form) {
            lookAtList(again, form);
            form.close();
        });
        m_site->dialogs().answer(app::DialogButton::No);
        TfAna& form = runTerminalMode();
        QVERIFY(again.shown);
        QCOMPARE(again.checked[0], false);
        QCOMPARE(installedVersion(u"GUNCELVELKA"_s), u"1.0.0"_s);
        form.setTag(-1);
    }

    void selfUpdateWithoutItsProgramFileRecordsNothing()
    {
        // An archive that unpacks fine but brings no new program file must not count as installed.
        putModule(u"GUNCELVELKA"_s, u"1.1.0"_s, archive({{.name = "readme.txt", .data = "no program here"}}));
        ListSeen list;
        ResultSeen result;
        installFromTheList(list, result);
        runTerminalMode();
        QCOMPARE(list.checked[0], true);
        QCOMPARE(installedVersion(u"GUNCELVELKA"_s), u"1.0.0"_s); // as installed before
        QVERIFY(!QFile::exists(tempFile(u"GUNCELVELKA.tmp"_s)));
        QCOMPARE(logLines(), QStringList{u"GUNCELVELKA modülü kurulamadı: arşivde 'GUNCELVELKA.exe' yok"_s});
        // Nothing waits for a restart, so none is offered.
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{u"En Az Bir Modülün Güncelleme İşleminde Hata Oluştu!"_s});
        QVERIFY(!QFile::exists(m_site->programFile(u"Guncel.sh"_s)));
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
        form.YerelSQLParametreBaglan(*form.road().store().dbYerelSQL);
        if (logged.isEmpty()) {
            QCOMPARE(logLines(), QStringList());
        } else {
            QCOMPARE(logLines().size(), 1);
            QVERIFY2(logLines().first().startsWith(logged), qPrintable(logLines().first()));
            QVERIFY2(!logLines().first().contains(loginPassword), "the password reached the log");
        }

        QCOMPARE(form.road().store().dbYerelSQL->params(),
                 (QStringList{u"SERVER NAME="_s + serverName, u"DATABASE NAME=FIRMAVELKA"_s,
                              u"USER NAME=KARVEXA"_s, u"PASSWORD="_s + sitePassword, u"BLOB SIZE=8192"_s,
                              u"BLOBS TO CACHE=16"_s}));
        QCOMPARE(form.road().store().dbYerelSQL->isOpen(), opens);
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
        TfAna& form = runTerminalMode();
        // Shown while the program is ending, the list closes at once; nothing is copied or installed.
        QVERIFY(!anyModal);
        QVERIFY(app::application().terminated());
        QCOMPARE(form.road().modules().selected, QList<bool>(12, false));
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
