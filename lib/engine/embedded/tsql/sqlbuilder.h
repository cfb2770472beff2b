#pragma once

#include "engine/embedded/servercontext.h"
#include "engine/embedded/sqlite.h"
#include "engine/embedded/tsql/analysis.h"
#include "engine/embedded/tsql/ast.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

namespace engine::tsql {

// Writes the SQLite text of a statement's parts, with the values it binds kept beside it. What the names
// denote and what type each expression has it reads from the statement's analysis, made before.
class SqlBuilder
{
public:
    SqlBuilder(embedded::ServerContext& context, const Analysis& analysis)
        : m_context(context), m_analysis(analysis)
    {}

    const QList<QVariant>& values() const { return m_values; }
    void bindTo(embedded::Statement& statement) const;
    // A placeholder for value.
    QString bind(const QVariant& value);

    // into: the types of the columns an INSERT fills from it, to convert each item to.
    QString select(const SelectStatement& select, const QList<TypeSpec>* into = nullptr);
    // An expression as a value: char(n) columns padded, bit as 0 or 1.
    QString expression(const Expr& expr);
    // What a value stored into a column of that type is converted with, as the server converts it.
    static QString stored(const TypeSpec& type, const QString& sql);

private:
    // An operand of a comparison: a column as it is stored, so that its index serves and trailing blanks of
    // char(n) do not count, as on the server.
    QString operand(const Expr& expr);
    // Whether expr is of type datetime. A parameter is not: compared with a datetime it is converted like
    // text, so a QDateTime lands on the server's ticks.
    bool isDateTime(const Expr& expr) const { return m_analysis.type(expr) == DataType::DateTime; }
    QString readColumn(const Source& source, const QString& column);
    QString function(const Expr& expr);
    QString arithmetic(const Expr& expr);
    // Arithmetic for velka_arith: v takes the next operand, + - * / % the two last values, n negates.
    struct Postfix
    {
        QString program;
        QStringList operands;
    };
    Postfix postfix(const Expr& expr);
    static QString call(const Postfix& postfix);

    embedded::ServerContext& m_context;
    const Analysis& m_analysis;
    QList<QVariant> m_values;
};

// A default as SQLite keeps it: a constant or the current date and time. A datetime column's constant is
// kept in the stored form.
QString defaultSql(const Expr& expr, const TypeSpec* type = nullptr);

} // namespace engine::tsql
