#include "engine/connect.h"

#include "engine/backend.h"
#include "engine/config.h"
#include "engine/embedded/embeddedbackend.h"
#include "engine/embedded/embeddedserver.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/odbc/odbcbackend.h"
#include "engine/session.h"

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

std::unique_ptr<Backend> openBackend(const QString& driverName, const QString& aliasName, const QStringList& params)
{
    const EngineConfig config = Session::configuration();
    embedded::ConnectRequest request;
    QStringList effective = params;
    QString driver = driverName;
    if (!aliasName.isEmpty()) {
        const AliasDefinition* alias = config.alias(aliasName);
        if (!alias)
            throw EngineError(u"Alias '%1' is not defined in the database engine configuration."_s.arg(aliasName));
        driver = alias->driver;
        effective = mergeParams(alias->params, params);
        request.serverName = alias->server;
        request.databaseName = alias->database;
    } else if (!sameName(driver, u"MSSQL"_s)) {
        throw EngineError(u"Driver '%1' is not supported; use MSSQL or an alias."_s.arg(driver));
    }
    if (request.serverName.isEmpty())
        request.serverName = paramValue(effective, u"SERVER NAME"_s).trimmed();
    if (request.databaseName.isEmpty())
        request.databaseName = paramValue(effective, u"DATABASE NAME"_s).trimmed();
    request.userName = paramValue(effective, u"USER NAME"_s).trimmed();
    request.password = paramValue(effective, u"PASSWORD"_s);
    // Paradox tables have no logins.
    request.checkLogin = !sameName(driver, u"PARADOX"_s);
    request.definition = config.server(request.serverName);
    if (request.definition && request.definition->backend == u"odbc"_s) {
        odbc::OdbcConnectRequest odbcRequest;
        odbcRequest.definition = request.definition;
        odbcRequest.databaseName = request.databaseName;
        odbcRequest.userName = request.userName;
        odbcRequest.password = request.password;
        return odbc::OdbcBackend::connect(odbcRequest);
    }
    if (request.serverName.isEmpty())
        throw EngineError(embedded::serverNotFoundMessage());
    request.dataRoot = config.dataRoot();
    return embedded::EmbeddedBackend::connect(request);
}

} // namespace engine
