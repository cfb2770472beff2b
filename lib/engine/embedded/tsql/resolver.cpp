#include "engine/embedded/tsql/resolver.h"

#include "engine/embedded/rights.h"
#include "engine/embedded/tsql/errors.h"
#include "engine/embedded/tsql/systemviews.h"
#include "engine/engineerror.h"
#include "engine/names.h"

using namespace Qt::StringLiterals;

namespace engine::tsql {

using embedded::quoteIdentifier;

namespace {

[[noreturn]] void invalidObject(const ObjectName& name)
{
    raise(Text::InvalidObjectName, {name.displayName()});
}

} // namespace

Source NameResolver::table(const ObjectName& name)
{
    if (!name.owner.isEmpty() && !sameName(name.owner, u"dbo"_s))
        invalidObject(name);
    if (systemView(name.name))
        raise(Text::AdHocUpdates);
    const QString schema = m_context.schemaFor(name.database);
    std::optional<CatalogueTable> table =
        embedded::isInternalTableName(name.name)
            ? std::nullopt
            : m_context.catalogues().table(m_context.db(), schema, name.name);
    if (!table)
        invalidObject(name);
    Source source;
    source.alias = table->name;
    source.sql = quoteIdentifier(schema) + u'.' + quoteIdentifier(table->name);
    for (const CatalogueColumn& column : table->columns)
        source.columns.append(column.name);
    source.table = std::move(table);
    return source;
}

Source NameResolver::source(const TableSource& from)
{
    const ObjectName& name = from.name;
    if (!name.owner.isEmpty() && !sameName(name.owner, u"dbo"_s))
        invalidObject(name);
    Source source;
    if (const SystemView* view = systemView(name.name)) {
        const QString schema = view->master ? m_context.masterSchema() : m_context.schemaFor(name.database);
        source.alias = from.alias.isEmpty() ? QString::fromLatin1(view->name) : from.alias;
        const QString viewSql = QString(view->sql).replace(u"{schema}"_s, quoteIdentifier(schema));
        source.sql = u'(' + viewSql + u") AS "_s + quoteIdentifier(source.alias);
        source.columns = view->columns;
        return source;
    }
    source = table(name);
    if (!from.alias.isEmpty()) {
        source.alias = from.alias;
        source.sql += u" AS "_s + quoteIdentifier(from.alias);
    }
    return source;
}

std::pair<const Source*, QString> NameResolver::column(const Expr& expr, const Scope& scope) const
{
    const QString column = expr.names.last();
    const QString qualifier = expr.names.size() > 1 ? expr.names.at(expr.names.size() - 2) : QString();
    for (const Scope* s = &scope; s; s = s->outer) {
        for (const Source& source : s->sources) {
            if (!qualifier.isEmpty() && !sameName(qualifier, source.alias))
                continue;
            for (const QString& candidate : source.columns) {
                if (sameName(candidate, column))
                    return {&source, candidate};
            }
        }
    }
    if (!qualifier.isEmpty()) {
        bool known = false;
        for (const Scope* s = &scope; s; s = s->outer) {
            for (const Source& source : s->sources)
                known = known || sameName(qualifier, source.alias);
        }
        if (!known)
            raise(Text::ColumnPrefixUnknown, {qualifier});
    }
    raise(Text::InvalidColumnName, {column});
}

} // namespace engine::tsql
