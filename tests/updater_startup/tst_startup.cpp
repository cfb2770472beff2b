#include "FormFit.h"
#include "HttpClient.h"
#include "HttpModule.h"
#include "Startup.h"
#include "TestSite.h"
#include "ULog.h"
#include "uAna.h"
#include "uGenel.h"
#include "uModuller.h"
#include "uSonuc.h"
#include "uWeb.h"
#include "uYardim.h"

#include "app/gui/GuiApplication.h"
#include "engine/admin.h"
#include "engine/session.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

class TestStartup : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<UpdaterStartup> m_startup;

    TfAna& start(const QStringList& arguments = {u"GuncelVelka"_s})
    {
        m_startup = std::make_unique<UpdaterStartup>();
        m_startup->prepare(arguments);
        return *m_startup->mainForm();
    }
    static QByteArray resource(const QString& name)
    {
        QFile f(u":/carried/"_s + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { app::prepareForms(); }
    void init()
    {
        edition() = EditionRecord();
        m_site = std::make_unique<TestSite>();
    }
    void cleanup()
    {
        QVERIFY2(m_site->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        m_startup.reset();
        m_site.reset();
    }

    // Start-up sends no request, so it maps no network stack; the first request loads it. (First of the
    // cases: once loaded, the stack stays for the process.)
    void theNetworkStackIsLoadedAtTheFirstRequestOnly()
    {
        const auto networkMapped = [] {
            QFile maps(u"/proc/self/maps"_s);
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Network");
        };
        QVERIFY2(!networkMapped(), "the test program itself maps the network stack");
        // The module files of earlier versions go once this one is loaded; other files, and links with the
        // same kind of name, stay (and so does what a link points at).
        const QDir folder(m_site->programFolder());
        const QString kept = m_site->path(u"kept.so"_s);
        const auto write = [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write("old") == 3;
        };
        QVERIFY(write(folder.filePath(u"velka_http-0123456789abcdef.so"_s)));
        QVERIFY(write(folder.filePath(u"velka_http-0123456789abcdef.so.bak"_s)));
        QVERIFY(write(folder.filePath(u"velka_http-old.so"_s)));
        QVERIFY(write(kept));
        QVERIFY(QFile::link(kept, folder.filePath(u"velka_http-fedcba9876543210.so"_s)));
        TfAna& form = start();
        QVERIFY(!networkMapped());
        QVERIFY_THROWS_EXCEPTION(HttpError, form.IdHTTP1->get(u"http://127.0.0.1:1/"_s));
        QVERIFY(networkMapped());
        QStringList left = folder.entryList({u"velka_http-*"_s}, QDir::Files | QDir::System);
        QStringList expected{httpModuleFileName(), u"velka_http-0123456789abcdef.so.bak"_s,
                             u"velka_http-fedcba9876543210.so"_s, u"velka_http-old.so"_s};
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
        QVERIFY(QFile::exists(kept));
    }

    void mainFormOpensInWebModeWithItsControls()
    {
        TfAna& form = start();
        QCOMPARE(form.windowTitle(), u"  Güncelleme Modülü"_s);
        QCOMPARE(form.grab().size(), QSize(388, 261));
        QVERIFY(form.rbWebTerminal->isChecked());
        QVERIFY(!form.rbBayiTerminal->isChecked());
        QVERIFY(!form.rbMerkezTerminal->isEnabled());
        QCOMPARE(form.rbBayiTerminal->text(), u"Ana  Bilgisayardan  Güncelle"_s);
        QCOMPARE(form.rbMerkezTerminal->text(), u"Merkez'den Güncelle"_s);
        QCOMPARE(form.rbWebTerminal->text(), u"İnternet'ten  Güncelle"_s);
        QCOMPARE(form.bbtnileri->text(), u"&İleri"_s);
        QCOMPARE(form.bbtnYardim->text(), u"  &Yardım"_s);
        QCOMPARE(form.bbtnAyarlar->text(), u"  &Ayarlar"_s);
        QCOMPARE(form.Label1->text(), u" Yerel Güncelleme  "_s);
        QCOMPARE(form.Label2->text(), u" Uzak Güncelleme  "_s);
        QCOMPARE(form.Label4->text(), u"28.12.2009"_s);
        QVERIFY(form.pBekle->isHidden());
        QCOMPARE(form.pBekle->palette().color(QPalette::Window), QColor(255, 255, 106));
        QCOMPARE(form.findChild<QLabel*>(u"lblBekle"_s)->text(),
                 u"Güncellemeler Kontrol Ediliyor. Lütfen Bekleyiniz..."_s);
        QCOMPARE(form.Tag(), 0);
        QVERIFY(m_startup->logForm()->isHidden());
        // The central mode stays out of reach: a click on the greyed button checks nothing.
        QTest::mouseClick(form.rbMerkezTerminal, Qt::LeftButton);
        QVERIFY(form.rbWebTerminal->isChecked());
    }

    void acceleratorsFollowTheLetterAsTyped_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("pressesIleri");
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
        // The I key gives Key_I on both layouts; its text tells the letters apart.
        QTest::newRow("US and Turkish layout: Alt+i") << int(Qt::Key_I) << u"i"_s << alt << true;
        QTest::newRow("US layout: Alt+Shift+i") << int(Qt::Key_I) << u"I"_s << altShift << true;
        QTest::newRow("Turkish layout: Alt+Shift+i gives İ") << int(0x130) << u"\u0130"_s << altShift << true;
        QTest::newRow("Turkish layout: Alt+ı, no caption marks I")
            << int(Qt::Key_I) << u"\u0131"_s << alt << true;
        QTest::newRow("Turkish layout: Alt+Shift+ı gives I") << int(Qt::Key_I) << u"I"_s << altShift << true;
        QTest::newRow("the bare letter is typing, no accelerator")
            << int(Qt::Key_I) << u"i"_s << Qt::KeyboardModifiers() << false;
        QTest::newRow("Ctrl+Alt+i is no accelerator")
            << int(Qt::Key_I) << u"i"_s << (alt | Qt::ControlModifier) << false;
        QTest::newRow("a letter no caption marks") << int(Qt::Key_X) << u"x"_s << alt << false;
    }
    void acceleratorsFollowTheLetterAsTyped()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, pressesIleri);
        TfAna& form = start();
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.rbWebTerminal->setFocus();
        QSignalSpy pressed(form.bbtnileri, &QPushButton::clicked);
        QTest::sendKeyEvent(QTest::Press, form.rbWebTerminal, Qt::Key(key), text, modifiers);
        QTest::sendKeyEvent(QTest::Release, form.rbWebTerminal, Qt::Key(key), text, modifiers);
        if (pressesIleri) {
            QTRY_COMPARE(pressed.count(), 1);
            // The press started the dispatch once: without a server name it ends the program.
            QCOMPARE(m_site->dialogs().shownTexts(),
                     QStringList{u"Karvexa.ini dosyasında Server Adı Mevcut Değil..."_s});
        } else {
            QTest::qWait(200); // longer than the click a press animates
            QCOMPARE(pressed.count(), 0);
            form.setTag(-1);
        }
    }

    void everyFixedTextFitsItsControl_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("main form") << u"fAna"_s;
        QTest::newRow("main form with its waiting panel") << u"pBekle"_s;
        QTest::newRow("help form") << u"fYardim"_s;
        QTest::newRow("module list, every module of the edition") << u"fModuller"_s;
        QTest::newRow("installation form") << u"fSonuc"_s;
        QTest::newRow("log window") << u"FormLog"_s;
    }
    void everyFixedTextFitsItsControl()
    {
        QFETCH(QString, form);
        TfAna& main = start();
        main.setTag(-1);
        std::unique_ptr<QWidget> owned;
        QWidget* shown = &main;
        if (form == u"pBekle"_s) {
            main.pBekle->show();
        } else if (form == u"fYardim"_s) {
            owned = std::make_unique<TfYardim>();
        } else if (form == u"fModuller"_s || form == u"fSonuc"_s) {
            auto list = std::make_unique<TfModuller>();
            auto result = std::make_unique<TfSonuc>();
            result->lboxSonuc->addItem(u"Güncellenecek Modüller : "_s);
            result->lboxSonuc->addItem(QString(70, u'-'));
            for (int i = 0; i < edition().ModuleCount; ++i) {
                addModuleItem(list->cboxModuller, edition().ModuleTitles[i], i % 2 == 0);
                if (i < 3)
                    result->lboxSonuc->addItem(edition().ModuleTitles[i]);
            }
            list->fitListToItems();
            result->lboxSonuc->addItem(QString(70, u'-'));
            result->lboxSonuc->addItem(
                u"Lütfen Son Düğmesine Tıklamadan Önce Güncellenecek Programlarınız Kapatınız..."_s);
            if (form == u"fModuller"_s)
                owned = std::move(list);
            else
                owned = std::move(result);
        } else if (form == u"FormLog"_s) {
            shown = m_startup->logForm();
        }
        if (owned)
            shown = owned.get();
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        const QStringList cut = controlsWithCutText(*shown);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }

    void carriedProgramsAreWrittenWhenMissing()
    {
        start();
        QCOMPARE(m_site->readProgramFile(u"WGET.EXE"_s), resource(u"WGET.EXE"_s));
        QCOMPARE(m_site->readProgramFile(u"unrar.exe"_s), resource(u"UNRAR.EXE"_s));
        QVERIFY(!resource(u"WGET.EXE"_s).isEmpty());
        QVERIFY(QFileInfo(m_site->programFile(u"WGET.EXE"_s)).isExecutable());
        QVERIFY(m_site->dialogs().shown().isEmpty());
    }

    void presentCarriedProgramsAreNeverReplaced_data()
    {
        QTest::addColumn<QString>("existingName");
        QTest::addColumn<QByteArray>("existingBytes");
        QTest::addColumn<QString>("otherName");
        QTest::newRow("an empty WGET.EXE") << u"WGET.EXE"_s << QByteArray() << u"unrar.exe"_s;
        QTest::newRow("another wget.exe in lower case")
            << u"wget.exe"_s << QByteArray("old") << u"unrar.exe"_s;
        QTest::newRow("an empty unrar.exe") << u"unrar.exe"_s << QByteArray() << u"WGET.EXE"_s;
        QTest::newRow("UNRAR.EXE in upper case") << u"UNRAR.EXE"_s << QByteArray("old") << u"WGET.EXE"_s;
    }
    void presentCarriedProgramsAreNeverReplaced()
    {
        QFETCH(QString, existingName);
        QFETCH(QByteArray, existingBytes);
        QFETCH(QString, otherName);
        m_site->writeProgramFile(existingName, existingBytes);
        start();
        QCOMPARE(m_site->readProgramFile(existingName), existingBytes);
        QVERIFY(!m_site->readProgramFile(otherName).isEmpty());
        // No second copy under the other spelling.
        QCOMPARE(QDir(m_site->programFolder()).entryList(QDir::Files).size(), 2);
    }

    void unwritableProgramFolderShowsTheErrorAndStartsAnyway()
    {
        // Not even root may create files here, so the test holds whoever runs it.
        platform::setProgramFolderForTesting("/proc/self");
        TfAna& form = start();
        QCOMPARE(m_site->dialogs().shown().size(), 1);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY(!m_site->dialogs().shown().first().text.isEmpty());
        QVERIFY(form.rbWebTerminal->isChecked());
        QVERIFY(!app::application().terminated());
    }

    void missingServerNameEndsTheProgramWithoutRunningTheMode_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("no ini file") << QByteArray();
        QTest::newRow("no ServerAdi key") << QByteArray("[SERVER]\r\nMORDELAN=1.0.0\r\n");
        QTest::newRow("empty ServerAdi") << QByteArray("[SERVER]\r\nServerAdi=\r\n");
    }
    void missingServerNameEndsTheProgramWithoutRunningTheMode()
    {
        QFETCH(QByteArray, ini);
        if (!ini.isEmpty())
            m_site->writeProgramFile(u"Karvexa.ini"_s, ini);
        TfAna& form = start();
        QTest::mouseClick(form.bbtnileri, Qt::LeftButton);
        QCOMPARE(m_site->dialogs().shownTexts(),
                 QStringList{u"Karvexa.ini dosyasında Server Adı Mevcut Değil..."_s});
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Warning);
        QVERIFY(app::application().terminated());
        QCOMPARE(form.Tag(), 0); // the web mode (run state 2) never started
        QVERIFY(QFileInfo(m_site->programFile(u"TEMP"_s)).isDir());
    }

    void dispatchRunsOnceAndHandsOverToTheChosenMode()
    {
        m_site->writeProgramFile(u"karvexa.INI"_s, "[server]\r\nserveradi = SQLHOST \r\n");
        TfAna& form = start();
        form.show();
        QTest::mouseClick(form.bbtnileri, Qt::LeftButton);
        // The web mode started: without the update server's address it says which setting is missing, then
        // goes on as for a server out of reach.
        QVERIFY(m_site->dialogs().shown().size() >= 2);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY(m_site->dialogs().shown().first().text.contains(u"UpdateServerRoot"_s));
        QVERIFY(m_site->dialogs().shown().at(1).text.startsWith(u"Web Sayfası Bulunamıyor."_s));
        QCOMPARE(edition().LocalServerName, u"SQLHOST"_s);
        QCOMPARE(form.Tag(), 2);
        QVERIFY(!form.bbtnileri->isEnabled() && !form.bbtnYardim->isEnabled() &&
                !form.bbtnAyarlar->isEnabled());
        QVERIFY(!form.rbWebTerminal->isEnabled() && !form.rbBayiTerminal->isEnabled());
        QVERIFY(!form.pBekle->isHidden());
        form.setTag(7);
        QTest::mouseClick(form.bbtnileri, Qt::LeftButton); // disabled: nothing runs a second time
        QCOMPARE(form.Tag(), 7);
        form.setTag(-1);
    }

    void refusedSiteSettingsEndTheProgramAtTheDispatch_data()
    {
        QTest::addColumn<bool>("terminalMode");
        QTest::newRow("web mode") << false;
        QTest::newRow("terminal mode") << true;
    }
    void refusedSiteSettingsEndTheProgramAtTheDispatch()
    {
        QFETCH(bool, terminalMode);
        m_site->writeProgramFile(u"Karvexa.ini"_s, "[SERVER]\r\nServerAdi=SQLHOST\r\n");
        m_site->writeSiteSettings("[Site]\r\nSqlLoginPassword=pw\r\nUpdateServerRoot=http://127.0.0.1:9\r\n");
        const QString settings = m_site->programFile(u"SiteSettings.ini"_s);
        QFile::setPermissions(settings, QFile::permissions(settings) | QFileDevice::ReadOther);
        app::siteSettings().load(settings);
        TfAna& form = start();
        form.show();
        form.rbBayiTerminal->setChecked(terminalMode);
        QTest::mouseClick(form.bbtnileri, Qt::LeftButton);
        // The file's own reason, once, and the end: never a disabled form with nothing left to do.
        QCOMPARE(m_site->dialogs().shown().size(), 1);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY2(m_site->dialogs().shown().first().text.contains(u"chmod 600"_s),
                 qPrintable(m_site->dialogs().shown().first().text));
        QVERIFY(app::application().terminated());
        QCOMPARE(form.Tag(), 0); // no mode started
    }

    void terminalModeSetsRunStateZero()
    {
        m_site->writeProgramFile(u"Karvexa.ini"_s, "[SERVER]\r\nServerAdi=SQLHOST\r\n");
        TfAna& form = start();
        form.rbBayiTerminal->setChecked(true);
        form.setTag(5);
        QTest::mouseClick(form.bbtnileri, Qt::LeftButton);
        QCOMPARE(form.Tag(), 0);
        form.setTag(-1);
    }

    void aliasEditionsTakeTheServerHostByTheirIniFile_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("unattended");
        QTest::addColumn<QByteArray>("iniBody");
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("message");
        const QByteArray iniHost = "[SERVER]\r\nServerAdi=INIHOST\r\n";
        QTest::newRow("WemuSoft: mode start keeps the alias's host")
            << u"WEMUSOFT"_s << false << iniHost << u"ALIASHOST"_s << u"UpdateServerRoot"_s;
        QTest::newRow("WemuSoft: needs no ini file")
            << u"WEMUSOFTLIGHT"_s << false << QByteArray() << u"ALIASHOST"_s << u"UpdateServerRoot"_s;
        QTest::newRow("WemuSoft: terminal update keeps the alias's host")
            << u"WEMUSOFTLU"_s << true << iniHost << u"ALIASHOST"_s << u"Yerel Veritabanına Bağlanılamıyor"_s;
        QTest::newRow("BoLimza: mode start takes the ini file's host")
            << u"BOLIMZA"_s << false << iniHost << u"INIHOST"_s << u"UpdateServerRoot"_s;
        QTest::newRow("BoLimza: terminal update takes the ini file's host")
            << u"BOLIMZA"_s << true << iniHost << u"INIHOST"_s << u"Yerel Veritabanına Bağlanılamıyor"_s;
        QTest::newRow("BoLimza: no host in its ini file ends the program")
            << u"BOLIMZA"_s << false << QByteArray() << QString()
            << u"BoLimza.ini dosyasında Server Adı Mevcut Değil..."_s;
    }
    void aliasEditionsTakeTheServerHostByTheirIniFile()
    {
        QFETCH(QString, key);
        QFETCH(bool, unattended);
        QFETCH(QByteArray, iniBody);
        QFETCH(QString, serverName);
        QFETCH(QString, message);
        m_site->writeProgramFile(u"engine.cfg"_s,
                                 "[Engine]\nVersion=1280\nDataRoot=data\n"
                                 "[Alias:ZORV_TIC1]\nDriver=MSSQL\nParam=SERVER NAME=ALIASHOST\n"
                                 "[Alias:ZORV_TUGRI]\nDriver=MSSQL\nParam=SERVER NAME=ALIASHOST\n");
        engine::Session::setConfigurationFile(m_site->programFile(u"engine.cfg"_s));
        const auto forgetEngine = qScopeGuard([] { engine::Session::setConfigurationFile(QString()); });
        m_site->writeSiteSettings("[Site]\nSqlLoginPassword=pw\n");
        if (!iniBody.isEmpty())
            m_site->writeProgramFile(key == u"BOLIMZA"_s ? u"BoLimza.ini"_s : u"WemuSoft.ini"_s, iniBody);
        m_startup = std::make_unique<UpdaterStartup>();
        m_startup->prepare(unattended ? QStringList{u"GuncelVelka"_s, u"1"_s} : QStringList{u"GuncelVelka"_s},
                           key);
        TfAna& form = *m_startup->mainForm();
        if (!unattended)
            QTest::mouseClick(form.bbtnileri, Qt::LeftButton);
        QCOMPARE(edition().LocalServerName, serverName);
        // The mode then fails for want of an update server or a database; its message comes first (the web
        // mode goes on as for a server out of reach).
        QCOMPARE(m_site->dialogs().shown().size() > 1, !unattended && message == u"UpdateServerRoot"_s);
        QVERIFY2(m_site->dialogs().shown().first().text.contains(message),
                 qPrintable(m_site->dialogs().shown().first().text));
        form.setTag(-1);
    }

    void perUserEditionWithoutItsDatabaseEndsStartupBeforeAnyForm_data()
    {
        QTest::addColumn<QByteArray>("aliases");
        QTest::addColumn<QString>("message");
        QTest::newRow("no alias ECZ") << QByteArray() << u"'ECZ'"_s;
        QTest::newRow("no table FIRMALAR")
            << QByteArray("[Alias:ECZ]\nDriver=PARADOX\nServer=PHARMA\nDatabase=ECZ\n") << u"FIRMALAR"_s;
    }
    void perUserEditionWithoutItsDatabaseEndsStartupBeforeAnyForm()
    {
        QFETCH(QByteArray, aliases);
        QFETCH(QString, message);
        m_site->writeProgramFile(u"engine.cfg"_s,
                                 "[Engine]\nVersion=1280\nDataRoot=data\n[Server:PHARMA]\nSaPassword=x\n" +
                                     aliases);
        engine::Session::setConfigurationFile(m_site->programFile(u"engine.cfg"_s));
        const auto forgetEngine = qScopeGuard([] { engine::Session::setConfigurationFile(QString()); });
        engine::admin::createServer(u"PHARMA"_s, u"x"_s);
        engine::admin::createDatabase(u"PHARMA"_s, u"ECZ"_s);
        m_startup = std::make_unique<UpdaterStartup>();
        m_startup->prepare({u"GuncelVelka"_s}, u"HADRUS"_s);
        QCOMPARE(m_site->dialogs().shown().size(), 1);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY2(m_site->dialogs().shown().first().text.contains(message),
                 qPrintable(m_site->dialogs().shown().first().text));
        QVERIFY(app::application().terminated());
        QVERIFY(!m_startup->mainForm() && !m_startup->logForm());
        QCOMPARE(m_startup->runMessageLoop(), 0);
    }

    void exitQuestion_data()
    {
        QTest::addColumn<int>("runState");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closes");
        QTest::newRow("No keeps the program running") << 0 << int(app::DialogButton::No) << true << false;
        QTest::newRow("Yes ends it") << 2 << int(app::DialogButton::Yes) << true << true;
        QTest::newRow("after an installation nothing is asked") << -1 << 0 << false << true;
    }
    void exitQuestion()
    {
        QFETCH(int, runState);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closes);
        TfAna& form = start();
        form.show();
        form.setTag(runState);
        if (asked)
            m_site->dialogs().answer(app::DialogButton(answer));
        form.close();
        QCOMPARE(m_site->dialogs().shownTexts(),
                 asked ? QStringList{u"Programdan Çıkmak İstediğinizden Emin misiniz?"_s} : QStringList());
        QCOMPARE(form.isVisible(), !closes);
        QCOMPARE(app::application().terminated(), closes);
        if (!closes)
            form.setTag(-1);
    }

    void writeLogShowsOnTheFirstLineAndClearsOnlyOnTheExactWord()
    {
        start();
        // No window until a line needs one; the word that clears makes none either.
        QVERIFY(!FormLog);
        WriteLog(u"__clear_all"_s);
        QVERIFY(!FormLog);
        WriteLog(u"MORDELAN modülü indirilemedi"_s);
        QVERIFY(FormLog && FormLog->isVisible());
        TFormLog& log = *m_startup->logForm();
        QCOMPARE(FormLog, &log);
        QCOMPARE(log.grab().size(), QSize(534, 239));
        QCOMPARE(log.geometry().topLeft(), QPoint(310, 0));
        WriteLog(u"__clear_all"_s);
        QVERIFY(log.isHidden());
        WriteLog(u"MORDELAN modülü indirilemedi"_s);
        QVERIFY(log.isVisible());
        WriteLog(u"__Clear_all"_s);
        WriteLog(u" __clear_all"_s);
        WriteLog(u"__clear_all "_s);
        QCOMPARE(log.lines(), (QStringList{u"MORDELAN modülü indirilemedi"_s, u"__Clear_all"_s,
                                           u" __clear_all"_s, u"__clear_all "_s}));
        QTest::mouseClick(log.Button1, Qt::LeftButton);
        QVERIFY(log.isHidden());
        WriteLog(u"FUNDEL modülü tempden silinemedi"_s);
        QVERIFY(log.isVisible());
        QCOMPARE(log.lines().size(), 5);
        QCOMPARE(log.lines().last(), u"FUNDEL modülü tempden silinemedi"_s);
        WriteLog(u"__clear_all"_s);
        QVERIFY(log.isHidden());
        QVERIFY(log.lines().isEmpty());
    }

    void longLogLinesStayOnOneLine()
    {
        start();
        const QString line(400, u'x');
        WriteLog(line);
        QCOMPARE(m_startup->logForm()->Memo1->document()->lineCount(), 1);
        QCOMPARE(m_startup->logForm()->Memo1->lineWrapMode(), QPlainTextEdit::NoWrap);
    }

    // Tab goes over a form's buttons from left to right, as they stand.
    void tabRunsOverTheButtonsLeftToRight_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("the main form") << u"fAna"_s;
        QTest::newRow("the module list") << u"fModuller"_s;
        QTest::newRow("the installation form") << u"fSonuc"_s;
        QTest::newRow("the web download form") << u"fWeb"_s;
    }
    void tabRunsOverTheButtonsLeftToRight()
    {
        QFETCH(QString, form);
        TfAna& main = start();
        std::unique_ptr<QWidget> made;
        if (form == u"fModuller"_s)
            made = std::make_unique<TfModuller>();
        else if (form == u"fSonuc"_s)
            made = std::make_unique<TfSonuc>();
        else if (form == u"fWeb"_s)
            made = std::make_unique<TfWeb>();
        QWidget& shown = made ? *made : main;
        QList<QPushButton*> buttons = shown.findChildren<QPushButton*>();
        std::sort(buttons.begin(), buttons.end(),
                  [](const QPushButton* a, const QPushButton* b) { return a->x() < b->x(); });
        QVERIFY(buttons.size() >= 2);
        QList<QPushButton*> reached;
        QWidget* next = buttons.first();
        for (int step = 0; step < 100 && reached.size() < buttons.size();
             ++step, next = next->nextInFocusChain())
            if (auto* button = qobject_cast<QPushButton*>(next); button && buttons.contains(button))
                reached.append(button);
        QCOMPARE(reached, buttons);
    }

    // The order runs left to right, but the keyboard still starts where Enter goes on.
    void theListAndInstallationFormsOpenOnTheirForwardButton_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("the module list opens on İleri") << u"fModuller"_s;
        QTest::newRow("the installation form opens on Güncelle") << u"fSonuc"_s;
    }
    void theListAndInstallationFormsOpenOnTheirForwardButton()
    {
        QFETCH(QString, form);
        start();
        std::unique_ptr<QWidget> made;
        QWidget* forward = nullptr;
        if (form == u"fModuller"_s) {
            auto list = std::make_unique<TfModuller>();
            forward = list->bbtnileri;
            made = std::move(list);
        } else {
            auto result = std::make_unique<TfSonuc>();
            forward = result->bbtnGuncelle;
            made = std::move(result);
        }
        made->show();
        QVERIFY(QTest::qWaitForWindowActive(made.get()));
        QCOMPARE(made->focusWidget(), forward);
    }

    void installationAndListFormsStartAsTheUsersKnowThem()
    {
        start();
        auto* result = new TfSonuc(); // frees itself when closed
        QCOMPARE(result->windowTitle(), u"  Sonuç"_s);
        QCOMPARE(result->grab().size(), QSize(393, 261));
        QCOMPARE(result->bbtnGuncelle->text(), u"&Güncelle"_s);
        QCOMPARE(result->bbtnVazgec->text(), u"&Vazgeç"_s);
        QVERIFY(!result->lboxSonuc->isEnabled());
        QVERIFY(result->lblSonuc->isHidden() && result->Memo1->isHidden());
        QCOMPARE(result->bbtnVazgec->nextInFocusChain(), result->bbtnGuncelle); // left to right
        QPointer<TfSonuc> guard(result);
        result->show();
        QTest::mouseClick(result->bbtnVazgec, Qt::LeftButton);
        QTRY_VERIFY(guard.isNull());

        TfModuller list;
        QCOMPARE(list.windowTitle(), u"  Güncellenen Modüller"_s);
        QCOMPARE(list.Label1->text(), u"Güncellenen Modüller :"_s);
        QCOMPARE(list.ScrollBox1->height(), 160);
        QVERIFY(list.lblMesaj->isHidden());
        QCOMPARE(list.bbtnileri->text(), u"&İleri"_s);
        QCOMPARE(list.bbtnVazgec->text(), u"&Vazgeç"_s);
    }

    void moduleCheckListRowsAreThirteenPixels()
    {
        QScrollArea box;
        QListWidget* list = createModuleCheckList(&box);
        for (int i = 0; i < 12; ++i)
            addModuleItem(list, u"Modül %1"_s.arg(i), i % 2 == 0);
        fitModuleCheckList(list);
        box.show();
        QCOMPARE(list->height(), 12 * 13);
        QCOMPARE(list->visualItemRect(list->item(1)).top() - list->visualItemRect(list->item(0)).top(), 13);
        QVERIFY(list->visualItemRect(list->item(11)).bottom() < list->height());
        QVERIFY(!list->isEnabled());
        QCOMPARE(list->item(0)->checkState(), Qt::Checked);
        QCOMPARE(list->item(1)->checkState(), Qt::Unchecked);
    }

    void helpFormShowsItsTextAndForgetsWhatWasTyped()
    {
        TfAna& form = start();
        const QStringList expected{
            u"1- Ana Bilgisayardan Güncelle :"_s,
            u"       Yereldeki Ana Bilgisayardaki güncel versiyonlar terminal "_s,
            u"       bilgisayarınıza yüklenir."_s,
            QString(),
            u"2- Merkez'den Güncelle :"_s,
            u"       Merkez'e bağlı iken bu seçenek vasıtasıyla "_s,
            u"       merkezdeki güncel versiyonlar yereldeki ana bilgisayarınıza "_s,
            u"      yüklenir, oradanda terminal bilgisayarıza yüklenir.Güncellenen "_s,
            u"      modül sayısına bağlı olarak uzun sürebilir.Lütfen bekleyiniz."_s,
            QString(),
            u"2- Web'ten Güncelle :"_s,
            u"       Internete bağlı iken bu seçenek vasıtasıyla"_s,
            u"       webteki güncel versiyonlar yereldeki ana bilgisayarınıza"_s,
            u"       yüklenir, oradanda terminal bilgisayarınıza yüklenir."_s,
        };
        for (int round = 0; round < 2; ++round) {
            QPointer<TfYardim> seen;
            QTimer::singleShot(0, this, [&seen, &expected, round] {
                auto* help = qobject_cast<TfYardim*>(QApplication::activeModalWidget());
                QVERIFY(help);
                seen = help;
                QCOMPARE(help->windowTitle(), u"Yardım"_s);
                QCOMPARE(help->grab().size(), QSize(404, 275));
                QCOMPARE(help->Memo1->toPlainText().split(u'\n'), expected);
                QCOMPARE(help->Label3->text(), u"Versiyon : 2.0"_s);
                if (round == 0)
                    help->Memo1->appendPlainText(u"typed"_s);
                QTest::mouseClick(help->bbtnKapat, Qt::LeftButton);
            });
            QTest::mouseClick(form.bbtnYardim, Qt::LeftButton);
            QVERIFY(seen.isNull()); // freed when closed
        }
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
