#include "engine/embedded/tsql/systemviews.h"

#include "engine/embedded/embeddedserver.h"
#include "engine/names.h"

#include <vector>

using namespace Qt::StringLiterals;

namespace engine::tsql {

namespace {

const std::vector<SystemView>& systemViews()
{
    static const std::vector<SystemView> views = [] {
        std::vector<SystemView> list;
        list.push_back(
            {"sysdatabases",
             true,
             {u"name"_s, u"dbid"_s, u"sid"_s, u"mode"_s, u"status"_s, u"status2"_s, u"crdate"_s,
              u"reserved"_s, u"category"_s, u"cmptlevel"_s, u"filename"_s, u"version"_s},
             u"SELECT name COLLATE NOCASE AS name, dbid, NULL AS sid, 0 AS mode, 0 AS status, 0 AS status2,"
             " crdate, NULL AS reserved, 0 AS category, 80 AS cmptlevel, filename, 539 AS version FROM"
             " (SELECT 'master' AS name, 1 AS dbid, NULL AS crdate, 'master.db' AS filename UNION ALL"
             " SELECT name, rowid + 4, crdate, file FROM {schema}.velka_databases)"_s});
        list.push_back(
            {"syslogins",
             true,
             {u"name"_s,       u"loginname"_s,    u"dbname"_s,    u"language"_s,      u"createdate"_s,
              u"updatedate"_s, u"password"_s,     u"sysadmin"_s,  u"securityadmin"_s, u"serveradmin"_s,
              u"setupadmin"_s, u"processadmin"_s, u"diskadmin"_s, u"dbcreator"_s,     u"bulkadmin"_s,
              u"isntname"_s,   u"isntgroup"_s,    u"isntuser"_s,  u"hasaccess"_s,     u"denylogin"_s},
             u"SELECT name, name COLLATE NOCASE AS loginname, dbname, language, createdate,"
             " createdate AS updatedate, NULL AS password, (roles & 1) <> 0 AS sysadmin,"
             " (roles & 2) <> 0 AS securityadmin, (roles & 4) <> 0 AS serveradmin,"
             " (roles & 8) <> 0 AS setupadmin, (roles & 16) <> 0 AS processadmin,"
             " (roles & 32) <> 0 AS diskadmin, (roles & 64) <> 0 AS dbcreator,"
             " (roles & 128) <> 0 AS bulkadmin, 0 AS isntname, 0 AS isntgroup, 0 AS isntuser,"
             " 1 AS hasaccess, 0 AS denylogin FROM {schema}.velka_logins"_s});
        QStringList languages;
        for (const embedded::LanguageInfo& language : embedded::serverLanguages())
            languages.append(u"(%1, '%2', '%3')"_s.arg(language.langid)
                                 .arg(QString::fromUtf8(language.name), QString::fromUtf8(language.alias)));
        list.push_back(
            {"syslanguages",
             true,
             {u"langid"_s, u"name"_s, u"alias"_s},
             u"SELECT column1 AS langid, column2 COLLATE NOCASE AS name, column3 COLLATE NOCASE AS alias"
             " FROM (VALUES %1)"_s.arg(languages.join(u", "_s))});
        list.push_back(
            {"sysobjects",
             false,
             {u"name"_s,
              u"id"_s,
              u"xtype"_s,
              u"uid"_s,
              u"info"_s,
              u"status"_s,
              u"base_schema_ver"_s,
              u"replinfo"_s,
              u"parent_obj"_s,
              u"crdate"_s,
              u"ftcatid"_s,
              u"schema_ver"_s,
              u"stats_schema_ver"_s,
              u"type"_s,
              u"userstat"_s,
              u"sysstat"_s,
              u"indexdel"_s,
              u"refdate"_s,
              u"version"_s,
              u"deltrig"_s,
              u"instrig"_s,
              u"updtrig"_s,
              u"seltrig"_s,
              u"category"_s,
              u"cache"_s},
             u"SELECT name, id, xtype, 1 AS uid, 0 AS info, 0 AS status, 0 AS base_schema_ver,"
             " 0 AS replinfo, parent_obj, crdate, 0 AS ftcatid, 0 AS schema_ver, 0 AS stats_schema_ver,"
             " xtype AS type, 0 AS userstat, 0 AS sysstat, 0 AS indexdel, crdate AS refdate, 0 AS version,"
             " 0 AS deltrig, 0 AS instrig, 0 AS updtrig, 0 AS seltrig, 0 AS category, 0 AS cache"
             " FROM {schema}.velka_objects"_s});
        return list;
    }();
    return views;
}

} // namespace

const SystemView* systemView(const QString& name)
{
    for (const SystemView& view : systemViews()) {
        if (sameName(name, QLatin1StringView(view.name)))
            return &view;
    }
    return nullptr;
}

} // namespace engine::tsql
