#include "engine/embedded/tsql/sqlbuilder.h"

#include "engine/embedded/tsql/catalogue.h"
#include "engine/embedded/tsql/errors.h"
#include "engine/embedded/tsql/types.h"
#include "engine/engineerror.h"
#include "engine/names.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace engine::tsql {

using embedded::quoteIdentifier;
using embedded::Statement;

namespace {

bool isArithmetic(const QString& op)
{
    return op == u"+"_s || op == u"-"_s || op == u"*"_s || op == u"/"_s || op == u"%"_s;
}

// SQLite's own limit on a function's arguments (SQLITE_MAX_FUNCTION_ARG's default is 127).
constexpr qsizetype maxArithmeticOperands = 100;

bool isComparison(const QString& op)
{
    static const QStringList comparisons{u"="_s,  u"<>"_s, u"!="_s, u"<"_s, u">"_s,
                                         u"<="_s, u">="_s, u"!<"_s, u"!>"_s};
    return comparisons.contains(op);
}

QString converted(const QString& sql, qsizetype index, const QList<TypeSpec>* into)
{
    return into && index < into->size() ? SqlBuilder::stored(into->at(index), sql) : sql;
}

QString asDateTime(const QString& sql)
{
    return u"velka_datetime(%1)"_s.arg(sql);
}

QString quotedText(QString text)
{
    text.replace(u'\'', u"''"_s);
    return u'\'' + text + u'\'';
}

} // namespace

void SqlBuilder::bindTo(Statement& statement) const
{
    for (int i = 0; i < m_values.size(); ++i)
        statement.bind(i + 1, m_values.at(i));
}

QString SqlBuilder::bind(const QVariant& value)
{
    m_values.append(value);
    return u"?%1"_s.arg(m_values.size());
}

QString SqlBuilder::select(const SelectStatement& select, const QList<TypeSpec>* into)
{
    const Scope& scope = m_analysis.scope(select);
    QStringList items;
    for (const SelectItem& item : select.items) {
        if (!item.expr) {
            for (const Source& source : scope.sources) {
                if (!item.starQualifier.isEmpty() && !sameName(source.alias, item.starQualifier))
                    continue;
                for (const QString& column : source.columns)
                    items.append(converted(readColumn(source, column), items.size(), into) + u" AS "_s +
                                 quoteIdentifier(column));
            }
            continue;
        }
        QString name = item.alias;
        if (item.expr->kind == ExprKind::Column && name.isEmpty())
            name = m_analysis.column(*item.expr).column;
        // An expression without an alias has no name, as on the server.
        items.append(converted(expression(*item.expr), items.size(), into) + u" AS "_s +
                     quoteIdentifier(name));
    }
    QString sql = u"SELECT "_s + (select.distinct ? u"DISTINCT "_s : QString()) + items.join(u", "_s);
    if (!scope.sources.empty())
        sql += u" FROM "_s + scope.sources.front().sql;
    if (select.where)
        sql += u" WHERE "_s + expression(*select.where);
    if (!select.groupBy.empty()) {
        QStringList groups;
        for (const ExprPtr& expr : select.groupBy)
            groups.append(operand(*expr));
        sql += u" GROUP BY "_s + groups.join(u", "_s);
    }
    if (select.having)
        sql += u" HAVING "_s + expression(*select.having);
    if (select.unionWith)
        sql += (select.unionAll ? u" UNION ALL "_s : u" UNION "_s) + this->select(*select.unionWith, into);
    if (!select.orderBy.empty()) {
        QStringList order;
        for (const OrderItem& item : select.orderBy)
            order.append(operand(*item.expr) + (item.descending ? u" DESC"_s : QString()));
        sql += u" ORDER BY "_s + order.join(u", "_s);
    }
    if (select.top)
        sql += u" LIMIT %1"_s.arg(*select.top);
    return sql;
}

QString SqlBuilder::operand(const Expr& expr)
{
    if (expr.kind != ExprKind::Column)
        return expression(expr);
    const ColumnBinding& binding = m_analysis.column(expr);
    return quoteIdentifier(binding.source->alias) + u'.' + quoteIdentifier(binding.column);
}

QString SqlBuilder::expression(const Expr& expr)
{
    switch (expr.kind) {
    case ExprKind::Null:
        return u"NULL"_s;
    case ExprKind::Number:
        return expr.text;
    case ExprKind::String:
    case ExprKind::Binary:
        return bind(expr.value);
    case ExprKind::Parameter:
        return bind(m_analysis.parameter(expr.text));
    case ExprKind::Variable:
        raise(Text::MustDeclareVariable, {expr.text});
    case ExprKind::Column: {
        const ColumnBinding& binding = m_analysis.column(expr);
        return readColumn(*binding.source, binding.column);
    }
    case ExprKind::Star:
        return u"*"_s;
    case ExprKind::Function:
        return function(expr);
    case ExprKind::Unary: {
        const QString value = expression(*expr.args.at(0));
        if (expr.text == u"NOT"_s)
            return u"(NOT %1)"_s.arg(value);
        // Negation is checked as subtraction is: -(-2147483648) overflows int.
        if (expr.text == u"-"_s)
            return arithmetic(expr);
        return u"(%1%2)"_s.arg(expr.text, value);
    }
    case ExprKind::Binary_: {
        QString op = expr.text;
        if (isArithmetic(op))
            return arithmetic(expr);
        const bool comparison = isComparison(op) || op == u"LIKE"_s;
        QString left = comparison ? operand(*expr.args.at(0)) : expression(*expr.args.at(0));
        QString right = comparison ? operand(*expr.args.at(1)) : expression(*expr.args.at(1));
        if (isComparison(op)) {
            // A datetime compared with text compares as a date: the text is converted first.
            const bool leftDate = isDateTime(*expr.args.at(0));
            const bool rightDate = isDateTime(*expr.args.at(1));
            if (leftDate && !rightDate)
                right = asDateTime(right);
            else if (rightDate && !leftDate)
                left = asDateTime(left);
        }
        if (op == u"!="_s)
            op = u"<>"_s;
        else if (op == u"!<"_s)
            op = u">="_s;
        else if (op == u"!>"_s)
            op = u"<="_s;
        return u"(%1 %2 %3)"_s.arg(left, op, right);
    }
    case ExprKind::IsNull:
        return u"(%1 IS %2NULL)"_s.arg(operand(*expr.args.at(0)), expr.negated ? u"NOT "_s : QString());
    case ExprKind::InList: {
        const QString left = operand(*expr.args.at(0));
        const bool dates = isDateTime(*expr.args.at(0));
        QStringList list;
        for (size_t i = 1; i < expr.args.size(); ++i) {
            const QString item = operand(*expr.args[i]);
            list.append(dates && !isDateTime(*expr.args[i]) ? asDateTime(item) : item);
        }
        return u"(%1 %2IN (%3))"_s.arg(left, expr.negated ? u"NOT "_s : QString(), list.join(u", "_s));
    }
    case ExprKind::InSubquery: {
        const QString left = operand(*expr.args.at(0));
        return u"(%1 %2IN (%3))"_s.arg(left, expr.negated ? u"NOT "_s : QString(), select(*expr.subquery));
    }
    case ExprKind::Exists:
        return u"(EXISTS (%1))"_s.arg(select(*expr.subquery));
    case ExprKind::Subquery:
        return u"(%1)"_s.arg(select(*expr.subquery));
    case ExprKind::Between: {
        const QString value = operand(*expr.args.at(0));
        QString low = operand(*expr.args.at(1));
        QString high = operand(*expr.args.at(2));
        if (isDateTime(*expr.args.at(0))) {
            if (!isDateTime(*expr.args.at(1)))
                low = asDateTime(low);
            if (!isDateTime(*expr.args.at(2)))
                high = asDateTime(high);
        }
        return u"(%1 %2BETWEEN %3 AND %4)"_s.arg(value, expr.negated ? u"NOT "_s : QString(), low, high);
    }
    }
    return u"NULL"_s;
}

QString SqlBuilder::stored(const TypeSpec& type, const QString& sql)
{
    if (type.type == DataType::DateTime)
        return asDateTime(sql);
    if (integerRange(type.type))
        return u"velka_int(%1, '%2')"_s.arg(sql, typeName(type.type));
    return sql;
}

QString SqlBuilder::readColumn(const Source& source, const QString& column)
{
    const QString quoted = quoteIdentifier(source.alias) + u'.' + quoteIdentifier(column);
    if (source.table) {
        if (const CatalogueColumn* info = source.table->column(column))
            return readExpression(*info, quoted);
    }
    return quoted;
}

// The server's rules depend on the operands' types: + joins two strings, converts a string meeting a number,
// int results are checked for overflow and division by zero fails; velka_arith applies them. A tree of
// arithmetic is one call with its operands flat beside a program in postfix order, because nested calls
// would soon exhaust SQLite's parser stack (about fifteen levels): only past SQLite's limit on a function's
// arguments does a part become a call of its own.
QString SqlBuilder::arithmetic(const Expr& expr)
{
    return call(postfix(expr));
}

SqlBuilder::Postfix SqlBuilder::postfix(const Expr& expr)
{
    if (expr.kind == ExprKind::Unary && expr.text == u"-"_s) {
        Postfix operand = postfix(*expr.args.at(0));
        operand.program += u'n';
        return operand;
    }
    if (expr.kind != ExprKind::Binary_ || !isArithmetic(expr.text))
        return Postfix{u"v"_s, {expression(expr)}};
    Postfix left = postfix(*expr.args.at(0));
    Postfix right = postfix(*expr.args.at(1));
    while (left.operands.size() + right.operands.size() > maxArithmeticOperands - 1) {
        Postfix& larger = left.operands.size() >= right.operands.size() ? left : right;
        larger = Postfix{u"v"_s, {call(larger)}};
    }
    left.program += right.program + expr.text.at(0);
    left.operands += right.operands;
    return left;
}

QString SqlBuilder::call(const Postfix& postfix)
{
    if (postfix.program == u"v"_s)
        return postfix.operands.front();
    return u"velka_arith('%1', %2)"_s.arg(postfix.program, postfix.operands.join(u", "_s));
}

QString SqlBuilder::function(const Expr& expr)
{
    const QString& name = expr.text;
    auto args = [&] {
        QStringList list;
        for (const ExprPtr& arg : expr.args)
            list.append(expression(*arg));
        return list;
    };
    auto needArgs = [&](int count) {
        if (int(expr.args.size()) != count)
            raise(Text::FunctionArguments, {name, count});
    };
    if (name == u"object_id"_s) {
        needArgs(1);
        const std::optional<ObjectRef> object = m_analysis.object(expr);
        if (!object)
            return u"NULL"_s;
        return u"(SELECT id FROM %1.velka_objects WHERE name = %2)"_s.arg(quoteIdentifier(object->schema),
                                                                          bind(object->name));
    }
    if (name == u"objectproperty"_s) {
        needArgs(2);
        const QString id = expression(*expr.args.at(0));
        const QString property = asciiLower(m_analysis.constant(*expr.args.at(1)).toString());
        static const QList<std::pair<QString, QString>> kinds{
            {u"isusertable"_s, u"U"_s},   {u"istable"_s, u"U"_s},       {u"isprimarykey"_s, u"PK"_s},
            {u"isuniquecnst"_s, u"UQ"_s}, {u"isdefaultcnst"_s, u"D"_s}, {u"isview"_s, u"V"_s},
            {u"isprocedure"_s, u"P"_s},
        };
        for (const auto& [known, xtype] : kinds) {
            if (property == known)
                return u"(SELECT xtype = '%1' FROM main.velka_objects WHERE id = %2)"_s.arg(xtype, id);
        }
        return u"NULL"_s;
    }
    if (name == u"getdate"_s) {
        needArgs(0);
        return asDateTime(u"strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')"_s);
    }
    if (name == u"db_name"_s && expr.args.empty())
        return bind(m_context.databaseName());
    if ((name == u"suser_sname"_s || name == u"suser_name"_s) && expr.args.empty())
        return bind(m_context.loginName());
    struct Mapping
    {
        const char* tsql;
        const char* sqlite;
        int minArgs;
        int maxArgs;
    };
    static const Mapping mappings[] = {
        {"count", "count", 1, 1},
        {"max", "max", 1, 1},
        {"min", "min", 1, 1},
        {"sum", "sum", 1, 1},
        {"avg", "avg", 1, 1},
        {"upper", "upper", 1, 1},
        {"lower", "lower", 1, 1},
        {"ltrim", "ltrim", 1, 1},
        {"rtrim", "rtrim", 1, 1},
        {"isnull", "ifnull", 2, 2},
        {"coalesce", "coalesce", 2, 64},
        {"abs", "velka_abs", 1, 1},
        {"round", "round", 2, 2},
        {"replace", "replace", 3, 3},
        {"substring", "velka_substring", 3, 3},
        {"datalength", "length", 1, 1},
    };
    for (const Mapping& mapping : mappings) {
        if (name != QLatin1StringView(mapping.tsql))
            continue;
        if (int(expr.args.size()) < mapping.minArgs || int(expr.args.size()) > mapping.maxArgs)
            raise(Text::FunctionArguments, {name, mapping.minArgs});
        if (expr.args.at(0)->kind == ExprKind::Star && name != u"count"_s)
            raise(Text::SyntaxNear, {u"*"_s});
        QString distinct;
        if (expr.distinct) {
            static const QStringList aggregates{u"count"_s, u"max"_s, u"min"_s, u"sum"_s, u"avg"_s};
            if (!aggregates.contains(name))
                raise(Text::SyntaxNearKeyword, {u"DISTINCT"_s});
            distinct = u"DISTINCT "_s;
        }
        return u"%1(%2%3)"_s.arg(QLatin1StringView(mapping.sqlite), distinct, args().join(u", "_s));
    }
    if (expr.distinct)
        raise(Text::SyntaxNearKeyword, {u"DISTINCT"_s});
    if (name == u"len"_s) {
        needArgs(1);
        return u"length(rtrim(%1))"_s.arg(args().join(QString()));
    }
    raise(Text::NotAFunction, {name});
}

QString defaultSql(const Expr& expr, const TypeSpec* type)
{
    if (type && type->type == DataType::DateTime &&
        (expr.kind == ExprKind::String || expr.kind == ExprKind::Number))
        return quotedText(toDateTime(expr.kind == ExprKind::String ? expr.value
                                     : expr.text.contains(u'.')    ? QVariant(expr.text.toDouble())
                                                                   : QVariant(expr.text.toLongLong()))
                              .toString());
    switch (expr.kind) {
    case ExprKind::Null:
        return u"NULL"_s;
    case ExprKind::Number:
        return expr.text;
    case ExprKind::String:
        return quotedText(expr.value.toString());
    case ExprKind::Unary:
        if (expr.text == u"-"_s || expr.text == u"+"_s)
            return expr.text + defaultSql(*expr.args.at(0));
        break;
    case ExprKind::Function:
        // On the server's clock of three hundredths of a second, as getdate() in a statement.
        if (expr.text == u"getdate"_s && expr.args.empty())
            return asDateTime(u"strftime('%Y-%m-%dT%H:%M:%f', 'now', 'localtime')"_s);
        break;
    default:
        break;
    }
    raise(Text::DefaultNotConstant);
}

} // namespace engine::tsql
