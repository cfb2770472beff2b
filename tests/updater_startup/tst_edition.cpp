#include "CommandLine.h"
#include "EditionCatalogue.h"
#include "engine/admin.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "TestSite.h"
#include "uGenel.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

QList<catalogue::Module> perUserModules(int users)
{
    QList<catalogue::Module> modules{{u"GUNCELX"_s, u"t0"_s, {}}, {u"XMIRDUSE"_s, u"t1"_s, u"TForm1"_s}};
    for (int n = 0; n <= users; ++n)
        modules.append({u"USER%1"_s.arg(n), u"user"_s, u"TILKForm"_s});
    for (int n = 0; n < 7; ++n)
        modules.append({u"FIXED%1"_s.arg(n), u"fixed"_s, u"Tf_Ana"_s});
    return modules;
}

// Entries of the kinds the built edition does not use, to drive their code paths.
QList<catalogue::Entry> testCatalogue()
{
    catalogue::Entry probed{u"PROBED"_s, catalogue::EntryKind::AliasProbed, u"WemuSoft.ini"_s,
                            {{u"GUNCELWEMU"_s, u"a"_s, {}}, {u"MIRDUSE"_s, u"b"_s, u"TForm1"_s}},
                            u"FIRMAWEMU"_s, u"WEMU"_s, u"FIRMAWEMU"_s, u"UZAKWEMU"_s, u"/WemuSoft/"_s,
                            u"ZORV_TIC1"_s};
    catalogue::Entry perUser{u"PERUSER"_s, catalogue::EntryKind::PerUser, u"Hadrus.ini"_s, {}, u"ECZ"_s, {}, {}, {},
                             u"/HadrusSoft/"_s, {}};
    perUser.perUserModules = perUserModules;
    return {probed, perUser};
}

} // namespace

class TestEdition : public QObject
{
    Q_OBJECT

private slots:
    void init() { edition() = EditionRecord(); }

    void terminalUpdateArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("counts");
        QTest::newRow("exactly 1") << QStringList{u"GuncelVelka"_s, u"1"_s} << true;
        QTest::newRow("blanks around it are trimmed") << QStringList{u"GuncelVelka"_s, u" 1 "_s} << true;
        QTest::newRow("control characters too") << QStringList{u"GuncelVelka"_s, u"\t1\r\n"_s} << true;
        QTest::newRow("a second argument changes nothing") << QStringList{u"GuncelVelka"_s, u"1"_s, u"x"_s} << true;
        QTest::newRow("leading zero") << QStringList{u"GuncelVelka"_s, u"01"_s} << false;
        QTest::newRow("trailing letter") << QStringList{u"GuncelVelka"_s, u"1a"_s} << false;
        QTest::newRow("another number") << QStringList{u"GuncelVelka"_s, u"2"_s} << false;
        QTest::newRow("only the first argument counts") << QStringList{u"GuncelVelka"_s, u"x"_s, u"1"_s} << false;
        QTest::newRow("no argument") << QStringList{u"GuncelVelka"_s} << false;
    }
    void terminalUpdateArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, counts);
        QCOMPARE(TerminalUpdateArgument(arguments), counts);
    }

    void builtEditionGivesItsModuleTable()
    {
        TestSite site;
        site.writeSiteSettings("[Site]\nSqlLoginPassword=pw1\nCentralServerName=MERKEZ\nCentralPassword=pw2\n"
                               "UpdateServerRoot=http://updates.example.test/\n");
        SelectEdition(u"VELKA"_s);
        const EditionRecord& r = edition();
        QCOMPARE(r.EditionKey, u"VELKA"_s);
        QCOMPARE(r.ModuleCount, 12);
        QCOMPARE(r.ProductIniFile, u"Karvexa.ini"_s);
        QCOMPARE(r.DbDriver, u"MSSQL"_s);
        QCOMPARE(r.LocalDatabase, u"FIRMAVELKA"_s);
        QCOMPARE(r.LocalUserName, u"KARVEXA"_s);
        QCOMPARE(r.LocalPassword, u"pw1"_s);
        QCOMPARE(r.CentralServerName, u"MERKEZ"_s);
        QCOMPARE(r.CentralDatabase, u"FIRMAVELKA"_s);
        QCOMPARE(r.CentralUserName, u"UZAKKARVEXA"_s);
        QCOMPARE(r.CentralPassword, u"pw2"_s);
        QCOMPARE(r.WebBaseUrl, u"http://updates.example.test/Karvexa/Velka/Bayi/"_s);
        QCOMPARE(r.VersionDetailUrl, r.WebBaseUrl + u"versiondetay_check.asp?"_s);
        QCOMPARE(r.CompanySelectWindowClass, u"TFormFirmaSec"_s);
        QCOMPARE(r.PasswordDialogWindowClass, u"TPasswordDlg"_s);
        QVERIFY(r.LocalServerName.isEmpty());

        const QStringList names{u"GUNCELVELKA"_s, u"VELKAMIRDUSE"_s, u"MORDELAN"_s, u"TULPEMIR"_s,
                                u"FUNDEL"_s,      u"NUBDA"_s,        u"BOSTRAK"_s,  u"MUHAJEV"_s,
                                u"PAKTU"_s,       u"RIMSEL"_s,       u"FIRMJEVVJ"_s, u"DEVIRVELKA"_s};
        const QStringList titles{u"Aktif Güncelleme Modülü"_s,  u"Veritabanı Güncelleme Modülü"_s,
                                 u"Karvexa Satış Modülü"_s,     u"Karvexa Servis Modülü"_s,
                                 u"Bakım Destek Modülü"_s,      u"Liste Raporlar Modülü"_s,
                                 u"Çevirmeli Bağlantı Modülü"_s, u"Genel Muhasebe Modülü"_s,
                                 u"Kullanıcı Hakları Modülü"_s, u"PDKS Modülü"_s,
                                 u"Firma Kurma Modülü"_s,       u"Devir İşlemleri Modülü"_s};
        const QStringList classes{QString(),          u"TfPelvuMirduse"_s,    u"TFormBayi"_s,
                                  u"TAnaForm"_s,      u"TBakimForm"_s,        u"TFormListe"_s,
                                  u"TfrmTest"_s,      u"TFormAna"_s,          u"TFormKullaniciHak"_s,
                                  u"TFormPDKSCihazOkuYaz"_s, u"TFormBakimFirm"_s, u"TFormDonemDevir"_s};
        QCOMPARE(r.ModuleNames, names);
        QCOMPARE(r.ModuleTitles, titles);
        QCOMPARE(r.ModuleWindowClasses, classes);
        QCOMPARE(r.WebVersions, QStringList(12));
        QCOMPARE(r.LocalVersions, QStringList(12));
        QCOMPARE(r.WebVersionDates, QList<QDateTime>(12));
        QCOMPARE(r.ModuleSelected, QList<bool>(12, false));
    }

    void missingSiteSettingsLeaveTheirFieldsEmpty()
    {
        TestSite site; // no settings file: a normal first start
        SelectEdition(u"VELKA"_s);
        QCOMPARE(edition().ModuleCount, 12);
        QVERIFY(edition().LocalPassword.isEmpty());
        QCOMPARE(edition().WebBaseUrl, u"/Karvexa/Velka/Bayi/"_s);
    }

    void keysThatMatchNoEntryLeaveTheRecordEmpty_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("lower case") << u"velka"_s;
        QTest::newRow("leading blank") << u" VELKA"_s;
        QTest::newRow("trailing blank") << u"VELKA "_s;
        QTest::newRow("the empty entry") << u"GURMEL"_s;
        QTest::newRow("unknown key") << u"NOSUCH"_s;
        QTest::newRow("empty key") << QString();
    }
    void keysThatMatchNoEntryLeaveTheRecordEmpty()
    {
        QFETCH(QString, key);
        TestSite site;
        site.writeSiteSettings("[Site]\nSqlLoginPassword=pw1\nUpdateServerRoot=http://u.test\n");
        SelectEdition(key);
        const EditionRecord& r = edition();
        QCOMPARE(r.EditionKey, key);
        QCOMPARE(r.ModuleCount, 0);
        QVERIFY(r.ModuleNames.isEmpty() && r.ModuleSelected.isEmpty());
        QVERIFY(r.DbDriver.isEmpty() && r.LocalPassword.isEmpty() && r.WebBaseUrl.isEmpty() &&
                r.ProductIniFile.isEmpty() && r.CompanySelectWindowClass.isEmpty());
    }
    void aliasProbedEntries_data()
    {
        QTest::addColumn<QByteArray>("aliasSection");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("SQL Server alias: host from its second line")
            << QByteArray("Driver=MSSQL\nParam=SERVER NAME=ALIASHOST\nParam=DATABASE NAME=X\n") << u"MSSQL"_s
            << u"ALIASHOST"_s << u"FIRMAWEMU"_s << u"WEMU"_s << u"sqlpw"_s;
        QTest::newRow("InterBase alias: the alias is the database")
            << QByteArray("Driver=INTRBASE\nServer=S\nDatabase=D\n") << u"INTERBASE"_s << QString() << u"ZORV_TIC1"_s
            << u"SYSDBA"_s << u"ibpw"_s;
        QTest::newRow("another driver leaves the local values empty")
            << QByteArray("Driver=PARADOX\nServer=S\nDatabase=D\n") << QString() << QString() << QString() << QString()
            << QString();
    }
    void aliasProbedEntries()
    {
        QFETCH(QByteArray, aliasSection);
        QFETCH(QString, driver);
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        TestSite site;
        site.writeSiteSettings("[Site]\nSqlLoginPassword=sqlpw\nInterBasePassword=ibpw\nCentralPassword=cpw\n");
        site.writeProgramFile(u"engine.cfg"_s, "[Engine]\nVersion=1280\nDataRoot=data\n[Alias:ZORV_TIC1]\n" + aliasSection);
        engine::Session::setConfigurationFile(site.programFile(u"engine.cfg"_s));
        SelectEditionFrom(testCatalogue(), u"PROBED"_s);
        const EditionRecord& r = edition();
        QCOMPARE(r.DbDriver, driver);
        QCOMPARE(r.LocalServerName, server);
        QCOMPARE(r.LocalDatabase, database);
        QCOMPARE(r.LocalUserName, user);
        QCOMPARE(r.LocalPassword, password);
        QCOMPARE(r.ModuleCount, 2);
        QCOMPARE(r.ModuleNames, (QStringList{u"GUNCELWEMU"_s, u"MIRDUSE"_s}));
        QCOMPARE(r.CentralPassword, u"cpw"_s);
        QCOMPARE(r.CompanySelectWindowClass, u"TFormFirmaSec"_s);
        QVERIFY(site.dialogs().shown().isEmpty());
        engine::Session::setConfigurationFile(QString());
    }

    void aliasProbedEntryWithoutItsAliasEndsTheProgram()
    {
        TestSite site; // no engine configuration at all: no alias is defined
        engine::Session::setConfigurationFile(QString());
        SelectEditionFrom(testCatalogue(), u"PROBED"_s);
        QCOMPARE(site.dialogs().shownTexts(), QStringList{u"ZORV_TIC1 Aliası Tanımlı Değil!"_s});
        QCOMPARE(site.dialogs().shown().first().kind, app::DialogKind::Plain);
        QCOMPARE(site.haltCode(), 0);
        QVERIFY(edition().ModuleNames.isEmpty());
    }

    void perUserEntryClampsTheUserCount_data()
    {
        QTest::addColumn<int>("largest");
        QTest::addColumn<int>("userModules");
        QTest::addColumn<int>("modules");
        QTest::newRow("above 5 becomes 5") << 9 << 5 << 15;
        QTest::newRow("negative becomes 0") << -3 << 0 << 10;
        QTest::newRow("in range") << 2 << 2 << 12;
    }
    void perUserEntryClampsTheUserCount()
    {
        QFETCH(int, largest);
        QFETCH(int, userModules);
        QFETCH(int, modules);
        TestSite site;
        site.writeProgramFile(u"engine.cfg"_s, "[Engine]\nVersion=1280\nDataRoot=data\n[Server:PHARMA]\nSaPassword=x\n"
                                               "[Alias:ECZ]\nDriver=PARADOX\nServer=PHARMA\nDatabase=ECZ\n");
        engine::Session::setConfigurationFile(site.programFile(u"engine.cfg"_s));
        engine::admin::createServer(u"PHARMA"_s, u"x"_s);
        engine::admin::createDatabase(u"PHARMA"_s, u"ECZ"_s);
        engine::admin::execute(u"PHARMA"_s, u"ECZ"_s, u"CREATE TABLE FIRMALAR (MAXKULSAY int)"_s);
        engine::admin::execute(u"PHARMA"_s, u"ECZ"_s, u"INSERT INTO FIRMALAR VALUES (%1)"_s.arg(largest - 4));
        engine::admin::execute(u"PHARMA"_s, u"ECZ"_s, u"INSERT INTO FIRMALAR VALUES (%1)"_s.arg(largest));
        SelectEditionFrom(testCatalogue(), u"PERUSER"_s);
        const EditionRecord& r = edition();
        QCOMPARE(int(r.UserModuleCount), userModules);
        QCOMPARE(r.ModuleCount, modules);
        QCOMPARE(r.DbDriver, u"PARADOX"_s);
        QCOMPARE(r.LocalDatabase, u"ECZ"_s);
        QCOMPARE(r.ModuleNames.size(), modules);
        QCOMPARE(r.ModuleNames[2 + userModules], u"USER%1"_s.arg(userModules));
        engine::Session::setConfigurationFile(QString());
    }

    void perUserEntryWithoutItsTableRaises()
    {
        TestSite site;
        engine::Session::setConfigurationFile(QString());
        QVERIFY_THROWS_EXCEPTION(engine::EngineError, SelectEditionFrom(testCatalogue(), u"PERUSER"_s));
    }
};

QTEST_GUILESS_MAIN(TestEdition)
#include "tst_edition.moc"
