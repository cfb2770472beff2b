#include "engine/session.h"

#include "engine/backend.h"
#include "engine/config.h"
#include "engine/connect.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

struct SessionState
{
    QString configurationFile;
    QList<QPointer<Database>> databases;
    // Connections the session opened for data sets that name an alias directly.
    std::vector<std::unique_ptr<Database>> aliasConnections;

    ~SessionState()
    {
        // Their destructors unregister from this state, which must still be whole then.
        std::vector<std::unique_ptr<Database>> owned = std::move(aliasConnections);
        owned.clear();
    }
};

SessionState& state()
{
    static SessionState s;
    return s;
}

const AliasDefinition& requireAlias(const EngineConfig& config, const QString& alias)
{
    const AliasDefinition* definition = config.alias(alias);
    if (!definition)
        throw EngineError(texts::format(Text::AliasUndefined, {alias}));
    return *definition;
}

} // namespace

void Session::setConfigurationFile(const QString& path)
{
    SessionState& s = state();
    if (path == s.configurationFile)
        return;
    // Connections made from the old configuration's aliases no longer apply.
    s.aliasConnections.clear();
    s.configurationFile = path;
}

QString Session::configurationFile()
{
    return state().configurationFile;
}

EngineConfig Session::configuration()
{
    return EngineConfig::load(state().configurationFile);
}

bool Session::aliasExists(const QString& alias)
{
    return configuration().alias(alias) != nullptr;
}

QString Session::aliasDriverName(const QString& alias)
{
    return requireAlias(configuration(), alias).driver;
}

QStringList Session::aliasParams(const QString& alias)
{
    const EngineConfig config = configuration();
    const AliasDefinition& definition = requireAlias(config, alias);
    if (!sameName(definition.driver, u"MSSQL"_s))
        return definition.params;
    // The driver's fixed order: callers read the host from the second line.
    QStringList lines{u"DATABASE NAME="_s + paramValue(definition.params, u"DATABASE NAME"_s),
                      u"SERVER NAME="_s + paramValue(definition.params, u"SERVER NAME"_s)};
    for (const QString& line : definition.params) {
        const QString name = line.left(line.indexOf(u'=')).trimmed();
        if (!sameName(name, u"DATABASE NAME"_s) && !sameName(name, u"SERVER NAME"_s))
            lines.append(line);
    }
    return lines;
}

quint16 Session::engineVersion()
{
    const EngineConfig config = configuration();
    if (!config.version())
        throw EngineError(texts::format(Text::ConfigurationWithoutVersion, {config.path()}));
    return *config.version();
}

void Session::packTable(const QString& alias, const QString& tableName)
{
    if (!aliasExists(alias))
        throw EngineError(texts::format(Text::AliasUndefined, {alias}));
    const std::unique_ptr<Backend> backend = openBackend(configuration(), QString(), alias, QStringList());
    backend->pack(tableName);
}

Database* Session::findDatabase(const QString& connectionName)
{
    for (const QPointer<Database>& database : std::as_const(state().databases)) {
        if (database && sameName(database->connectionName(), connectionName))
            return database;
    }
    return nullptr;
}

Database& Session::databaseFor(const QString& name)
{
    if (name.isEmpty())
        throw EngineError(texts::format(Text::NoConnectionNamed));
    if (Database* database = findDatabase(name))
        return *database;
    if (!aliasExists(name))
        throw EngineError(texts::format(Text::NoConnectionOrAlias, {name}));
    auto database = std::make_unique<Database>();
    database->setAliasName(name);
    database->setConnectionName(name);
    Database& result = *database;
    state().aliasConnections.push_back(std::move(database));
    return result;
}

void Session::registerDatabase(Database* database, const QString& name)
{
    SessionState& s = state();
    if (!name.isEmpty()) {
        Database* other = findDatabase(name);
        if (other && other != database)
            throw EngineError(texts::format(Text::DuplicateConnectionName, {name}));
    }
    if (!s.databases.contains(database))
        s.databases.append(database);
}

void Session::unregisterDatabase(Database* database)
{
    SessionState& s = state();
    s.databases.removeAll(database);
    s.databases.removeAll(nullptr);
}

} // namespace engine
