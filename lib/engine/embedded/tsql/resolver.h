#pragma once

#include "engine/embedded/servercontext.h"
#include "engine/embedded/tsql/ast.h"
#include "engine/embedded/tsql/catalogue.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace engine::tsql {

// A table or view a statement reads or changes, under the name the statement knows it by.
struct Source
{
    QString alias;
    QString sql; // what FROM names
    QStringList columns;
    std::optional<CatalogueTable> table; // none for a system view
};

// The sources a (sub)query sees, its enclosing query's included.
struct Scope
{
    std::vector<Source> sources;
    const Scope* outer = nullptr;
};

// Finds what the names of a statement denote: tables of the catalogues and system views, and columns in a
// scope. Throws the server's text for a name that denotes nothing.
class NameResolver
{
public:
    explicit NameResolver(embedded::ServerContext& context) : m_context(context) {}

    // The table a DML statement changes, from the current database's catalogue.
    Source table(const ObjectName& name);
    // A table or system view a query reads.
    Source source(const TableSource& from);
    // The source a column name belongs to and the column's spelling there.
    std::pair<const Source*, QString> column(const Expr& expr, const Scope& scope) const;

private:
    embedded::ServerContext& m_context;
};

} // namespace engine::tsql
