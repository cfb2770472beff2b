#include "uGenel.h"

#include "EditionCatalogue.h"
#include "Texts.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/SiteSettings.h"
#include "engine/query.h"
#include "engine/session.h"
#include <algorithm>
#include <cstdint>
#include <exception>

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

// The head office's host is a site setting; its database and login come from the entry.
void writeCentral(EditionRecord& r, const catalogue::Entry& e, const QString& password)
{
    r.CentralServerName = app::siteSettings().value(siteKeys::centralServerName());
    r.CentralDatabase = e.central.database;
    r.CentralUserName = e.central.userName;
    r.CentralPassword = password;
}

void fillFixed(EditionRecord& r, const catalogue::Entry& e, bool interBase)
{
    const app::SiteSettings& site = app::siteSettings();
    sizeModuleArrays(r, int(e.modules.size()));
    r.ProductIniFile = e.iniFile;
    r.DbDriver = interBase ? u"INTERBASE"_s : u"MSSQL"_s;
    writeModules(r, e.modules);
    r.LocalDatabase = e.local.database;
    r.LocalUserName = interBase ? QString() : e.local.userName;
    const QString password =
        site.value(interBase ? siteKeys::interBasePassword() : siteKeys::sqlLoginPassword());
    r.LocalPassword = password;
    writeCentral(r, e, interBase ? password : site.value(siteKeys::centralPassword()));
    writeDialogClassesAndAddresses(r, e);
}

bool aliasDefined(const QString& alias)
{
    try {
        return engine::Session::aliasExists(alias);
    } catch (const std::exception&) {
        return false; // no engine installed: then no alias is defined either
    }
}

void fillAliasProbed(EditionRecord& r, const catalogue::Entry& e)
{
    const app::SiteSettings& site = app::siteSettings();
    r.ModuleCount = int(e.modules.size());
    r.ProductIniFile = e.iniFile;
    if (!aliasDefined(e.probedAlias)) {
        app::plainMessage(e.probedAlias + texts::aliasNotDefined());
        app::application().halt(0);
        return;
    }
    const QString driver = engine::Session::aliasDriverName(e.probedAlias);
    if (driver == u"MSSQL"_s) {
        r.DbDriver = u"MSSQL"_s;
        const QStringList params = engine::Session::aliasParams(e.probedAlias);
        // The second line is "SERVER NAME=" + host; a shorter list leaves the host empty.
        if (params.size() >= 2)
            r.LocalServerName = params[1].mid(12, 255);
    } else if (driver == u"INTRBASE"_s) {
        r.DbDriver = u"INTERBASE"_s;
    }
    sizeModuleArrays(r, int(e.modules.size()));
    writeModules(r, e.modules);
    if (r.DbDriver == u"MSSQL"_s) {
        r.LocalDatabase = e.local.database;
        r.LocalUserName = e.local.userName;
        r.LocalPassword = site.value(siteKeys::sqlLoginPassword());
    } else if (r.DbDriver == u"INTERBASE"_s) {
        r.LocalDatabase = e.probedAlias;
        r.LocalUserName = u"SYSDBA"_s;
        r.LocalPassword = site.value(siteKeys::interBasePassword());
    }
    writeCentral(r, e, site.value(siteKeys::centralPassword()));
    writeDialogClassesAndAddresses(r, e);
}

void fillPerUser(EditionRecord& r, const catalogue::Entry& e)
{
    r.LocalDatabase = e.local.database; // first: the user count is read from this database
    r.UserModuleCount = int16_t(std::clamp<int>(GetMaxUserCount(), 0, 5));
    const QList<catalogue::Module> modules =
        e.perUserModules ? e.perUserModules(r.UserModuleCount) : QList<catalogue::Module>();
    r.ProductIniFile = e.iniFile;
    r.DbDriver = u"PARADOX"_s;
    sizeModuleArrays(r, r.UserModuleCount + 10);
    writeModules(r, modules);
    writeDialogClassesAndAddresses(r, e);
}

} // namespace

int16_t GetMaxUserCount()
{
    engine::Query query;
    query.setDatabaseName(edition().LocalDatabase);
    query.sql() << u"Select Max(MAXKULSAY) as MAXKUL from FIRMALAR"_s;
    query.open();
    int16_t result = 0;
    try {
        if (!query.eof())
            // Saturated rather than cut to 16 bits, so a huge count stays huge (and is clamped to 5 later)
            // instead of wrapping round to a small or negative number.
            result = int16_t(std::clamp<qint64>(query.field(u"MAXKUL"_s).asInteger(), INT16_MIN, INT16_MAX));
    } catch (const std::exception&) {
        result = 0; // a field that cannot be read counts as no users beyond the first
    }
    query.close();
    return result;
}

void SelectEdition(const QString& Key)
{
    EditionRecord& r = edition();
    r.EditionKey = Key;
    for (const catalogue::Entry& e : catalogue::entries()) {
        if (e.key != Key) // exact, case-sensitive, untrimmed
            continue;
        switch (e.kind) {
        case catalogue::EntryKind::FixedSqlServer:
            fillFixed(r, e, false);
            break;
        case catalogue::EntryKind::FixedInterBase:
            fillFixed(r, e, true);
            break;
        case catalogue::EntryKind::AliasProbed:
            fillAliasProbed(r, e);
            break;
        case catalogue::EntryKind::PerUser:
            fillPerUser(r, e);
            break;
        case catalogue::EntryKind::Empty:
            break;
        }
        return;
    }
}
