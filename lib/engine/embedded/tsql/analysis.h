#pragma once

#include "engine/embedded/servercontext.h"
#include "engine/embedded/tsql/ast.h"
#include "engine/embedded/tsql/errors.h"
#include "engine/embedded/tsql/resolver.h"

#include <QVariantHash>

#include <deque>
#include <optional>
#include <unordered_map>

namespace engine::tsql {

// What a column name of a statement denotes.
struct ColumnBinding
{
    const Source* source = nullptr;
    QString column;                            // its spelling in the source
    const CatalogueColumn* declared = nullptr; // none for a system view's column
};

// The table an object_id() names: the schema it is looked up in and its name there.
struct ObjectRef
{
    QString schema;
    QString name;
};

// The pass between parsing and writing SQLite text: finds what every name of a statement denotes, works out
// the type of every expression, and refuses what the server refuses of a well-formed statement (a subquery of
// two columns where one is wanted, an aggregate of an aggregate, a column outside GROUP BY, UNION terms of
// different widths, ORDER BY positions out of range, a negative TOP). Throws the server's text. What it finds
// the SQL builder prints; the tree stays as the parser made it.
class Analysis
{
public:
    // params: names without ':' in ASCII lower case.
    Analysis(embedded::ServerContext& context, const QVariantHash& params)
        : m_context(context), m_params(params), m_names(context)
    {}
    Analysis(const Analysis&) = delete;
    Analysis& operator=(const Analysis&) = delete;

    // A SELECT with its UNION terms and subqueries, seen from outer (null at the top).
    void select(const SelectStatement& select, const Scope* outer = nullptr);
    // The scope of a statement changing table: that table alone.
    const Scope& target(const ObjectName& table);
    // The scope of an expression that reads no table (IF, VALUES).
    const Scope& noTable();
    // An expression of a statement in scope, where an aggregate may not stand (WHERE, SET, VALUES, IF).
    void expression(const Expr& expr, const Scope& scope);

    const Scope& scope(const SelectStatement& select) const;
    const ColumnBinding& column(const Expr& expr) const;
    DataType type(const Expr& expr) const;
    // How many columns a SELECT gives.
    int width(const SelectStatement& select) const;
    // The table object_id(expr's argument) looks up; none where no such table can be.
    std::optional<ObjectRef> object(const Expr& expr) const;
    // A value known before the statement runs: a literal or a parameter.
    QVariant constant(const Expr& expr) const;
    QVariant parameter(const QString& name) const;

private:
    enum class Place
    {
        Value,     // select list, ORDER BY
        Condition, // WHERE, SET, VALUES: no aggregate
        Grouping,  // GROUP BY: no aggregate, no subquery
        Aggregate, // an aggregate's argument: no aggregate, no subquery
    };
    void selectTerm(const SelectStatement& select, const Scope* outer);
    DataType visit(const Expr& expr, const Scope& scope, Place place);
    DataType function(const Expr& expr, const Scope& scope, Place place);
    void subquery(const SelectStatement& select, const Scope& scope, bool oneColumn);
    // The grouped query's rule: expr is a GROUP BY expression, an aggregate, or made only of those and of
    // constants and outer columns.
    void checkGrouped(const Expr& expr, const SelectStatement& select, Text error) const;
    bool sameExpression(const Expr& a, const Expr& b) const;

    embedded::ServerContext& m_context;
    const QVariantHash& m_params;
    NameResolver m_names;
    std::deque<Scope> m_scopes; // stable addresses: bindings point into them
    std::unordered_map<const SelectStatement*, const Scope*> m_selectScopes;
    std::unordered_map<const SelectStatement*, int> m_widths;
    std::unordered_map<const Expr*, ColumnBinding> m_columns;
    std::unordered_map<const Expr*, DataType> m_types;
    std::unordered_map<const Expr*, std::optional<ObjectRef>> m_objects;
};

// Whether name is one of the aggregates count, max, min, sum, avg.
bool isAggregate(const QString& name);

} // namespace engine::tsql
