#pragma once

#include "engine/embedded/servercontext.h"
#include "engine/embedded/sqlite.h"
#include "engine/embedded/tsql/ast.h"
#include "engine/embedded/tsql/resolver.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

namespace engine::tsql {

// Writes the SQLite text of a statement's parts, with the values it binds kept beside it. What the names
// denote it asks the resolver.
class SqlBuilder
{
public:
    SqlBuilder(embedded::ServerContext& context, const QVariantHash& params)
        : m_context(context), m_params(params), m_names(context)
    {}

    const QList<QVariant>& values() const { return m_values; }
    void bindTo(embedded::Statement& statement) const;
    // A placeholder for value.
    QString bind(const QVariant& value);

    Source table(const ObjectName& name) { return m_names.table(name); }
    // into: the types of the columns an INSERT fills from it, to convert each item to.
    QString select(const SelectStatement& select, const Scope* outer, const QList<TypeSpec>* into = nullptr);
    QString expression(const Expr& expr, const Scope& scope);
    // A value known before the statement runs: a literal or a parameter.
    QVariant constant(const Expr& expr);
    QVariant parameter(const QString& name) const;
    // Whether expr is of type datetime: a datetime column, getdate(), or a function passing one on. A
    // parameter is not: compared with a datetime it is converted like text, so a QDateTime lands on the
    // server's ticks.
    bool isDateTime(const Expr& expr, const Scope& scope);
    // What a value stored into a column of that type is converted with, as the server converts it.
    static QString stored(const TypeSpec& type, const QString& sql);

private:
    QString readColumn(const Source& source, const QString& column);
    QString function(const Expr& expr, const Scope& scope);
    QString arithmetic(const Expr& expr, const Scope& scope);

    embedded::ServerContext& m_context;
    const QVariantHash& m_params;
    NameResolver m_names;
    QList<QVariant> m_values;
};

// A default as SQLite keeps it: a constant or the current date and time. A datetime column's constant is
// kept in the stored form.
QString defaultSql(const Expr& expr, const TypeSpec* type = nullptr);

} // namespace engine::tsql
