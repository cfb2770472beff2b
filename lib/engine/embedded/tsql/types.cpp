#include "engine/embedded/tsql/types.h"

#include "engine/embedded/sqlite.h"
#include "engine/embedded/tsql/errors.h"
#include "engine/engineerror.h"
#include "engine/names.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace Qt::StringLiterals;

namespace engine::tsql {

namespace {

constexpr qint64 intLow = -2147483648LL;
constexpr qint64 intHigh = 2147483647LL;
constexpr int ticksPerSecond = 300;
constexpr qint64 ticksPerDay = 86400LL * ticksPerSecond;

const QDate& dayZero()
{
    static const QDate date(1900, 1, 1);
    return date;
}

[[noreturn]] void outOfRange()
{
    raise(Text::DateOutOfRange);
}

[[noreturn]] void notADate()
{
    raise(Text::DateFromText);
}

// A day and a count of ticks since its midnight, in the canonical text.
QString dateTimeText(const QDate& date, qint64 ticks)
{
    // Before day zero the days count down and the time of day still counts up.
    qint64 days = ticks / ticksPerDay;
    ticks %= ticksPerDay;
    if (ticks < 0) {
        ticks += ticksPerDay;
        --days;
    }
    const QDate day = date.addDays(days);
    if (!day.isValid() || day.year() < 1753 || day.year() > 9999)
        raise(Text::ArithmeticOverflow, {u"datetime"_s});
    const qint64 seconds = ticks / ticksPerSecond;
    const qint64 milliseconds = ((ticks % ticksPerSecond) * 10 + 1) / 3;
    return u"%1T%2:%3:%4.%5"_s.arg(day.toString(u"yyyy-MM-dd"_s))
        .arg(seconds / 3600, 2, 10, QChar(u'0'))
        .arg(seconds / 60 % 60, 2, 10, QChar(u'0'))
        .arg(seconds % 60, 2, 10, QChar(u'0'))
        .arg(milliseconds, 3, 10, QChar(u'0'));
}

// The time part of a text: ticks since midnight; throws on a value out of range.
qint64 timeTicks(const QRegularExpressionMatch& match, int first)
{
    const int hour = match.captured(first).toInt();
    const int minute = match.captured(first + 1).toInt();
    const int second = match.captured(first + 2).toInt();
    const QString fraction = match.captured(first + 3);
    const QString meridiem = match.captured(first + 4).toUpper();
    int hour24 = hour;
    if (!meridiem.isEmpty()) {
        if (hour > 12)
            outOfRange();
        hour24 = hour % 12 + (meridiem == u"PM"_s ? 12 : 0);
    }
    if (hour24 > 23 || minute > 59 || second > 59)
        outOfRange();
    const double fractionValue = fraction.isEmpty() ? 0.0 : (u"0."_s + fraction).toDouble();
    return (qint64(hour24) * 3600 + minute * 60 + second) * ticksPerSecond +
           qint64(std::llround(fractionValue * ticksPerSecond));
}

QString dateTimeFromText(const QString& input)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return dateTimeText(dayZero(), 0);
    static const QString time = u"(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:[.:](\\d{1,3}))?)?\\s*(?:(AM|PM))?"_s;
    static const QRegularExpression separated(
        u"^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})(?:(?:\\s+|T)%1)?$"_s.arg(time),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression unseparated(u"^(\\d{6}|\\d{8})(?:\\s+%1)?$"_s.arg(time),
                                                QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression timeOnly(u"^%1$"_s.arg(time), QRegularExpression::CaseInsensitiveOption);
    int year = 0;
    int month = 0;
    int day = 0;
    qint64 ticks = 0;
    if (const QRegularExpressionMatch match = separated.match(text); match.hasMatch()) {
        year = match.captured(1).toInt();
        month = match.captured(3).toInt();
        day = match.captured(4).toInt();
        if (!match.captured(5).isEmpty())
            ticks = timeTicks(match, 5);
    } else if (const QRegularExpressionMatch digitsMatch = unseparated.match(text); digitsMatch.hasMatch()) {
        const QString digits = digitsMatch.captured(1);
        if (digits.size() == 8) {
            year = digits.left(4).toInt();
        } else {
            // A two-digit year: 50 to 99 are of the last century, as the server's cut-off year 2049 has it.
            const int shortYear = digits.left(2).toInt();
            year = shortYear < 50 ? 2000 + shortYear : 1900 + shortYear;
        }
        month = digits.mid(digits.size() - 4, 2).toInt();
        day = digits.right(2).toInt();
        if (!digitsMatch.captured(2).isEmpty())
            ticks = timeTicks(digitsMatch, 2);
    } else if (const QRegularExpressionMatch timeMatch = timeOnly.match(text); timeMatch.hasMatch()) {
        return dateTimeText(dayZero(), timeTicks(timeMatch, 1));
    } else {
        notADate();
    }
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1753)
        outOfRange();
    return dateTimeText(date, ticks);
}

bool wholeNumber(const QString& text, qint64* value)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        *value = 0; // the empty text is 0 to the server
        return true;
    }
    static const QRegularExpression pattern(u"^[-+]?\\d+$"_s);
    if (!pattern.match(trimmed).hasMatch())
        return false;
    bool ok = false;
    *value = trimmed.toLongLong(&ok);
    return ok;
}

// The functions SQLite calls.

QVariant argument(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        return {};
    }
}

void result(sqlite3_context* context, const QVariant& value)
{
    if (value.isNull()) {
        sqlite3_result_null(context);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
        sqlite3_result_int64(context, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_result_double(context, value.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_result_blob64(context, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        sqlite3_result_text64(context, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
        return;
    }
    }
}

// Runs a conversion for SQLite: its failure becomes the statement's error with the server's text.
template <typename Work> void guarded(sqlite3_context* context, Work work)
{
    try {
        result(context, work());
    } catch (const EngineError& e) {
        sqlite3_result_error(context, e.message().toUtf8().constData(), -1);
    }
}

enum class Operator
{
    Add,
    Subtract,
    Multiply,
    Divide,
    Modulo
};

const char* operatorWord(Operator op)
{
    switch (op) {
    case Operator::Add:
        return "add";
    case Operator::Subtract:
        return "subtract";
    case Operator::Multiply:
        return "multiply";
    case Operator::Divide:
        return "divide";
    case Operator::Modulo:
        return "modulo";
    }
    return "";
}

bool isNumber(const QVariant& value)
{
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Double;
}

// Text meeting a number is converted to that number's type, as the server's type precedence has it.
QVariant asNumberLike(const QVariant& text, const QVariant& other)
{
    const QString value = text.toString();
    if (other.typeId() == QMetaType::LongLong) {
        qint64 number = 0;
        if (!wholeNumber(value, &number) || number < intLow || number > intHigh)
            raise(Text::ConvertVarchar, {value, u"int"_s});
        return QVariant(qlonglong(number));
    }
    bool ok = false;
    const QString trimmed = value.trimmed();
    const double number = trimmed.isEmpty() ? 0.0 : trimmed.toDouble(&ok);
    if (!ok && !trimmed.isEmpty())
        raise(Text::ConvertType, {u"float"_s});
    return QVariant(number);
}

QVariant integerArithmetic(Operator op, qint64 a, qint64 b)
{
    // Operands inside int's range are int, and so is the result; wider ones come from numeric values.
    const bool asInt = a >= intLow && a <= intHigh && b >= intLow && b <= intHigh;
    qint64 value = 0;
    bool overflow = false;
    switch (op) {
    case Operator::Add:
        overflow = __builtin_add_overflow(a, b, &value);
        break;
    case Operator::Subtract:
        overflow = __builtin_sub_overflow(a, b, &value);
        break;
    case Operator::Multiply:
        overflow = __builtin_mul_overflow(a, b, &value);
        break;
    case Operator::Divide:
    case Operator::Modulo:
        if (b == 0)
            raise(Text::DivideByZero);
        if (b == -1 && a == std::numeric_limits<qint64>::min())
            overflow = true;
        else
            value = op == Operator::Divide ? a / b : a % b;
        break;
    }
    if (overflow || (asInt && (value < intLow || value > intHigh)))
        raise(Text::ArithmeticOverflow, {asInt ? u"int"_s : u"numeric"_s});
    return QVariant(qlonglong(value));
}

QVariant arithmetic(Operator op, QVariant a, QVariant b)
{
    if (a.isNull() || b.isNull())
        return {};
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (op == Operator::Add && aText && bText)
        return QVariant(a.toString() + b.toString());
    const bool aBytes = a.typeId() == QMetaType::QByteArray;
    const bool bBytes = b.typeId() == QMetaType::QByteArray;
    if (op == Operator::Add && aBytes && bBytes)
        return QVariant(a.toByteArray() + b.toByteArray());
    if ((aText && bText) || aBytes || bBytes) {
        auto typeOf = [](const QVariant& v) {
            return v.typeId() == QMetaType::QString      ? u"varchar"_s
                   : v.typeId() == QMetaType::QByteArray ? u"varbinary"_s
                   : v.typeId() == QMetaType::LongLong   ? u"int"_s
                                                         : u"float"_s;
        };
        raise(Text::IncompatibleOperands, {typeOf(a), typeOf(b), operatorWord(op)});
    }
    if (aText)
        a = asNumberLike(a, b);
    if (bText)
        b = asNumberLike(b, a);
    Q_ASSERT(isNumber(a) && isNumber(b));
    if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong)
        return integerArithmetic(op, a.toLongLong(), b.toLongLong());
    const double x = a.toDouble();
    const double y = b.toDouble();
    switch (op) {
    case Operator::Add:
        return QVariant(x + y);
    case Operator::Subtract:
        return QVariant(x - y);
    case Operator::Multiply:
        return QVariant(x * y);
    case Operator::Divide:
    case Operator::Modulo:
        if (y == 0.0)
            raise(Text::DivideByZero);
        return QVariant(op == Operator::Divide ? x / y : std::fmod(x, y));
    }
    return {};
}

// velka_arith('PROGRAM', a, b, ...): PROGRAM in postfix order, v taking the next operand, + - * / % the two
// last values, n negating the last.
void arithmeticFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    guarded(context, [&] {
        const QString program = argument(values[0]).toString();
        std::vector<QVariant> stack;
        int next = 1;
        auto pop = [&] {
            if (stack.empty())
                throw EngineError(u"velka_arith: the program does not match the operands."_s);
            QVariant value = std::move(stack.back());
            stack.pop_back();
            return value;
        };
        for (const QChar step : program) {
            if (step == u'v') {
                if (next >= count)
                    throw EngineError(u"velka_arith: the program does not match the operands."_s);
                stack.push_back(argument(values[next++]));
            } else if (step == u'n') {
                stack.push_back(arithmetic(Operator::Subtract, QVariant(qlonglong(0)), pop()));
            } else {
                const QVariant right = pop();
                const QVariant left = pop();
                const Operator op = step == u'+'   ? Operator::Add
                                    : step == u'-' ? Operator::Subtract
                                    : step == u'*' ? Operator::Multiply
                                    : step == u'/' ? Operator::Divide
                                                   : Operator::Modulo;
                stack.push_back(arithmetic(op, left, right));
            }
        }
        if (stack.size() != 1 || next != count)
            throw EngineError(u"velka_arith: the program does not match the operands."_s);
        return stack.front();
    });
}

void dateTimeFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    guarded(context, [&] { return toDateTime(argument(values[0])); });
}

void integerFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    guarded(context, [&] {
        return toInteger(argument(values[0]),
                         QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(values[1]))));
    });
}

// velka_substring(x, start, length) as the server counts: characters start to start + length - 1 of x, those
// before the first left out (start 0 or below gives fewer); a negative length is refused.
void substringFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    guarded(context, [&]() -> QVariant {
        const QVariant value = argument(values[0]);
        const QVariant startValue = argument(values[1]);
        const QVariant lengthValue = argument(values[2]);
        if (value.isNull() || startValue.isNull() || lengthValue.isNull())
            return {};
        const qint64 length = lengthValue.toLongLong();
        if (length < 0)
            raise(Text::SubstringLength);
        const qint64 start = startValue.toLongLong();
        const qint64 size =
            value.typeId() == QMetaType::QByteArray ? value.toByteArray().size() : value.toString().size();
        const qint64 from = std::clamp<qint64>(start, 1, size + 1);
        const qint64 to = std::clamp<qint64>(start > std::numeric_limits<qint64>::max() - length
                                                 ? std::numeric_limits<qint64>::max()
                                                 : start + length,
                                             1, size + 1);
        if (value.typeId() == QMetaType::QByteArray)
            return QVariant(value.toByteArray().mid(from - 1, std::max<qint64>(0, to - from)));
        return QVariant(value.toString().mid(from - 1, std::max<qint64>(0, to - from)));
    });
}

// velka_abs(x): abs(-2147483648) overflows int, as on the server.
void absFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    guarded(context, [&]() -> QVariant {
        const QVariant value = argument(values[0]);
        if (value.typeId() == QMetaType::LongLong) {
            const qint64 number = value.toLongLong();
            const bool asInt = number >= intLow && number <= intHigh;
            if (number == std::numeric_limits<qint64>::min() || (asInt && -number > intHigh))
                raise(Text::ArithmeticOverflow, {asInt ? u"int"_s : u"numeric"_s});
            return QVariant(qlonglong(number < 0 ? -number : number));
        }
        if (value.typeId() == QMetaType::Double)
            return QVariant(std::abs(value.toDouble()));
        if (value.typeId() == QMetaType::QString)
            return QVariant(std::abs(asNumberLike(value, QVariant(0.0)).toDouble()));
        return value;
    });
}

} // namespace

namespace {

const std::pair<const char*, DataType> typeNames[] = {
    {"varchar", DataType::VarChar},   {"char", DataType::Char},       {"text", DataType::Text},
    {"image", DataType::Image},       {"bit", DataType::Bit},         {"tinyint", DataType::TinyInt},
    {"smallint", DataType::SmallInt}, {"int", DataType::Int},         {"float", DataType::Float},
    {"datetime", DataType::DateTime}, {"numeric", DataType::Numeric}, {"varbinary", DataType::VarBinary},
};

} // namespace

std::optional<DataType> typeNamed(const QString& declared)
{
    const QString name = asciiLower(declared);
    if (name == u"integer"_s)
        return DataType::Int;
    if (name == u"decimal"_s)
        return DataType::Numeric;
    for (const auto& [spelling, type] : typeNames) {
        if (name == QLatin1StringView(spelling) && type != DataType::VarBinary)
            return type;
    }
    return std::nullopt;
}

QString typeName(DataType type)
{
    for (const auto& [spelling, known] : typeNames) {
        if (known == type)
            return QString::fromLatin1(spelling);
    }
    return QString();
}

std::optional<TypeSpec> declaredType(const QString& declared, int first, int second)
{
    const std::optional<DataType> known = typeNamed(declared);
    if (!known)
        raise(Text::TypeNotFound, {1, declared});
    TypeSpec type;
    type.type = *known;
    const bool text = type.type == DataType::VarChar || type.type == DataType::Char;
    if (first >= 0) {
        if (text) {
            if (first < 1 || first > 8000 || second >= 0)
                raise(Text::SizeTooLarge, {first, typeName(type.type)});
            type.length = first;
        } else if (type.type == DataType::Numeric) {
            if (first < 1 || first > 38 || second > first)
                raise(Text::ScaleOverPrecision);
            type.precision = first;
            type.scale = second < 0 ? 0 : second;
        } else if (type.type != DataType::Float) { // float(n) is taken and kept as float
            return std::nullopt;
        }
    }
    if (text && type.length < 0)
        type.length = 1;
    if (type.type == DataType::Numeric && type.precision < 0) {
        type.precision = 18;
        type.scale = 0;
    }
    return type;
}

bool isTextType(DataType type)
{
    return type == DataType::VarChar || type == DataType::Char || type == DataType::Text;
}

const IntegerRange* integerRange(DataType type)
{
    static const IntegerRange tinyint{"tinyint", 0, 255};
    static const IntegerRange smallint{"smallint", -32768, 32767};
    static const IntegerRange integer{"int", intLow, intHigh};
    switch (type) {
    case DataType::TinyInt:
        return &tinyint;
    case DataType::SmallInt:
        return &smallint;
    case DataType::Int:
        return &integer;
    default:
        return nullptr;
    }
}

QString typeText(const TypeSpec& type)
{
    if (type.length > 0)
        return typeName(type.type) + u'(' + QString::number(type.length) + u')';
    if (type.type == DataType::Numeric)
        return u"numeric(%1,%2)"_s.arg(type.precision).arg(type.scale);
    return typeName(type.type);
}

TypeSpec parseDeclaredType(const QString& declared)
{
    TypeSpec type;
    QString text = asciiLower(declared).trimmed();
    const qsizetype open = text.indexOf(u'(');
    if (open > 0) {
        const QStringList numbers = text.mid(open + 1).chopped(text.endsWith(u')') ? 1 : 0).split(u',');
        text = text.left(open).trimmed();
        if (text == u"numeric"_s || text == u"decimal"_s) {
            type.precision = numbers.value(0).trimmed().toInt();
            type.scale = numbers.value(1).trimmed().toInt();
        } else {
            type.length = numbers.value(0).trimmed().toInt();
        }
    }
    if (const std::optional<DataType> known = typeNamed(text)) {
        type.type = *known;
    } else {
        const QString upper = text.toUpper();
        type.type = upper.contains(u"INT"_s) ? DataType::Int
                    : upper.contains(u"CHAR"_s) || upper.contains(u"CLOB"_s) || upper.contains(u"TEXT"_s)
                        ? DataType::Text
                    : upper.isEmpty() || upper.contains(u"BLOB"_s) ? DataType::Image
                    : upper.contains(u"REAL"_s) || upper.contains(u"FLOA"_s) || upper.contains(u"DOUB"_s)
                        ? DataType::Float
                        : DataType::Numeric;
    }
    return type;
}

QString dateTimeText(const QDateTime& value)
{
    // Kept as local time, as it is read back.
    const QDateTime local = value.toLocalTime();
    const QTime time = local.time();
    const qint64 ticks = qint64(time.msecsSinceStartOfDay() / 1000) * ticksPerSecond +
                         std::llround(time.msec() * ticksPerSecond / 1000.0);
    return dateTimeText(local.date(), ticks);
}

QVariant toDateTime(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return dateTimeText(value.toDateTime());
    case QMetaType::QDate:
        return dateTimeText(value.toDate(), 0);
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return dateTimeText(dayZero(), value.toLongLong() * ticksPerDay);
    case QMetaType::Double:
    case QMetaType::Float: {
        const double days = value.toDouble();
        if (!std::isfinite(days) || std::abs(days) > 1e7)
            raise(Text::ArithmeticOverflow, {u"datetime"_s});
        return dateTimeText(dayZero(), std::llround(days * double(ticksPerDay)));
    }
    case QMetaType::QByteArray:
        raise(Text::ImplicitConversion, {u"varbinary"_s, u"datetime"_s});
    default:
        return dateTimeFromText(value.toString());
    }
}

QVariant toInteger(const QVariant& value, const QString& type)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = std::trunc(value.toDouble());
        // Far out of range it stays as it is, and the column's range check refuses it.
        if (std::abs(number) < 9e18)
            return QVariant(qlonglong(number));
        return value;
    }
    case QMetaType::QString: {
        qint64 number = 0;
        if (!wholeNumber(value.toString(), &number))
            raise(Text::ConvertVarchar, {value.toString(), type});
        return QVariant(qlonglong(number));
    }
    default:
        return value;
    }
}

QVariant storedValue(const TypeSpec& type, const QVariant& value)
{
    if (type.type == DataType::DateTime)
        return toDateTime(value);
    return value;
}

void registerFunctions(embedded::SqliteDb& db)
{
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    struct Function
    {
        const char* name;
        int arguments;
        void (*call)(sqlite3_context*, int, sqlite3_value**);
    };
    static const Function functions[] = {
        {"velka_datetime", 1, dateTimeFunction}, {"velka_int", 2, integerFunction},
        {"velka_arith", -1, arithmeticFunction}, {"velka_substring", 3, substringFunction},
        {"velka_abs", 1, absFunction},
    };
    for (const Function& function : functions) {
        if (sqlite3_create_function_v2(db.handle(), function.name, function.arguments, flags, nullptr,
                                       function.call, nullptr, nullptr, nullptr) != SQLITE_OK)
            db.raise();
    }
}

} // namespace engine::tsql
