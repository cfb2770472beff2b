#include "engine/embedded/tsql/analysis.h"

#include "engine/embedded/tsql/parser.h"
#include "engine/embedded/tsql/types.h"
#include "engine/engineerror.h"
#include "engine/names.h"

using namespace Qt::StringLiterals;

namespace engine::tsql {

namespace {

bool isArithmetic(const QString& op)
{
    return op == u"+"_s || op == u"-"_s || op == u"*"_s || op == u"/"_s || op == u"%"_s;
}

bool containsAggregate(const Expr& expr)
{
    if (expr.kind == ExprKind::Function && isAggregate(expr.text))
        return true;
    for (const ExprPtr& arg : expr.args) {
        if (containsAggregate(*arg))
            return true;
    }
    return false;
}

// The type of an arithmetic result, by the server's precedence of its operands' types.
DataType arithmeticType(const QString& op, DataType left, DataType right)
{
    auto textual = [](DataType t) {
        return t == DataType::VarChar || t == DataType::Char || t == DataType::Text;
    };
    if (op == u"+"_s && textual(left) && textual(right))
        return DataType::VarChar;
    for (DataType wider : {DataType::Unknown, DataType::Float, DataType::Numeric, DataType::Int,
                           DataType::SmallInt, DataType::TinyInt, DataType::Bit}) {
        if (left == wider || right == wider)
            return wider;
    }
    return DataType::Unknown;
}

} // namespace

bool isAggregate(const QString& name)
{
    return name == u"count"_s || name == u"max"_s || name == u"min"_s || name == u"sum"_s || name == u"avg"_s;
}

void Analysis::select(const SelectStatement& select, const Scope* outer)
{
    // A UNION chain is walked in a loop: it may be long without being deep.
    int width = -1;
    for (const SelectStatement* term = &select; term; term = term->unionWith.get()) {
        selectTerm(*term, outer);
        const int termWidth = m_widths.at(term);
        if (width >= 0 && termWidth != width)
            raise(Text::UnionColumnCount);
        width = termWidth;
    }
}

const Scope& Analysis::target(const ObjectName& table)
{
    Scope& scope = m_scopes.emplace_back();
    scope.sources.push_back(m_names.table(table));
    return scope;
}

const Scope& Analysis::noTable()
{
    return m_scopes.emplace_back();
}

void Analysis::expression(const Expr& expr, const Scope& scope)
{
    visit(expr, scope, Place::Condition);
}

const Scope& Analysis::scope(const SelectStatement& select) const
{
    return *m_selectScopes.at(&select);
}

const ColumnBinding& Analysis::column(const Expr& expr) const
{
    return m_columns.at(&expr);
}

DataType Analysis::type(const Expr& expr) const
{
    const auto it = m_types.find(&expr);
    return it == m_types.end() ? DataType::Unknown : it->second;
}

int Analysis::width(const SelectStatement& select) const
{
    return m_widths.at(&select);
}

std::optional<ObjectRef> Analysis::object(const Expr& expr) const
{
    const auto it = m_objects.find(&expr);
    return it == m_objects.end() ? std::nullopt : it->second;
}

QVariant Analysis::constant(const Expr& expr) const
{
    switch (expr.kind) {
    case ExprKind::String:
    case ExprKind::Binary:
        return expr.value;
    case ExprKind::Parameter:
        return parameter(expr.text);
    case ExprKind::Null:
        return {};
    case ExprKind::Number:
        return expr.text.contains(u'.') || expr.text.contains(u'e', Qt::CaseInsensitive)
                   ? QVariant(expr.text.toDouble())
                   : QVariant(expr.text.toLongLong());
    default:
        raise(Text::SyntaxNear, {expr.text.isEmpty() ? u"("_s : expr.text});
    }
}

QVariant Analysis::parameter(const QString& name) const
{
    const auto it = m_params.constFind(asciiLower(name));
    if (it == m_params.constEnd())
        raise(Text::ParameterValueMissing, {name});
    return it.value();
}

void Analysis::selectTerm(const SelectStatement& select, const Scope* outer)
{
    if (select.top && *select.top < 0)
        raise(Text::TopNegative);
    Scope& scope = m_scopes.emplace_back();
    scope.outer = outer;
    if (select.from)
        scope.sources.push_back(m_names.source(*select.from));
    m_selectScopes[&select] = &scope;
    int width = 0;
    bool aggregated = !select.groupBy.empty() || select.having;
    for (const SelectItem& item : select.items) {
        if (item.expr) {
            visit(*item.expr, scope, Place::Value);
            aggregated = aggregated || containsAggregate(*item.expr);
            ++width;
            continue;
        }
        const Source* source = nullptr;
        for (const Source& candidate : scope.sources) {
            if (item.starQualifier.isEmpty() || sameName(candidate.alias, item.starQualifier))
                source = &candidate;
        }
        if (!source) {
            if (item.starQualifier.isEmpty())
                raise(Text::MustSpecifyTable);
            raise(Text::ColumnPrefixUnknown, {item.starQualifier});
        }
        width += int(source->columns.size());
    }
    m_widths[&select] = width;
    if (select.where)
        visit(*select.where, scope, Place::Condition);
    for (const ExprPtr& group : select.groupBy)
        visit(*group, scope, Place::Grouping);
    if (select.having)
        visit(*select.having, scope, Place::Value);
    for (const OrderItem& item : select.orderBy) {
        const Expr& expr = *item.expr;
        if (expr.kind == ExprKind::Number && !expr.text.contains(u'.') &&
            !expr.text.contains(u'e', Qt::CaseInsensitive)) {
            const qint64 position = expr.text.toLongLong();
            if (position < 1 || position > width)
                raise(Text::OrderByPosition, {expr.text});
            continue;
        }
        visit(expr, scope, Place::Value);
        aggregated = aggregated || containsAggregate(expr);
    }
    if (!aggregated)
        return;
    // A grouped query gives one row a group: what it shows must have one value a group.
    for (const SelectItem& item : select.items) {
        if (item.expr) {
            checkGrouped(*item.expr, select, Text::NotInGroupBySelect);
            continue;
        }
        for (const Source& source : scope.sources) {
            if (!item.starQualifier.isEmpty() && !sameName(source.alias, item.starQualifier))
                continue;
            for (const QString& column : source.columns) {
                bool grouped = false;
                for (const ExprPtr& group : select.groupBy) {
                    if (group->kind == ExprKind::Column) {
                        const ColumnBinding& binding = this->column(*group);
                        grouped = grouped || (binding.source == &source && sameName(binding.column, column));
                    }
                }
                if (!grouped)
                    raise(Text::NotInGroupBySelect, {source.alias + u'.' + column});
            }
        }
    }
    if (select.having)
        checkGrouped(*select.having, select, Text::NotInGroupByHaving);
    for (const OrderItem& item : select.orderBy) {
        if (item.expr->kind != ExprKind::Number)
            checkGrouped(*item.expr, select, Text::NotInGroupByOrderBy);
    }
}

void Analysis::subquery(const SelectStatement& select, const Scope& scope, bool oneColumn)
{
    this->select(select, &scope);
    if (oneColumn && width(select) != 1)
        raise(Text::SubqueryOneColumn);
}

DataType Analysis::visit(const Expr& expr, const Scope& scope, Place place)
{
    DataType type = DataType::Unknown;
    switch (expr.kind) {
    case ExprKind::Null:
        type = DataType::Null;
        break;
    case ExprKind::Number: {
        if (expr.text.contains(u'e', Qt::CaseInsensitive)) {
            type = DataType::Float;
        } else if (expr.text.contains(u'.')) {
            type = DataType::Numeric;
        } else {
            bool ok = false;
            const qint64 value = expr.text.toLongLong(&ok);
            type = ok && value <= 2147483647 ? DataType::Int : DataType::Numeric;
        }
        break;
    }
    case ExprKind::String:
        type = DataType::VarChar;
        break;
    case ExprKind::Binary:
        type = DataType::VarBinary;
        break;
    case ExprKind::Parameter:
    case ExprKind::Star:
        break;
    case ExprKind::Variable:
        raise(Text::MustDeclareVariable, {expr.text});
    case ExprKind::Column: {
        const auto [source, column] = m_names.column(expr, scope);
        const CatalogueColumn* declared = source->table ? source->table->column(column) : nullptr;
        m_columns[&expr] = ColumnBinding{source, column, declared};
        if (declared)
            type = declared->type.type;
        break;
    }
    case ExprKind::Function:
        type = function(expr, scope, place);
        break;
    case ExprKind::Unary:
        type = visit(*expr.args.at(0), scope, place);
        if (expr.text == u"NOT"_s)
            type = DataType::Unknown;
        break;
    case ExprKind::Binary_: {
        const DataType left = visit(*expr.args.at(0), scope, place);
        const DataType right = visit(*expr.args.at(1), scope, place);
        if (isArithmetic(expr.text)) {
            if (left == DataType::DateTime || right == DataType::DateTime)
                raise(Text::DateArithmetic);
            type = arithmeticType(expr.text, left, right);
        }
        break;
    }
    case ExprKind::IsNull:
    case ExprKind::InList:
    case ExprKind::Between:
        for (const ExprPtr& arg : expr.args)
            visit(*arg, scope, place);
        break;
    case ExprKind::InSubquery:
    case ExprKind::Exists:
    case ExprKind::Subquery:
        if (place == Place::Aggregate)
            raise(Text::AggregateOfAggregate);
        if (place == Place::Grouping)
            raise(Text::AggregateInGroupBy);
        for (const ExprPtr& arg : expr.args)
            visit(*arg, scope, place);
        subquery(*expr.subquery, scope, expr.kind != ExprKind::Exists);
        if (expr.kind == ExprKind::Subquery) {
            const SelectItem& item = expr.subquery->items.front();
            type = item.expr ? this->type(*item.expr) : DataType::Unknown;
        }
        break;
    }
    m_types[&expr] = type;
    return type;
}

DataType Analysis::function(const Expr& expr, const Scope& scope, Place place)
{
    const QString& name = expr.text;
    Place inner = place;
    if (isAggregate(name)) {
        if (place == Place::Aggregate)
            raise(Text::AggregateOfAggregate);
        if (place == Place::Condition)
            raise(Text::AggregateInWhere);
        if (place == Place::Grouping)
            raise(Text::AggregateInGroupBy);
        inner = Place::Aggregate;
    }
    std::vector<DataType> types;
    for (const ExprPtr& arg : expr.args)
        types.push_back(visit(*arg, scope, inner));
    if (name == u"object_id"_s && expr.args.size() == 1) {
        const ObjectName object = parseObjectName(constant(*expr.args.front()).toString());
        std::optional<ObjectRef> found;
        try {
            if (object.owner.isEmpty() || sameName(object.owner, u"dbo"_s))
                found = ObjectRef{m_context.schemaFor(object.database), object.name};
        } catch (const EngineError&) {
            // No such database: no such object.
        }
        m_objects[&expr] = found;
    }
    const DataType first = types.empty() ? DataType::Unknown : types.front();
    if (name == u"getdate"_s)
        return DataType::DateTime;
    if (name == u"count"_s || name == u"len"_s || name == u"datalength"_s || name == u"object_id"_s)
        return DataType::Int;
    if (name == u"max"_s || name == u"min"_s || name == u"sum"_s || name == u"avg"_s || name == u"abs"_s ||
        name == u"round"_s || name == u"isnull"_s || name == u"coalesce"_s)
        return first;
    if (name == u"upper"_s || name == u"lower"_s || name == u"ltrim"_s || name == u"rtrim"_s ||
        name == u"replace"_s || name == u"substring"_s || name == u"db_name"_s || name == u"suser_sname"_s ||
        name == u"suser_name"_s)
        return DataType::VarChar;
    return DataType::Unknown;
}

void Analysis::checkGrouped(const Expr& expr, const SelectStatement& select, Text error) const
{
    for (const ExprPtr& group : select.groupBy) {
        if (sameExpression(expr, *group))
            return;
    }
    switch (expr.kind) {
    case ExprKind::Column: {
        const ColumnBinding& binding = column(expr);
        for (const Source& source : scope(select).sources) {
            if (binding.source == &source)
                raise(error, {source.alias + u'.' + binding.column});
        }
        return; // a column of an enclosing query is one value here
    }
    case ExprKind::Function:
        if (isAggregate(expr.text))
            return;
        break;
    case ExprKind::Exists:
    case ExprKind::Subquery:
        return;
    default:
        break;
    }
    for (const ExprPtr& arg : expr.args)
        checkGrouped(*arg, select, error);
}

bool Analysis::sameExpression(const Expr& a, const Expr& b) const
{
    if (a.kind != b.kind || a.negated != b.negated || a.distinct != b.distinct ||
        a.args.size() != b.args.size())
        return false;
    switch (a.kind) {
    case ExprKind::Column: {
        const ColumnBinding& x = column(a);
        const ColumnBinding& y = column(b);
        return x.source == y.source && sameName(x.column, y.column);
    }
    case ExprKind::InSubquery:
    case ExprKind::Exists:
    case ExprKind::Subquery:
        return false;
    default:
        break;
    }
    if (a.text != b.text || a.value != b.value)
        return false;
    for (size_t i = 0; i < a.args.size(); ++i) {
        if (!sameExpression(*a.args[i], *b.args[i]))
            return false;
    }
    return true;
}

} // namespace engine::tsql
