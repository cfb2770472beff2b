#include "engine/connect.h"

#include "engine/backend.h"
#include "engine/backendfactory.h"
#include "engine/config.h"
#include "engine/connectrequest.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

using namespace Qt::StringLiterals;

namespace engine {

namespace {

QString paramName(const QString& line)
{
    const qsizetype eq = line.indexOf(u'=');
    return (eq < 0 ? line : line.left(eq)).trimmed();
}

} // namespace

QString paramValue(const QStringList& params, const QString& name)
{
    for (const QString& line : params) {
        if (sameName(paramName(line), name)) {
            const qsizetype eq = line.indexOf(u'=');
            return eq < 0 ? QString() : line.mid(eq + 1);
        }
    }
    return {};
}

QStringList mergeParams(const QStringList& aliasParams, const QStringList& ownParams)
{
    QStringList merged = aliasParams;
    for (const QString& own : ownParams) {
        const QString name = paramName(own);
        bool replaced = false;
        for (QString& line : merged) {
            if (sameName(paramName(line), name)) {
                line = own;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            merged.append(own);
    }
    return merged;
}

std::unique_ptr<Backend> openBackend(const EngineConfig& config, const QString& driverName,
                                     const QString& aliasName, const QStringList& params)
{
    ConnectRequest request;
    request.driver = driverName;
    request.params = params;
    if (!aliasName.isEmpty()) {
        const AliasDefinition* alias = config.alias(aliasName);
        if (!alias)
            throw EngineError(texts::format(Text::AliasUndefined, {aliasName}));
        request.driver = alias->driver;
        request.params = mergeParams(alias->params, params);
        request.serverName = alias->server;
        request.databaseName = alias->database;
    } else if (!sameName(request.driver, u"MSSQL"_s)) {
        throw EngineError(texts::format(Text::DriverUnsupported, {request.driver}));
    }
    if (request.serverName.isEmpty())
        request.serverName = paramValue(request.params, u"SERVER NAME"_s).trimmed();
    if (request.databaseName.isEmpty())
        request.databaseName = paramValue(request.params, u"DATABASE NAME"_s).trimmed();
    request.userName = paramValue(request.params, u"USER NAME"_s).trimmed();
    request.password = paramValue(request.params, u"PASSWORD"_s);
    // Paradox tables have no logins.
    request.checkLogin = !sameName(request.driver, u"PARADOX"_s);
    if (const ServerDefinition* server = config.server(request.serverName))
        request.server = *server;
    // A server reached over ODBC needs no data root of its own.
    if (!request.server || request.server->backend != u"odbc"_s)
        request.dataRoot = config.dataRoot();
    return connectBackend(request);
}

} // namespace engine
