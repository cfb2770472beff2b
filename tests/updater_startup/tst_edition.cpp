#include "CommandLine.h"
#include "TestSite.h"
#include "uGenel.h"

#include <QTest>

using namespace Qt::StringLiterals;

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
};

QTEST_GUILESS_MAIN(TestEdition)
#include "tst_edition.moc"
