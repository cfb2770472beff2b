/*
 * Lists what a company site still lacks by querying the server catalogue over the given
 * connection. Each expected table is tested against the edition database's sysobjects. The product
 * login is then read from master..syslogins and compared with the expected language and eight
 * roles. Each entry is a table name, the login name alone when the login is absent, or the login
 * name followed by the language or a role. An empty list means nothing was found missing.
 */
#include "SiteCompleteness.h"

#include "CompanyStatements.h"
#include "genel.h"

#include "engine/database.h"
#include "engine/query.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QStringList scriptTables()
{
    // Capture 1 is the name inside the brackets after [dbo]., so "CREATE TABLE [dbo].[X] (" yields
    // X. Statements that name their table any other way are not listed.
    static const QRegularExpression createTable(uR"(CREATE\s+TABLE\s+\[dbo\]\.\[([^\]]+)\])"_s,
                                                QRegularExpression::CaseInsensitiveOption);
    QStringList tables;
    for (const QString& line : companyStatements::QTovra()) {
        const QRegularExpressionMatch match = createTable.match(line);
        if (match.hasMatch())
            tables.append(match.captured(1));
    }
    return tables;
}

bool objectExists(engine::Database& connection, const QString& database, const QString& name)
{
    engine::Query query;
    query.setDatabase(&connection);
    // The database name is edition data; the object's name is bound.
    query.setSql({u"SELECT count(*) as VAR FROM "_s + database + u"..sysobjects WHERE name=:Ad"_s});
    query.setParam(u"Ad"_s, name);
    query.open();
    return query.field(u"VAR"_s).asInteger() > 0;
}

// The language the creation gives the login: Turkish, the server's language 22, else the default.
QString expectedLanguage(engine::Database& connection)
{
    engine::Query query;
    query.setDatabase(&connection);
    query.setSql({u"SELECT name FROM master..syslanguages WHERE langid=22"_s});
    query.open();
    return query.eof() ? u"us_english"_s : query.field(u"name"_s).asString();
}

} // namespace

QStringList missingSiteParts(engine::Database& connection)
{
    const EditionRecord& site = edition();
    QStringList missing;
    QStringList tables{u"FIRMALAR"_s};
    // Module names are read from index 1 to ModuleCount, so index 0 is never tested.
    for (int32_t j = 1; j <= site.ModuleCount; ++j)
        tables.append(site.ModuleNames.at(std::size_t(j)));
    if (site.EditionIndex == 18)
        tables.append(scriptTables());
    for (const QString& table : tables) {
        if (!objectExists(connection, site.EditionDatabase, table))
            missing.append(table);
    }

    static const QStringList roles{u"sysadmin"_s,    u"diskadmin"_s,  u"dbcreator"_s,    u"securityadmin"_s,
                                   u"serveradmin"_s, u"setupadmin"_s, u"processadmin"_s, u"bulkadmin"_s};
    engine::Query login;
    login.setDatabase(&connection);
    login.setSql(
        {u"SELECT language, "_s + roles.join(u", "_s) + u" FROM master..syslogins WHERE name=:Uadi"_s});
    login.setParam(u"Uadi"_s, SqlLoginName());
    login.open();
    // Without a login row there is no language or role to compare, so only the login itself is
    // reported.
    if (login.eof()) {
        missing.append(SqlLoginName());
        return missing;
    }
    if (login.field(u"language"_s).asString() != expectedLanguage(connection))
        missing.append(SqlLoginName() + u" language"_s);
    for (const QString& role : roles) {
        if (login.field(role).asInteger() != 1)
            missing.append(SqlLoginName() + u' ' + role);
    }
    return missing;
}
