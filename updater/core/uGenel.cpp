#include "uGenel.h"

#include "EditionCatalogue.h"
#include "app/SiteSettings.h"
#include "platform/process.h"
#include "platform/programfolder.h"

using namespace Qt::StringLiterals;

EditionRecord& edition()
{
    static EditionRecord record;
    return record;
}

namespace {

void sizeModuleArrays(EditionRecord& r, int count)
{
    r.ModuleCount = count;
    r.ModuleNames = QStringList(count);
    r.ModuleTitles = QStringList(count);
    r.ModuleWindowClasses = QStringList(count);
    r.WebVersions = QStringList(count);
    r.LocalVersions = QStringList(count);
    r.WebVersionDates = QList<QDateTime>(count);
    r.ModuleSelected = QList<bool>(count, false);
}

void writeModules(EditionRecord& r, const QList<catalogue::Module>& modules)
{
    for (int i = 0; i < r.ModuleCount && i < modules.size(); ++i) {
        r.ModuleNames[i] = modules[i].name;
        r.ModuleTitles[i] = modules[i].title;
        // The updater itself (module 0) never has a window class to close.
        if (i > 0)
            r.ModuleWindowClasses[i] = modules[i].windowClass;
    }
}

// The update server's root address is a site setting; a trailing "/" is dropped so paths join cleanly.
QString updateServerRoot()
{
    QString root = app::siteSettings().value(siteKeys::updateServerRoot());
    while (root.endsWith(u'/'))
        root.chop(1);
    return root;
}

void writeDialogClassesAndAddresses(EditionRecord& r, const catalogue::Entry& e)
{
    r.CompanySelectWindowClass = u"TFormFirmaSec"_s;
    r.PasswordDialogWindowClass = u"TPasswordDlg"_s;
    r.WebBaseUrl = updateServerRoot() + e.webPath;
    r.VersionDetailUrl = r.WebBaseUrl + u"versiondetay_check.asp?"_s;
}

void fillFixed(EditionRecord& r, const catalogue::Entry& e, bool interBase)
{
    const app::SiteSettings& site = app::siteSettings();
    sizeModuleArrays(r, int(e.modules.size()));
    r.ProductIniFile = e.iniFile;
    r.DbDriver = interBase ? u"INTERBASE"_s : u"MSSQL"_s;
    writeModules(r, e.modules);
    r.LocalDatabase = e.localDatabase;
    r.LocalUserName = interBase ? QString() : e.localUserName;
    const QString password = site.value(interBase ? siteKeys::interBasePassword() : siteKeys::sqlLoginPassword());
    r.LocalPassword = password;
    r.CentralServerName = site.value(siteKeys::centralServerName());
    r.CentralDatabase = e.centralDatabase;
    r.CentralUserName = e.centralUserName;
    r.CentralPassword = interBase ? password : site.value(siteKeys::centralPassword());
    writeDialogClassesAndAddresses(r, e);
}

} // namespace

void SelectEdition(const QString& Key)
{
    EditionRecord& r = edition();
    r.EditionKey = Key;
    for (const catalogue::Entry& e : catalogue::entries()) {
        if (e.key != Key) // exact, case-sensitive, untrimmed
            continue;
        switch (e.kind) {
        case catalogue::EntryKind::FixedSqlServer: fillFixed(r, e, false); break;
        case catalogue::EntryKind::FixedInterBase: fillFixed(r, e, true); break;
        case catalogue::EntryKind::AliasProbed:
        case catalogue::EntryKind::PerUser:
        case catalogue::EntryKind::Empty: break;
        }
        return;
    }
}

int RunAndWait(const QString& CommandLine, int16_t ShowState)
{
    return platform::runAndWait(CommandLine.toStdString(), ShowState, platform::programFolder());
}
