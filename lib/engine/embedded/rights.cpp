#include "engine/embedded/rights.h"

#include "engine/engineerror.h"
#include "engine/texts.h"

using namespace Qt::StringLiterals;

namespace engine::embedded {

bool isInternalTableName(const QString& name)
{
    // SQLite resolves names without regard to ASCII case, so the prefixes are compared the same way.
    return name.startsWith(u"velka_"_s, Qt::CaseInsensitive) ||
           name.startsWith(u"sqlite_"_s, Qt::CaseInsensitive);
}

tsql::CatalogueTable userTable(ServerContext& context, const QString& name, const QString& schema)
{
    const QString invalid = texts::format(Text::InvalidObjectName, {name});
    if (isInternalTableName(name))
        throw EngineError(invalid);
    std::optional<tsql::CatalogueTable> table = tsql::Catalogue(context.db(), schema).table(name);
    if (!table)
        throw EngineError(invalid);
    return std::move(*table);
}

void requireDatabaseOwner(const ServerContext& context, const QString& action)
{
    if (!context.ownsCurrentDatabase())
        throw EngineError(texts::format(Text::PermissionDenied, {action, context.databaseName()}));
}

void requireServerRole(const ServerContext& context, quint32 role, const QString& deniedText)
{
    if (!context.hasRole(role))
        throw EngineError(deniedText);
}

} // namespace engine::embedded
