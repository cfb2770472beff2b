#include "engine/admin.h"

#include "engine/config.h"
#include "engine/embedded/embeddedbackend.h"
#include "engine/embedded/embeddedserver.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/session.h"
#include "engine/texts.h"

using namespace Qt::StringLiterals;

namespace engine::admin {

namespace {

embedded::EmbeddedServer requireServer(const QString& serverName)
{
    const QString root = Session::configuration().dataRoot();
    std::optional<embedded::EmbeddedServer> server = embedded::EmbeddedServer::find(root, serverName);
    if (!server)
        throw EngineError(texts::format(Text::ServerMissing, {serverName, root}));
    return *server;
}

} // namespace

void createServer(const QString& serverName, const QString& saPassword)
{
    embedded::EmbeddedServer::create(Session::configuration().dataRoot(), serverName, saPassword);
}

void createDatabase(const QString& serverName, const QString& databaseName)
{
    requireServer(serverName).createDatabase(databaseName);
}

void addLogin(const QString& serverName, const QString& loginName, const QString& password)
{
    requireServer(serverName).addLogin(loginName, password);
}

ResultTable execute(const QString& serverName, const QString& databaseName, const QString& sql,
                    const ExecOptions& options)
{
    const embedded::EmbeddedServer server = requireServer(serverName);
    QString login = u"sa"_s;
    if (!options.login.isEmpty()) {
        if (!server.checkLogin(options.login, options.password))
            throw EngineError(texts::format(Text::LoginFailed, {options.login}));
        login = server.login(options.login)->name;
    }
    if (server.databaseFile(databaseName).isEmpty())
        throw EngineError(texts::format(Text::CannotOpenRequestedDatabase, {databaseName}));
    QVariantHash params;
    for (auto it = options.params.constBegin(); it != options.params.constEnd(); ++it)
        params.insert(asciiLower(it.key()), it.value());
    embedded::EmbeddedBackend backend(embedded::ServerContext(server, login, databaseName));
    std::unique_ptr<Cursor> cursor = backend.execute(sql, params);
    ResultTable result;
    if (!cursor)
        return result;
    for (const ColumnInfo& column : cursor->columns())
        result.columns.append(column.name);
    for (; !cursor->atEnd(); cursor->next()) {
        QVariantList row;
        for (int i = 0; i < result.columns.size(); ++i)
            row.append(cursor->value(i));
        result.rows.append(row);
    }
    return result;
}

} // namespace engine::admin
