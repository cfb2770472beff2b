#include "EditionCatalogue.h"

#include <algorithm>
#include <initializer_list>
#include <optional>

using namespace Qt::StringLiterals;

namespace catalogue {

namespace {

const QString updaterTitle = u"Aktif Güncelleme Modülü"_s;
const QString databaseUpdateTitle = u"Veritabanı Güncelleme Modülü"_s;

// Modules 0 (the updater, never a window to close) and 1 (the database update) head every list.
QList<Module> moduleList(const QString& updater, const QString& databaseUpdate,
                         const QString& databaseUpdateClass, std::initializer_list<Module> business)
{
    QList<Module> modules{{updater, updaterTitle, QString()},
                          {databaseUpdate, databaseUpdateTitle, databaseUpdateClass}};
    modules.append(QList<Module>(business));
    return modules;
}

// What one entry changes in its family's module list; a column left out keeps the family's value.
struct Change
{
    int index = 0;
    std::optional<QString> name = std::nullopt;
    std::optional<QString> title = std::nullopt;
    std::optional<QString> windowClass = std::nullopt;
};

QList<Module> changed(QList<Module> modules, std::initializer_list<Change> changes)
{
    for (const Change& c : changes) {
        Module& m = modules[c.index];
        m.name = c.name.value_or(m.name);
        m.title = c.title.value_or(m.title);
        m.windowClass = c.windowClass.value_or(m.windowClass);
    }
    return modules;
}

// The light lists leave modules out and keep the others in order.
QList<Module> without(QList<Module> modules, std::initializer_list<QString> names)
{
    modules.removeIf(
        [&](const Module& m) { return std::find(names.begin(), names.end(), m.name) != names.end(); });
    return modules;
}

// brand is the brand word in upper case, code its two-letter code.
QList<Module> dealerModules(const QString& brand, const QString& code)
{
    return moduleList(u"GUNCEL"_s + brand, brand + u"MIRDUSE"_s, u"TfPelvuMirduse"_s,
                      {
                          {u"MORDELAN"_s, u"Karvexa Satış Modülü"_s, u"TFormBayi"_s},
                          {u"TULPEMIR"_s, u"Karvexa Servis Modülü"_s, u"TAnaForm"_s},
                          {u"FUNDEL"_s, u"Bakım Destek Modülü"_s, u"TBakimForm"_s},
                          {u"NUBDA"_s, u"Liste Raporlar Modülü"_s, u"TFormListe"_s},
                          {u"BOSTRAK"_s, u"Çevirmeli Bağlantı Modülü"_s, u"TfrmTest"_s},
                          {u"MUHAJEV"_s, u"Genel Muhasebe Modülü"_s, u"TFormAna"_s},
                          {u"PAKTU"_s, u"Kullanıcı Hakları Modülü"_s, u"TFormKullaniciHak"_s},
                          {u"RIMSEL"_s, u"PDKS Modülü"_s, u"TFormPDKSCihazOkuYaz"_s},
                          {u"FIRMJEV"_s + code, u"Firma Kurma Modülü"_s, u"TFormBakimFirm"_s},
                          {u"DEVIR"_s + brand, u"Devir İşlemleri Modülü"_s, u"TFormDonemDevir"_s},
                      });
}

// The pharmacy edition: one module per user number 0 to userModuleCount.
QList<Module> hadrusModules(int userModuleCount)
{
    QList<Module> modules = moduleList(u"GUNCELHADRUS"_s, u"HADRUSMIRDUSE"_s, u"TForm1"_s,
                                       {{u"HADRUS0"_s, u"Hadrus Ana Kullanıcı"_s, u"TILKForm"_s}});
    for (int n = 1; n <= userModuleCount; ++n)
        modules.append({u"HADRUS%1"_s.arg(n), u"Hadrus %1. Kullanıcı"_s.arg(n), u"TILKForm"_s});
    modules.append({
        {u"NUBDA"_s, u"Liste Raporlar Modülü"_s, u"TFormList"_s},
        {u"SULPA"_s, u"Bakım Destek Modülü"_s, u"TBakimForm"_s},
        {u"DULPEN"_s, u"Kurum Faturaları Modülü"_s, u"TF_Dulpen"_s},
        {u"GODRAVE"_s, u"Online Fatura Modülü"_s, u"Tf_Ana"_s},
        {u"SUNDRAPELIK"_s, u"Otomatik Fiyat Aktarım Modülü"_s, u"Tf_Ana"_s},
        {u"WORPAN"_s, u"Bağkur Modülü"_s, u"Tf_Ana"_s},
        {u"HOVRA"_s, u"Genel Modüller"_s, u"TFGenelYok"_s},
    });
    return modules;
}

QList<Module> headOfficeModules(const QString& updater)
{
    return changed(dealerModules(QString(), QString()), {{.index = 0, .name = updater},
                                                         {.index = 1, .name = u"MIRDUSE"_s},
                                                         {.index = 4, .name = u"SULPA"_s},
                                                         {.index = 10, .name = u"HOLDIMPA"_s},
                                                         {.index = 11, .name = u"MUNTA"_s}});
}

// Variant a of the central-site list; maintenance is the name of module 3.
QList<Module> centralSiteModules(const QString& key, const QString& maintenance)
{
    return moduleList(u"GUNCEL"_s + key, u"MIRDUSE"_s, u"TFormGun"_s,
                      {
                          {u"KARVEXA"_s, u"Karvexa Merkez Modülü"_s, u"TAnaForm"_s},
                          {maintenance, u"Bakım Destek Modülü"_s, u"TBakimForm"_s},
                          {u"NUBDA"_s, u"Liste Raporlar Modülü"_s, u"TFormListe"_s},
                          {u"PAKTU"_s, u"Kullanıcı Hakları Modülü"_s, u"TFormKullaniciHak"_s},
                          {u"FUMSO"_s, u"Diğer Modüller"_s, u"TDiger"_s},
                      });
}

QList<Module> centralSiteModulesB(const QString& key)
{
    return changed(
        centralSiteModules(key, u"FUNDEL"_s),
        {{.index = 1, .name = key + u"MIRDUSE"_s},
         {.index = 5, .name = u"MUHAJEVM"_s, .title = u"Muhasebe Modülü"_s, .windowClass = u"TFormAna"_s}});
}

QList<Module> quorlanModules()
{
    return moduleList(u"GUNCELQUORLAN"_s, u"QUORLANMIRDUSE"_s, u"TForm1"_s,
                      {
                          {u"VURORUR"_s, u"Quorlan Modülü"_s, u"TAnaForm"_s},
                          {u"GASNIVOL"_s, u"Üretim Modülü"_s, u"TAnaForm"_s},
                          {u"FUNDEL"_s, u"Bakım Destek Modülü"_s, u"TBakimForm"_s},
                          {u"NUBDA"_s, u"Liste Raporlar Modülü"_s, u"TFormListe"_s},
                          {u"PALUNE"_s, u"Üretim Liste Raporlar Modülü"_s, u"TFormListe"_s},
                          {u"MUHAROQ"_s, u"Genel Muhasebe Modülü"_s, u"TFormAna"_s},
                          {u"FIRMQUORLAN"_s, u"Firma Kurma Modülü"_s, u"TFormBakimFirm"_s},
                          {u"DEVIRQUORLAN"_s, u"Devir İşlemleri Modülü"_s, u"TFormDonemDevir"_s},
                          {u"RIMSEL"_s, u"PDKS Modülü"_s, u"TFormPDKSCihazOkuYaz"_s},
                      });
}

QList<Module> doVadeModules()
{
    return moduleList(u"GUNCELQV"_s, u"QVMIRDUSE"_s, u"TForm1"_s,
                      {
                          {u"DOVADE"_s, u"DOVade Modülü"_s, u"TAnaForm"_s},
                          {u"FUNDEL"_s, u"Bakım Destek Modülü"_s, u"TBakimForm"_s},
                          {u"NUBDA"_s, u"Liste Raporlar Modülü"_s, u"TFormListe"_s},
                          {u"MUHAQV"_s, u"Genel Muhasebe Modülü"_s, u"TFormAna"_s},
                          {u"NUVERKAS"_s, u"İstatistikler Modülü"_s, u"TFormIstatistik"_s},
                          {u"TOKLEV"_s, u"Barkod Etiket Modülü"_s, u"TBEtiketForm"_s},
                          {u"DASKOPREL"_s, u"Firma Kurma Modülü"_s, u"TFormBakimFirm"_s},
                          {u"DEVIRQV"_s, u"Devir İşlemleri Modülü"_s, u"TFormDonemDevir"_s},
                          {u"SAMFIR"_s, u"Web Entegrasyon Modülü"_s, u"Tf_Ana"_s},
                      });
}

QList<Module> wemuSoftModules()
{
    return moduleList(u"GUNCELWEMU"_s, u"MIRDUSE"_s, u"TForm1"_s,
                      {
                          {u"WEMUSOFT"_s, u"WemuSoft Modülü"_s, u"TAnaForm"_s},
                          {u"SULPA"_s, u"Bakım Destek Modülü"_s, u"TBakimForm"_s},
                          {u"NUBDA"_s, u"Liste Raporlar Modülü"_s, u"TFormListe"_s},
                          {u"MUHAWEMU"_s, u"Genel Muhasebe Modülü"_s, u"TFormAna"_s},
                          {u"TOKLEV"_s, u"Barkod Etiket Modülü"_s, u"TBEtiketForm"_s},
                          {u"HOLDIMPA"_s, u"Firma Kurma Modülü"_s, u"TFormBakimFirm"_s},
                          {u"YOX"_s, u"Program Kurma Modülü"_s, u"TFKur"_s},
                          {u"MUNTA"_s, u"Devir İşlemleri Modülü"_s, u"TFormDonemDevir"_s},
                      });
}

QList<Module> pimuGondraModules()
{
    return moduleList(u"GUNCELJW"_s, u"JWMIRDUSE"_s, u"TForm1"_s,
                      {
                          {u"PINDROKA"_s, u"Özel Servis Modülü"_s, u"TAnaForm"_s},
                          {u"DASKOPREL"_s, u"Firma İşlem Modülü"_s, u"TBakimForm"_s},
                          {u"BOSTRAK"_s, u"Çevirmeli Ağ Modülü"_s, u"TFormListe"_s},
                          {u"DEVIRJW"_s, u"Devir İşlemleri Modülü"_s, u"TFormAna"_s},
                      });
}

QList<Module> hulfoModules()
{
    return moduleList(u"GUNCELHULFO"_s, u"HULFOMIRDUSE"_s, u"TFormGunHulfo"_s,
                      {
                          {u"RADIRIRU"_s, u"Hulfo Modülü"_s, u"TAnaForm"_s},
                          {u"FUNDEL"_s, u"Bakım Destek Modülü"_s, u"TBakimForm"_s},
                          {u"NUBDA"_s, u"Liste Raporlar Modülü"_s, u"TFormListe"_s},
                          {u"MUHAKQ"_s, u"Genel Muhasebe Modülü"_s, u"TFormAna"_s},
                          {u"TOKLEV"_s, u"Barkod Etiket Modülü"_s, u"TBEtiketForm"_s},
                          {u"FIRMRUXO"_s, u"Firma Kurma İşlemi Modülü"_s, u"TFormBakimFirm"_s},
                          {u"DEVIRKQ"_s, u"Devir Modülü"_s, u"TFormDonemDevir"_s},
                      });
}

// Its names keep their mixed case, and modules 5 to 7 have no window to close.
QList<Module> boLimzaModules()
{
    return moduleList(
        u"GuncelBoLimza"_s, u"BolimzaMIRDUSE"_s, u"TForm1"_s,
        {
            {u"BoLimzaSoft"_s, u"BoLimza Modülü"_s, u"TAnaForm"_s},
            {u"TOKLEV"_s, u"Barkod Etiket Modülü"_s, u"TFormAna"_s},
            {u"TENGOLVAR"_s, u"Sağlık Bakanlıgı Ve Özel Kurum Reçete Modülü"_s, u"TBEtiketForm"_s},
            {u"GODRAVE"_s, u"Depolardan Alış Faturalarını Sisteme Alma Modülü"_s, QString()},
            {u"TURPESK"_s, u"SGK Eski Sistem Reçete Alma modülü"_s, QString()},
            {u"GROMEL"_s, u"SGK Yeni Sistem Reçete alma modulü"_s, QString()},
        });
}

Entry sqlServer(const QString& key, const QString& iniFile, const QList<Module>& modules, const Login& local,
                const Login& central, const QString& webPath)
{
    return {key, EntryKind::FixedSqlServer, iniFile, modules, local, central, webPath, QString()};
}

// The local database is an engine alias of an InterBase database, without a login of its own.
Entry interBase(const QString& key, const QString& iniFile, const QList<Module>& modules,
                const QString& alias, const Login& central, const QString& webPath)
{
    return {key,      EntryKind::FixedInterBase, iniFile, modules, {alias, QString()}, central, webPath,
            QString()};
}

// sqlServerLocal applies when the alias turns out to be an SQL Server one.
Entry aliasProbed(const QString& key, const QString& alias, const QString& iniFile,
                  const QList<Module>& modules, const Login& sqlServerLocal, const Login& central,
                  const QString& webPath)
{
    return {key, EntryKind::AliasProbed, iniFile, modules, sqlServerLocal, central, webPath, alias};
}

Entry perUser(const QString& key, const QString& iniFile, const QString& alias,
              QList<Module> (*modules)(int userModuleCount), const QString& webPath)
{
    Entry e{key, EntryKind::PerUser, iniFile, {}, {alias, QString()}, {}, webPath, QString()};
    e.perUserModules = modules;
    return e;
}

Entry empty(const QString& key)
{
    return {key, EntryKind::Empty, {}, {}, {}, {}, {}, {}};
}

QList<Entry> buildEntries()
{
    const QString karvexaIni = u"Karvexa.ini"_s;
    const QString karvexa = u"KARVEXA"_s;
    const QString uzakKarvexa = u"UZAKKARVEXA"_s;
    const Login headOffice{u"FIRMAMERKEZ"_s, uzakKarvexa};
    const Login wemuLocal{u"FIRMAWEMU"_s, u"WEMU"_s};
    const Login wemuCentral{u"FIRMAWEMU"_s, u"UZAKWEMU"_s};
    const Login doVadeLocal{u"FIRMAQV"_s, u"DOVADE"_s};
    const Login doVadeCentral{u"FIRMAQV"_s, u"UZAKQV"_s};
    const Login hulfoCentral{u"FIRMAKQ"_s, u"UZAKKQ"_s};
    const QString hulfoIni = u"Hulfo.ini"_s;
    const QString hulfoAlias = u"ZORV_RUXO1"_s;
    const QString wemuIni = u"WemuSoft.ini"_s;
    const QString wemuAlias = u"ZORV_TIC1"_s;
    const QList<Module> hulfoLight = without(hulfoModules(), {u"MUHAKQ"_s});
    const QList<Module> wemuLight = without(wemuSoftModules(), {u"MUHAWEMU"_s});

    // A dealer edition's local and central database is its company database.
    const auto dealer = [&](const QString& key, const QList<Module>& modules, const QString& path) {
        const QString company = u"FIRMA"_s + key;
        return sqlServer(key, karvexaIni, modules, {company, karvexa}, {company, uzakKarvexa}, path);
    };

    return {
        dealer(u"HAZU"_s,
               changed(dealerModules(u"HAZU"_s, u"XD"_s), {{.index = 1, .windowClass = u"TfHazuMirduse"_s}}),
               u"/Karvexa/Hazu/Bayi/"_s),
        dealer(u"PELVU"_s, dealerModules(u"PELVU"_s, u"QG"_s), u"/Karvexa/Pelvu/Bayi/"_s),
        dealer(u"FELSORU"_s, dealerModules(u"FELSORU"_s, u"FX"_s), u"/Karvexa/Felsoru/Bayi/"_s),
        dealer(u"TUVREL"_s, dealerModules(u"TUVREL"_s, u"TQ"_s), u"/Karvexa/Tuvrel/Bayi/"_s),
        dealer(u"VELKA"_s, dealerModules(u"VELKA"_s, u"VJ"_s), u"/Karvexa/Velka/Bayi/"_s),
        dealer(u"NADRUPE"_s,
               changed(dealerModules(u"NADRUPE"_s, u"NQ"_s),
                       {{.index = 2, .title = u"KarVexa Satış Modülü"_s},
                        {.index = 3, .title = u"KarVexa Servis Modülü"_s}}),
               u"/Karvexa/Nadrupe/Bayi/"_s),
        dealer(u"GOLVANU"_s, dealerModules(u"GOLVANU"_s, u"WX"_s), u"/Karvexa/Golvanu/Bayi/"_s),
        sqlServer(u"UXA"_s, karvexaIni,
                  changed(dealerModules(QString(), QString()), {{.index = 0, .name = u"GUNCELJEV"_s},
                                                                {.index = 1, .name = u"MIRDUSEJEV"_s},
                                                                {.index = 10, .name = u"FIRMJEV"_s},
                                                                {.index = 11, .name = u"DEVIRJEV"_s}}),
                  {u"FIRMAJEV"_s, karvexa}, headOffice, u"/Karvexa/UXA/Bayi/"_s),
        sqlServer(u"TUVRELMERKEZ"_s, karvexaIni, headOfficeModules(u"GUNCELJEVM"_s), {u"FIRMALAR"_s, karvexa},
                  headOffice, u"/Karvexa/Tuvrel/Merkez/"_s),
        sqlServer(u"HEMURT"_s, karvexaIni, headOfficeModules(u"GUNCELJEVK"_s), {u"FIRMALAR"_s, karvexa},
                  headOffice, u"/Karvexa/Hemurt/Merkez/"_s),
        sqlServer(u"QUORLAN"_s, u"Quorlan.ini"_s, quorlanModules(), {u"FIRMAQUORLAN"_s, u"QUORLAN"_s},
                  {u"FIRMAQUORLAN"_s, u"UZAKQUORLAN"_s}, u"/QuorlanSoft/"_s),
        sqlServer(u"DOVADE"_s, u"DOVade.ini"_s, doVadeModules(), doVadeLocal, doVadeCentral, u"/DoVade/"_s),
        aliasProbed(u"WEMUSOFT"_s, wemuAlias, wemuIni, wemuSoftModules(), wemuLocal, wemuCentral,
                    u"/WemuSoft/"_s),
        interBase(u"PIMUGONDRA"_s, u"Servis.ini"_s, pimuGondraModules(), u"ZORV_WJ"_s,
                  {u"FIRMAJW"_s, u"UZAKJW"_s}, u"/Karvexa/PimuGondra/"_s),
        interBase(u"HULFO"_s, hulfoIni, hulfoModules(), hulfoAlias, hulfoCentral, u"/Karvexa/Hulfo/"_s),
        interBase(u"DORNIXPRO"_s, hulfoIni, hulfoModules(), hulfoAlias, hulfoCentral,
                  u"/Karvexa/HulfoDornixPro/"_s),
        sqlServer(u"MOLVEK"_s, karvexaIni,
                  changed(dealerModules(u"MOLVEK"_s, u"JZ"_s),
                          {{.index = 1, .windowClass = u"TfMirduse"_s}, {.index = 7, .name = u"MUHKUJ"_s}}),
                  {u"JEVFIRM"_s, karvexa}, {u"JEVFIRM"_s, karvexa}, u"/Karvexa/Molvek/Bayi/"_s),
        perUser(u"HADRUS"_s, u"Hadrus.ini"_s, u"ECZ"_s, hadrusModules, u"/HadrusSoft/"_s),
        sqlServer(u"DOVADELIGHT"_s, u"DOVade.ini"_s, without(doVadeModules(), {u"MUHAQV"_s, u"SAMFIR"_s}),
                  doVadeLocal, doVadeCentral, u"/DoVadeLight/"_s),
        aliasProbed(u"WEMUSOFTLIGHT"_s, wemuAlias, wemuIni, wemuLight, wemuLocal, wemuCentral,
                    u"/WemuSoftLight/"_s),
        aliasProbed(u"WEMUSOFTLU"_s, wemuAlias, wemuIni, wemuLight, wemuLocal, wemuCentral,
                    u"/WemuSoftLightUpdate/"_s),
        interBase(u"HULFOLIGHT"_s, hulfoIni, hulfoLight, hulfoAlias, hulfoCentral, u"/Karvexa/HulfoLight/"_s),
        interBase(u"DORNIXLIGHT"_s, hulfoIni, hulfoLight, hulfoAlias, hulfoCentral,
                  u"/Karvexa/HulfoDornixLight/"_s),
        empty(u"GURMEL"_s),
        sqlServer(u"VELKAM"_s, karvexaIni, centralSiteModules(u"VELKAM"_s, u"SULPA"_s),
                  {u"VELKAM"_s, u"karvexazz"_s}, headOffice, u"/Karvexa/Velka/Merkez/"_s),
        sqlServer(u"DRALIXM"_s, karvexaIni, centralSiteModules(u"DRALIXM"_s, u"FUNDEL"_s),
                  {u"FIRMADRALIX"_s, u"karvexazz"_s}, headOffice, u"/Karvexa/Nadrupe/Merkez/"_s),
        sqlServer(u"QUELVORIM"_s, karvexaIni, centralSiteModulesB(u"QUELVORIM"_s),
                  {u"FIRMAQUELVORIM"_s, karvexa}, headOffice, u"/Karvexa/Quelvori/Merkez/"_s),
        sqlServer(u"YUVM"_s, karvexaIni, centralSiteModulesB(u"YUVM"_s), {u"FIRMAJEVMERP"_s, karvexa},
                  headOffice, u"/Karvexa/Yuv/Merkez/"_s),
        sqlServer(u"KRUBE"_s, karvexaIni,
                  changed(dealerModules(u"KRUBE"_s, QString()), {{.index = 10, .name = u"FIRMKRUBE"_s}}),
                  {u"FIRMAKRUBE"_s, karvexa}, headOffice, u"/Karvexa/Krube/Bayi/"_s),
        aliasProbed(u"BOLIMZA"_s, u"ZORV_TUGRI"_s, u"BoLimza.ini"_s, boLimzaModules(),
                    {u"FIRMABOLIMZA"_s, u"BOLIMZA"_s}, {u"FIRMABOLIMZA"_s, u"UZAKBOLIMZA"_s},
                    u"/bolimzasoft/"_s),
    };
}

} // namespace

const QList<Entry>& entries()
{
    static const QList<Entry> all = buildEntries();
    return all;
}

} // namespace catalogue
