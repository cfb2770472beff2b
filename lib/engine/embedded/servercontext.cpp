#include "engine/embedded/servercontext.h"

#include "engine/embedded/tsql/catalogue.h"
#include "engine/embedded/tsql/types.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

using namespace Qt::StringLiterals;

namespace engine::embedded {

ServerContext::ServerContext(EmbeddedServer server, const QString& loginName, const QString& database)
    : m_server(std::move(server)), m_loginName(loginName),
      m_catalogues(std::make_shared<tsql::CatalogueCache>())
{
    use(database);
}

LoginInfo ServerContext::login() const
{
    if (m_loginName.isEmpty())
        return LoginInfo{QString(), u"master"_s, u"us_english"_s, RoleSysadmin, {}};
    std::optional<LoginInfo> info = m_server.login(m_loginName);
    // A login dropped while connected keeps no rights.
    return info ? *info : LoginInfo{m_loginName, u"master"_s, u"us_english"_s, 0, {}};
}

bool ServerContext::hasRole(quint32 role) const
{
    return login().hasRole(role);
}

bool ServerContext::ownsCurrentDatabase() const
{
    const LoginInfo info = login();
    if (info.hasRole(RoleSysadmin))
        return true;
    const std::optional<DatabaseInfo> database = m_server.database(m_databaseName);
    return database && sameName(database->owner, info.name);
}

void ServerContext::use(const QString& database)
{
    // Each database is a file of its own: a switch would end the transaction open on the current one. Naming
    // the current one changes nothing, so a batch that starts with its USE can run inside a transaction.
    if (m_db && m_db->inTransaction()) {
        if (sameName(database, m_databaseName))
            return;
        throw EngineError(texts::format(Text::UseInsideTransaction));
    }
    const QString file = m_server.databaseFile(database);
    if (file.isEmpty())
        throw EngineError(texts::format(Text::DatabaseDoesNotExist, {database}));
    const QString name = m_server.database(database)->name;
    std::shared_ptr<SqliteDb> db = SqliteDb::open(file, false, name);
    tsql::Catalogue::ensure(*db);
    tsql::registerFunctions(*db);
    m_databaseName = name;
    m_db = std::move(db);
    m_attached.clear();
    m_catalogues->clear();
}

QString ServerContext::schemaFor(const QString& database)
{
    if (database.isEmpty() || sameName(database, m_databaseName))
        return u"main"_s;
    for (const auto& [name, schema] : m_attached) {
        if (sameName(name, database))
            return schema;
    }
    const QString file = m_server.databaseFile(database);
    if (file.isEmpty())
        throw EngineError(texts::format(Text::DatabaseDoesNotExist, {database}));
    const QString name = m_server.database(database)->name;
    tsql::Catalogue::ensure(*SqliteDb::open(file, false, name));
    const QString schema = u"velka_db%1"_s.arg(m_attached.size() + 1);
    Statement attach = Statement::prepare(m_db, u"ATTACH DATABASE ? AS %1"_s.arg(schema));
    attach.bind(1, SqliteDb::attachName(file, name));
    attach.step();
    m_attached.append({database, schema});
    return schema;
}

} // namespace engine::embedded
