#include "CommandLine.h"
#include "EditionCatalogue.h"
#include "ModuleSet.h"
#include "TestSite.h"
#include "engine/admin.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "uGenel.h"

#include <QSet>
#include <QTest>

#include <optional>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

const QByteArray siteSettings =
    "[Site]\nSqlLoginPassword=sqlpw\nInterBasePassword=ibpw\nCentralServerName=MERKEZ\n"
    "CentralPassword=cpw\nUpdateServerRoot=http://updates.example.test/\n";

// An engine configuration with the given alias sections for one test, forgotten again when it goes.
class EngineConfig
{
public:
    EngineConfig(const TestSite& site, const QByteArray& aliases)
    {
        site.writeProgramFile(u"engine.cfg"_s, "[Engine]\nVersion=1280\nDataRoot=data\n"
                                               "[Server:PHARMA]\nSaPassword=x\n" +
                                                   aliases);
        engine::Session::setConfigurationFile(site.programFile(u"engine.cfg"_s));
    }
    ~EngineConfig() { engine::Session::setConfigurationFile(QString()); }
    EngineConfig(const EngineConfig&) = delete;
    EngineConfig& operator=(const EngineConfig&) = delete;
};

const QByteArray pharmacyAlias = "[Alias:ECZ]\nDriver=PARADOX\nServer=PHARMA\nDatabase=ECZ\n";

// The pharmacy product's company table with one row per given MAXKULSAY value (SQL literals).
void createPharmacyCompanies(const QStringList& maxUserCounts)
{
    engine::admin::createServer(u"PHARMA"_s, u"x"_s);
    engine::admin::createDatabase(u"PHARMA"_s, u"ECZ"_s);
    // The engine keeps declared types: a count that is not a number needs a text column.
    bool text = false;
    for (const QString& count : maxUserCounts)
        text = text || count.startsWith(u'\'');
    engine::admin::execute(u"PHARMA"_s, u"ECZ"_s,
                           u"CREATE TABLE FIRMALAR (FIRMAADI varchar(40), MAXKULSAY %1)"_s.arg(
                               text ? u"varchar(10)"_s : u"int"_s));
    for (const QString& count : maxUserCounts)
        engine::admin::execute(u"PHARMA"_s, u"ECZ"_s, u"INSERT INTO FIRMALAR VALUES ('F', %1)"_s.arg(count));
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
        QTest::newRow("a second argument changes nothing")
            << QStringList{u"GuncelVelka"_s, u"1"_s, u"x"_s} << true;
        QTest::newRow("leading zero") << QStringList{u"GuncelVelka"_s, u"01"_s} << false;
        QTest::newRow("trailing letter") << QStringList{u"GuncelVelka"_s, u"1a"_s} << false;
        QTest::newRow("another number") << QStringList{u"GuncelVelka"_s, u"2"_s} << false;
        QTest::newRow("only the first argument counts")
            << QStringList{u"GuncelVelka"_s, u"x"_s, u"1"_s} << false;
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

        const QStringList names{u"GUNCELVELKA"_s, u"VELKAMIRDUSE"_s, u"MORDELAN"_s,  u"TULPEMIR"_s,
                                u"FUNDEL"_s,      u"NUBDA"_s,        u"BOSTRAK"_s,   u"MUHAJEV"_s,
                                u"PAKTU"_s,       u"RIMSEL"_s,       u"FIRMJEVVJ"_s, u"DEVIRVELKA"_s};
        const QStringList titles{u"Aktif Güncelleme Modülü"_s,   u"Veritabanı Güncelleme Modülü"_s,
                                 u"Karvexa Satış Modülü"_s,      u"Karvexa Servis Modülü"_s,
                                 u"Bakım Destek Modülü"_s,       u"Liste Raporlar Modülü"_s,
                                 u"Çevirmeli Bağlantı Modülü"_s, u"Genel Muhasebe Modülü"_s,
                                 u"Kullanıcı Hakları Modülü"_s,  u"PDKS Modülü"_s,
                                 u"Firma Kurma Modülü"_s,        u"Devir İşlemleri Modülü"_s};
        const QStringList classes{QString(),
                                  u"TfPelvuMirduse"_s,
                                  u"TFormBayi"_s,
                                  u"TAnaForm"_s,
                                  u"TBakimForm"_s,
                                  u"TFormListe"_s,
                                  u"TfrmTest"_s,
                                  u"TFormAna"_s,
                                  u"TFormKullaniciHak"_s,
                                  u"TFormPDKSCihazOkuYaz"_s,
                                  u"TFormBakimFirm"_s,
                                  u"TFormDonemDevir"_s};
        QCOMPARE(r.ModuleNames, names);
        QCOMPARE(r.ModuleTitles, titles);
        QCOMPARE(r.ModuleWindowClasses, classes);
        const ModuleSet set = ModuleSet::of(r);
        QCOMPARE(set.names, names);
        QCOMPARE(set.titles, titles);
        QCOMPARE(set.webVersions, QStringList(12));
        QCOMPARE(set.localVersions, QStringList(12));
        QCOMPARE(set.webDates, QList<QDateTime>(12));
        QCOMPARE(set.selected, QList<bool>(12, false));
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
        QVERIFY(r.ModuleNames.isEmpty() && ModuleSet::of(r).selected.isEmpty());
        QVERIFY(r.DbDriver.isEmpty() && r.LocalPassword.isEmpty() && r.WebBaseUrl.isEmpty() &&
                r.ProductIniFile.isEmpty() && r.CompanySelectWindowClass.isEmpty());
    }
    void catalogueHoldsTheBuildableKeysInLookupOrder()
    {
        // The keys the build accepts for its edition are exactly the catalogue's, in the same order.
        QStringList keys;
        for (const catalogue::Entry& e : catalogue::entries())
            keys.append(e.key);
        QCOMPARE(keys, QString::fromLatin1(VELKA_EDITION_KEYS).split(u' '));
        QCOMPARE(keys.size(), 30);
    }

    void everyEntryFillsItsModulesAndAddresses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("modules");
        QTest::addColumn<QString>("webPath");
        // GURMEL, the empty entry, fills nothing; see keysThatMatchNoEntryLeaveTheRecordEmpty.
        const QList<std::tuple<const char*, int, const char*>> rows{
            {"HAZU", 12, "/Karvexa/Hazu/Bayi/"},
            {"PELVU", 12, "/Karvexa/Pelvu/Bayi/"},
            {"FELSORU", 12, "/Karvexa/Felsoru/Bayi/"},
            {"TUVREL", 12, "/Karvexa/Tuvrel/Bayi/"},
            {"VELKA", 12, "/Karvexa/Velka/Bayi/"},
            {"NADRUPE", 12, "/Karvexa/Nadrupe/Bayi/"},
            {"GOLVANU", 12, "/Karvexa/Golvanu/Bayi/"},
            {"UXA", 12, "/Karvexa/UXA/Bayi/"},
            {"TUVRELMERKEZ", 12, "/Karvexa/Tuvrel/Merkez/"},
            {"HEMURT", 12, "/Karvexa/Hemurt/Merkez/"},
            {"QUORLAN", 11, "/QuorlanSoft/"},
            {"DOVADE", 11, "/DoVade/"},
            {"WEMUSOFT", 10, "/WemuSoft/"},
            {"PIMUGONDRA", 6, "/Karvexa/PimuGondra/"},
            {"HULFO", 9, "/Karvexa/Hulfo/"},
            {"DORNIXPRO", 9, "/Karvexa/HulfoDornixPro/"},
            {"MOLVEK", 12, "/Karvexa/Molvek/Bayi/"},
            {"HADRUS", 10, "/HadrusSoft/"}, // a site whose largest user number is 0
            {"DOVADELIGHT", 9, "/DoVadeLight/"},
            {"WEMUSOFTLIGHT", 9, "/WemuSoftLight/"},
            {"WEMUSOFTLU", 9, "/WemuSoftLightUpdate/"},
            {"HULFOLIGHT", 8, "/Karvexa/HulfoLight/"},
            {"DORNIXLIGHT", 8, "/Karvexa/HulfoDornixLight/"},
            {"VELKAM", 7, "/Karvexa/Velka/Merkez/"},
            {"DRALIXM", 7, "/Karvexa/Nadrupe/Merkez/"},
            {"QUELVORIM", 7, "/Karvexa/Quelvori/Merkez/"},
            {"YUVM", 7, "/Karvexa/Yuv/Merkez/"},
            {"KRUBE", 12, "/Karvexa/Krube/Bayi/"},
            {"BOLIMZA", 8, "/bolimzasoft/"},
        };
        for (const auto& [key, modules, webPath] : rows)
            QTest::newRow(key) << QString::fromLatin1(key) << modules << QString::fromLatin1(webPath);
    }
    void everyEntryFillsItsModulesAndAddresses()
    {
        QFETCH(QString, key);
        QFETCH(int, modules);
        QFETCH(QString, webPath);
        TestSite site;
        site.writeSiteSettings(siteSettings);
        const EngineConfig config(
            site, pharmacyAlias + "[Alias:ZORV_TIC1]\nDriver=MSSQL\nParam=SERVER NAME=H\n"
                                  "[Alias:ZORV_TUGRI]\nDriver=INTRBASE\nServer=PHARMA\nDatabase=T\n");
        createPharmacyCompanies({u"0"_s});
        SelectEdition(key);
        const EditionRecord& r = edition();
        QCOMPARE(r.ModuleCount, modules);
        QCOMPARE(r.WebBaseUrl, u"http://updates.example.test"_s + webPath);
        QCOMPARE(r.VersionDetailUrl, r.WebBaseUrl + u"versiondetay_check.asp?"_s);
        QCOMPARE(r.ModuleNames.size(), modules);
        QCOMPARE(r.ModuleTitles.size(), modules);
        QCOMPARE(r.ModuleWindowClasses.size(), modules);
        QCOMPARE(ModuleSet::of(r).selected.size(), modules);
        QCOMPARE(ModuleSet::of(r).webDates.size(), modules);
        QCOMPARE(r.ModuleTitles[0], u"Aktif Güncelleme Modülü"_s);
        QCOMPARE(r.ModuleTitles[1], u"Veritabanı Güncelleme Modülü"_s);
        QVERIFY(r.ModuleWindowClasses[0].isEmpty());
        // A module's name is its table, archive and program file: every one present and distinct.
        QVERIFY(!r.ModuleNames.contains(QString()));
        QCOMPARE(QSet<QString>(r.ModuleNames.begin(), r.ModuleNames.end()).size(), modules);
        QVERIFY(!r.ModuleTitles.contains(QString()));
        QVERIFY(!r.ProductIniFile.isEmpty());
        QCOMPARE(r.CompanySelectWindowClass, u"TFormFirmaSec"_s);
        QCOMPARE(r.PasswordDialogWindowClass, u"TPasswordDlg"_s);
        QVERIFY(site.dialogs().shown().isEmpty());
    }

    void moduleListDifferences_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<int>("largestUserNumber"); // in the pharmacy edition's company table
        QTest::newRow("dealer: brand word and code")
            << u"PELVU"_s << 10 << u"FIRMJEVQG"_s << u"Firma Kurma Modülü"_s << u"TFormBakimFirm"_s << 0;
        QTest::newRow("HAZU: own database update class")
            << u"HAZU"_s << 1 << u"HAZUMIRDUSE"_s << u"Veritabanı Güncelleme Modülü"_s << u"TfHazuMirduse"_s
            << 0;
        QTest::newRow("MOLVEK: own database update class")
            << u"MOLVEK"_s << 1 << u"MOLVEKMIRDUSE"_s << u"Veritabanı Güncelleme Modülü"_s << u"TfMirduse"_s
            << 0;
        QTest::newRow("MOLVEK: own accounting module")
            << u"MOLVEK"_s << 7 << u"MUHKUJ"_s << u"Genel Muhasebe Modülü"_s << u"TFormAna"_s << 0;
        QTest::newRow("NADRUPE: brand in its titles")
            << u"NADRUPE"_s << 3 << u"TULPEMIR"_s << u"KarVexa Servis Modülü"_s << u"TAnaForm"_s << 0;
        QTest::newRow("UXA: short form behind MIRDUSE")
            << u"UXA"_s << 1 << u"MIRDUSEJEV"_s << u"Veritabanı Güncelleme Modülü"_s << u"TfPelvuMirduse"_s
            << 0;
        QTest::newRow("UXA: no brand code")
            << u"UXA"_s << 10 << u"FIRMJEV"_s << u"Firma Kurma Modülü"_s << u"TFormBakimFirm"_s << 0;
        QTest::newRow("KRUBE: company set-up without code")
            << u"KRUBE"_s << 10 << u"FIRMKRUBE"_s << u"Firma Kurma Modülü"_s << u"TFormBakimFirm"_s << 0;
        QTest::newRow("KRUBE: carry-over keeps its brand")
            << u"KRUBE"_s << 11 << u"DEVIRKRUBE"_s << u"Devir İşlemleri Modülü"_s << u"TFormDonemDevir"_s
            << 0;
        QTest::newRow("TUVRELMERKEZ: head-office updater")
            << u"TUVRELMERKEZ"_s << 0 << u"GUNCELJEVM"_s << u"Aktif Güncelleme Modülü"_s << QString() << 0;
        QTest::newRow("HEMURT: head-office updater")
            << u"HEMURT"_s << 0 << u"GUNCELJEVK"_s << u"Aktif Güncelleme Modülü"_s << QString() << 0;
        QTest::newRow("head office: maintenance module")
            << u"HEMURT"_s << 4 << u"SULPA"_s << u"Bakım Destek Modülü"_s << u"TBakimForm"_s << 0;
        QTest::newRow("head office: carry-over module")
            << u"TUVRELMERKEZ"_s << 11 << u"MUNTA"_s << u"Devir İşlemleri Modülü"_s << u"TFormDonemDevir"_s
            << 0;
        QTest::newRow("central site a: VELKAM's maintenance")
            << u"VELKAM"_s << 3 << u"SULPA"_s << u"Bakım Destek Modülü"_s << u"TBakimForm"_s << 0;
        QTest::newRow("central site a: DRALIXM's maintenance")
            << u"DRALIXM"_s << 3 << u"FUNDEL"_s << u"Bakım Destek Modülü"_s << u"TBakimForm"_s << 0;
        QTest::newRow("central site a: shared database update")
            << u"DRALIXM"_s << 1 << u"MIRDUSE"_s << u"Veritabanı Güncelleme Modülü"_s << u"TFormGun"_s << 0;
        QTest::newRow("central site a: user rights")
            << u"VELKAM"_s << 5 << u"PAKTU"_s << u"Kullanıcı Hakları Modülü"_s << u"TFormKullaniciHak"_s << 0;
        QTest::newRow("central site b: keyed database update")
            << u"QUELVORIM"_s << 1 << u"QUELVORIMMIRDUSE"_s << u"Veritabanı Güncelleme Modülü"_s
            << u"TFormGun"_s << 0;
        QTest::newRow("central site b: accounting")
            << u"YUVM"_s << 5 << u"MUHAJEVM"_s << u"Muhasebe Modülü"_s << u"TFormAna"_s << 0;
        QTest::newRow("central site: updater named by key")
            << u"YUVM"_s << 0 << u"GUNCELYUVM"_s << u"Aktif Güncelleme Modülü"_s << QString() << 0;
        QTest::newRow("DoVade light: accounting left out")
            << u"DOVADELIGHT"_s << 5 << u"NUVERKAS"_s << u"İstatistikler Modülü"_s << u"TFormIstatistik"_s
            << 0;
        QTest::newRow("DoVade light: last module")
            << u"DOVADELIGHT"_s << 8 << u"DEVIRQV"_s << u"Devir İşlemleri Modülü"_s << u"TFormDonemDevir"_s
            << 0;
        QTest::newRow("DoVade full: web integration last")
            << u"DOVADE"_s << 10 << u"SAMFIR"_s << u"Web Entegrasyon Modülü"_s << u"Tf_Ana"_s << 0;
        QTest::newRow("WemuSoft light: accounting left out")
            << u"WEMUSOFTLU"_s << 5 << u"TOKLEV"_s << u"Barkod Etiket Modülü"_s << u"TBEtiketForm"_s << 0;
        QTest::newRow("Hulfo light: accounting left out")
            << u"DORNIXLIGHT"_s << 5 << u"TOKLEV"_s << u"Barkod Etiket Modülü"_s << u"TBEtiketForm"_s << 0;
        QTest::newRow("Hulfo: own database update class")
            << u"HULFO"_s << 1 << u"HULFOMIRDUSE"_s << u"Veritabanı Güncelleme Modülü"_s << u"TFormGunHulfo"_s
            << 0;
        QTest::newRow("Quorlan: attendance last")
            << u"QUORLAN"_s << 10 << u"RIMSEL"_s << u"PDKS Modülü"_s << u"TFormPDKSCihazOkuYaz"_s << 0;
        QTest::newRow("PimuGondra: carry-over last")
            << u"PIMUGONDRA"_s << 5 << u"DEVIRJW"_s << u"Devir İşlemleri Modülü"_s << u"TFormAna"_s << 0;
        QTest::newRow("BOLIMZA: mixed case kept")
            << u"BOLIMZA"_s << 0 << u"GuncelBoLimza"_s << u"Aktif Güncelleme Modülü"_s << QString() << 0;
        QTest::newRow("BOLIMZA: database update") << u"BOLIMZA"_s << 1 << u"BolimzaMIRDUSE"_s
                                                  << u"Veritabanı Güncelleme Modülü"_s << u"TForm1"_s << 0;
        QTest::newRow("BOLIMZA: module 5 has no window class")
            << u"BOLIMZA"_s << 5 << u"GODRAVE"_s << u"Depolardan Alış Faturalarını Sisteme Alma Modülü"_s
            << QString() << 0;
        QTest::newRow("BOLIMZA: module 6 has no window class")
            << u"BOLIMZA"_s << 6 << u"TURPESK"_s << u"SGK Eski Sistem Reçete Alma modülü"_s << QString() << 0;
        QTest::newRow("BOLIMZA: module 7 has no window class")
            << u"BOLIMZA"_s << 7 << u"GROMEL"_s << u"SGK Yeni Sistem Reçete alma modulü"_s << QString() << 0;
        QTest::newRow("HADRUS 2: main user at 2")
            << u"HADRUS"_s << 2 << u"HADRUS0"_s << u"Hadrus Ana Kullanıcı"_s << u"TILKForm"_s << 2;
        QTest::newRow("HADRUS 2: user 1 at 3")
            << u"HADRUS"_s << 3 << u"HADRUS1"_s << u"Hadrus 1. Kullanıcı"_s << u"TILKForm"_s << 2;
        QTest::newRow("HADRUS 2: user 2 at 4")
            << u"HADRUS"_s << 4 << u"HADRUS2"_s << u"Hadrus 2. Kullanıcı"_s << u"TILKForm"_s << 2;
        QTest::newRow("HADRUS 2: lists at 5")
            << u"HADRUS"_s << 5 << u"NUBDA"_s << u"Liste Raporlar Modülü"_s << u"TFormList"_s << 2;
        QTest::newRow("HADRUS 2: last at 11")
            << u"HADRUS"_s << 11 << u"HOVRA"_s << u"Genel Modüller"_s << u"TFGenelYok"_s << 2;
        QTest::newRow("HADRUS 0: lists right after the main user")
            << u"HADRUS"_s << 3 << u"NUBDA"_s << u"Liste Raporlar Modülü"_s << u"TFormList"_s << 0;
        QTest::newRow("HADRUS 9 clamped: user 5 at 7")
            << u"HADRUS"_s << 7 << u"HADRUS5"_s << u"Hadrus 5. Kullanıcı"_s << u"TILKForm"_s << 9;
        QTest::newRow("HADRUS 9 clamped: lists at 8")
            << u"HADRUS"_s << 8 << u"NUBDA"_s << u"Liste Raporlar Modülü"_s << u"TFormList"_s << 9;
        QTest::newRow("HADRUS database update") << u"HADRUS"_s << 1 << u"HADRUSMIRDUSE"_s
                                                << u"Veritabanı Güncelleme Modülü"_s << u"TForm1"_s << 1;
        QTest::newRow("HADRUS updater")
            << u"HADRUS"_s << 0 << u"GUNCELHADRUS"_s << u"Aktif Güncelleme Modülü"_s << QString() << 1;
    }

    void moduleListDifferences()
    {
        QFETCH(QString, key);
        QFETCH(int, index);
        QFETCH(QString, name);
        QFETCH(QString, title);
        QFETCH(QString, windowClass);
        QFETCH(int, largestUserNumber);
        TestSite site;
        const EngineConfig config(site, pharmacyAlias +
                                            "[Alias:ZORV_TIC1]\nDriver=MSSQL\nParam=SERVER NAME=H\n"
                                            "[Alias:ZORV_TUGRI]\nDriver=MSSQL\nParam=SERVER NAME=H\n");
        createPharmacyCompanies({QString::number(largestUserNumber)});
        SelectEdition(key);
        const EditionRecord& r = edition();
        QVERIFY(index < r.ModuleCount);
        QCOMPARE(r.ModuleNames[index], name);
        QCOMPARE(r.ModuleTitles[index], title);
        QCOMPARE(r.ModuleWindowClasses[index], windowClass);
    }

    void databasesAndLogins_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QStringList>("local");   // database, login, password
        QTest::addColumn<QStringList>("central"); // host, database, login, password
        const QStringList headOffice{u"MERKEZ"_s, u"FIRMAMERKEZ"_s, u"UZAKKARVEXA"_s, u"cpw"_s};
        QTest::newRow("dealer: its company database on both sides")
            << u"GOLVANU"_s << u"MSSQL"_s << QStringList{u"FIRMAGOLVANU"_s, u"KARVEXA"_s, u"sqlpw"_s}
            << QStringList{u"MERKEZ"_s, u"FIRMAGOLVANU"_s, u"UZAKKARVEXA"_s, u"cpw"_s};
        QTest::newRow("UXA: own local, head-office central")
            << u"UXA"_s << u"MSSQL"_s << QStringList{u"FIRMAJEV"_s, u"KARVEXA"_s, u"sqlpw"_s} << headOffice;
        QTest::newRow("TUVRELMERKEZ: head-office database")
            << u"TUVRELMERKEZ"_s << u"MSSQL"_s << QStringList{u"FIRMALAR"_s, u"KARVEXA"_s, u"sqlpw"_s}
            << headOffice;
        QTest::newRow("HEMURT: head-office database")
            << u"HEMURT"_s << u"MSSQL"_s << QStringList{u"FIRMALAR"_s, u"KARVEXA"_s, u"sqlpw"_s}
            << headOffice;
        QTest::newRow("MOLVEK: central login is the product login")
            << u"MOLVEK"_s << u"MSSQL"_s << QStringList{u"JEVFIRM"_s, u"KARVEXA"_s, u"sqlpw"_s}
            << QStringList{u"MERKEZ"_s, u"JEVFIRM"_s, u"KARVEXA"_s, u"cpw"_s};
        QTest::newRow("KRUBE: dealer with the head-office central database")
            << u"KRUBE"_s << u"MSSQL"_s << QStringList{u"FIRMAKRUBE"_s, u"KARVEXA"_s, u"sqlpw"_s}
            << headOffice;
        QTest::newRow("QUORLAN: own logins")
            << u"QUORLAN"_s << u"MSSQL"_s << QStringList{u"FIRMAQUORLAN"_s, u"QUORLAN"_s, u"sqlpw"_s}
            << QStringList{u"MERKEZ"_s, u"FIRMAQUORLAN"_s, u"UZAKQUORLAN"_s, u"cpw"_s};
        QTest::newRow("DOVADELIGHT: the full edition's logins")
            << u"DOVADELIGHT"_s << u"MSSQL"_s << QStringList{u"FIRMAQV"_s, u"DOVADE"_s, u"sqlpw"_s}
            << QStringList{u"MERKEZ"_s, u"FIRMAQV"_s, u"UZAKQV"_s, u"cpw"_s};
        QTest::newRow("VELKAM: lower-case login")
            << u"VELKAM"_s << u"MSSQL"_s << QStringList{u"VELKAM"_s, u"karvexazz"_s, u"sqlpw"_s}
            << headOffice;
        QTest::newRow("DRALIXM: lower-case login")
            << u"DRALIXM"_s << u"MSSQL"_s << QStringList{u"FIRMADRALIX"_s, u"karvexazz"_s, u"sqlpw"_s}
            << headOffice;
        QTest::newRow("YUVM: central-site b")
            << u"YUVM"_s << u"MSSQL"_s << QStringList{u"FIRMAJEVMERP"_s, u"KARVEXA"_s, u"sqlpw"_s}
            << headOffice;
        QTest::newRow("PIMUGONDRA: InterBase alias, no local login, one password")
            << u"PIMUGONDRA"_s << u"INTERBASE"_s << QStringList{u"ZORV_WJ"_s, QString(), u"ibpw"_s}
            << QStringList{u"MERKEZ"_s, u"FIRMAJW"_s, u"UZAKJW"_s, u"ibpw"_s};
        QTest::newRow("HULFOLIGHT: InterBase alias, no local login, one password")
            << u"HULFOLIGHT"_s << u"INTERBASE"_s << QStringList{u"ZORV_RUXO1"_s, QString(), u"ibpw"_s}
            << QStringList{u"MERKEZ"_s, u"FIRMAKQ"_s, u"UZAKKQ"_s, u"ibpw"_s};
        QTest::newRow("HADRUS: Paradox alias, no login, no central values")
            << u"HADRUS"_s << u"PARADOX"_s << QStringList{u"ECZ"_s, QString(), QString()}
            << QStringList{QString(), QString(), QString(), QString()};
    }
    void databasesAndLogins()
    {
        QFETCH(QString, key);
        QFETCH(QString, driver);
        QFETCH(QStringList, local);
        QFETCH(QStringList, central);
        TestSite site;
        site.writeSiteSettings(siteSettings);
        const EngineConfig config(site, pharmacyAlias);
        createPharmacyCompanies({u"1"_s});
        SelectEdition(key);
        const EditionRecord& r = edition();
        QCOMPARE(r.DbDriver, driver);
        QCOMPARE((QStringList{r.LocalDatabase, r.LocalUserName, r.LocalPassword}), local);
        QCOMPARE((QStringList{r.CentralServerName, r.CentralDatabase, r.CentralUserName, r.CentralPassword}),
                 central);
        QVERIFY(r.LocalServerName.isEmpty()); // the ini file names the host, before the first connection
    }

    void aliasProbedEntries_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("aliasSection");
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("WEMUSOFT on SQL Server: host from the alias's second line")
            << u"WEMUSOFT"_s
            << QByteArray(
                   "[Alias:ZORV_TIC1]\nDriver=MSSQL\nParam=SERVER NAME=ALIASHOST\nParam=DATABASE NAME=X\n")
            << u"MSSQL"_s << u"ALIASHOST"_s << u"FIRMAWEMU"_s << u"WEMU"_s << u"sqlpw"_s;
        QTest::newRow("WEMUSOFTLIGHT on InterBase: the alias is the database")
            << u"WEMUSOFTLIGHT"_s << QByteArray("[Alias:ZORV_TIC1]\nDriver=INTRBASE\nServer=S\nDatabase=D\n")
            << u"INTERBASE"_s << QString() << u"ZORV_TIC1"_s << u"SYSDBA"_s << u"ibpw"_s;
        QTest::newRow("WEMUSOFTLU on another driver: local values empty")
            << u"WEMUSOFTLU"_s << QByteArray("[Alias:ZORV_TIC1]\nDriver=PARADOX\nServer=S\nDatabase=D\n")
            << QString() << QString() << QString() << QString() << QString();
        QTest::newRow("BOLIMZA on InterBase")
            << u"BOLIMZA"_s << QByteArray("[Alias:ZORV_TUGRI]\nDriver=INTRBASE\nServer=S\nDatabase=D\n")
            << u"INTERBASE"_s << QString() << u"ZORV_TUGRI"_s << u"SYSDBA"_s << u"ibpw"_s;
        QTest::newRow("BOLIMZA on SQL Server")
            << u"BOLIMZA"_s << QByteArray("[Alias:ZORV_TUGRI]\nDriver=MSSQL\nParam=SERVER NAME=BOLHOST\n")
            << u"MSSQL"_s << u"BOLHOST"_s << u"FIRMABOLIMZA"_s << u"BOLIMZA"_s << u"sqlpw"_s;
    }
    void aliasProbedEntries()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, aliasSection);
        QFETCH(QString, driver);
        QFETCH(QString, server);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        TestSite site;
        site.writeSiteSettings(siteSettings);
        const EngineConfig config(site, aliasSection);
        SelectEdition(key);
        const EditionRecord& r = edition();
        QCOMPARE(r.DbDriver, driver);
        QCOMPARE(r.LocalServerName, server);
        QCOMPARE(r.LocalDatabase, database);
        QCOMPARE(r.LocalUserName, user);
        QCOMPARE(r.LocalPassword, password);
        // The module list and central values do not depend on the alias.
        QCOMPARE(r.ModuleNames.size(), r.ModuleCount);
        QVERIFY(r.ModuleCount >= 8);
        QCOMPARE(r.CentralServerName, u"MERKEZ"_s);
        QCOMPARE(r.CentralPassword, u"cpw"_s);
        QVERIFY(r.CentralUserName.startsWith(u"UZAK"_s));
        QCOMPARE(r.CompanySelectWindowClass, u"TFormFirmaSec"_s);
        QVERIFY(site.dialogs().shown().isEmpty());
        QCOMPARE(site.haltCode(), -1);
    }

    void aliasProbedEntryWithoutItsAliasEndsTheProgram_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("engineConfig");
        QTest::addColumn<QString>("message");
        QTest::newRow("WEMUSOFT, no engine at all")
            << u"WEMUSOFT"_s << QByteArray() << u"ZORV_TIC1 Aliası Tanımlı Değil!"_s;
        QTest::newRow("WEMUSOFTLU, only the other edition's alias")
            << u"WEMUSOFTLU"_s << QByteArray("[Alias:ZORV_TUGRI]\nDriver=MSSQL\nParam=SERVER NAME=H\n")
            << u"ZORV_TIC1 Aliası Tanımlı Değil!"_s;
        QTest::newRow("BOLIMZA, only the other edition's alias")
            << u"BOLIMZA"_s << QByteArray("[Alias:ZORV_TIC1]\nDriver=MSSQL\nParam=SERVER NAME=H\n")
            << u"ZORV_TUGRI Aliası Tanımlı Değil!"_s;
    }
    void aliasProbedEntryWithoutItsAliasEndsTheProgram()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, engineConfig);
        QFETCH(QString, message);
        TestSite site;
        std::optional<EngineConfig> config;
        if (!engineConfig.isEmpty())
            config.emplace(site, engineConfig);
        SelectEdition(key);
        QCOMPARE(site.dialogs().shownTexts(), QStringList{message});
        QCOMPARE(site.dialogs().shown().first().kind, app::DialogKind::Plain);
        QCOMPARE(site.haltCode(), 0);
        QVERIFY(edition().ModuleNames.isEmpty());
        QVERIFY(edition().DbDriver.isEmpty() && edition().WebBaseUrl.isEmpty());
    }

    void perUserEntryClampsTheUserCount_data()
    {
        QTest::addColumn<QStringList>("maxUserCounts");
        QTest::addColumn<int>("userModules");
        QTest::addColumn<int>("modules");
        QTest::newRow("largest of several rows") << QStringList{u"0"_s, u"2"_s, u"1"_s} << 2 << 12;
        QTest::newRow("above 5 becomes 5") << QStringList{u"9"_s} << 5 << 15;
        QTest::newRow("exactly 5") << QStringList{u"5"_s} << 5 << 15;
        QTest::newRow("negative becomes 0") << QStringList{u"-3"_s} << 0 << 10;
        QTest::newRow("an empty table has no maximum") << QStringList() << 0 << 10;
        QTest::newRow("only empty counts") << QStringList{u"NULL"_s} << 0 << 10;
        QTest::newRow("a count beyond 16 bits stays large") << QStringList{u"65538"_s} << 5 << 15;
        QTest::newRow("a field that cannot be read counts 0") << QStringList{u"'viele'"_s} << 0 << 10;
    }
    void perUserEntryClampsTheUserCount()
    {
        QFETCH(QStringList, maxUserCounts);
        QFETCH(int, userModules);
        QFETCH(int, modules);
        TestSite site;
        const EngineConfig config(site, pharmacyAlias);
        createPharmacyCompanies(maxUserCounts);
        SelectEdition(u"HADRUS"_s);
        const EditionRecord& r = edition();
        QCOMPARE(int(r.UserModuleCount), userModules);
        QCOMPARE(r.ModuleCount, modules);
        QCOMPARE(r.ModuleNames.size(), modules);
        QCOMPARE(r.ProductIniFile, u"Hadrus.ini"_s);
        QCOMPARE(r.ModuleNames.last(), u"HOVRA"_s);
        QVERIFY(site.dialogs().shown().isEmpty());
    }

    void perUserEntryWithoutItsDatabaseRaises_data()
    {
        QTest::addColumn<QByteArray>("aliases");
        QTest::newRow("no engine configuration") << QByteArray();
        QTest::newRow("no alias ECZ") << QByteArray("[Alias:ZORV_TIC1]\nDriver=MSSQL\nParam=SERVER NAME=H\n");
        QTest::newRow("no table FIRMALAR") << pharmacyAlias;
    }
    void perUserEntryWithoutItsDatabaseRaises()
    {
        QFETCH(QByteArray, aliases);
        TestSite site;
        std::optional<EngineConfig> config;
        if (!aliases.isEmpty()) {
            config.emplace(site, aliases);
            engine::admin::createServer(u"PHARMA"_s, u"x"_s);
            engine::admin::createDatabase(u"PHARMA"_s, u"ECZ"_s);
        }
        try {
            SelectEdition(u"HADRUS"_s);
            QFAIL("the query on the missing database did not raise");
        } catch (const engine::EngineError& e) {
            QVERIFY(!QString::fromStdString(e.what()).isEmpty());
        }
        QCOMPARE(edition().LocalDatabase, u"ECZ"_s);
        QCOMPARE(edition().ModuleCount, 0);
        QVERIFY(site.dialogs().shown().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEdition)
#include "tst_edition.moc"
