#pragma once

#include "engine/embedded/tsql/ast.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

#include <optional>

namespace engine::embedded {
class SqliteDb;
}

namespace engine::tsql {

// The server's data types as this engine keeps them: their names and aliases, lengths, ranges, and the
// conversions between them and the values SQLite holds.

// The type a name declares, aliases resolved (integer is int, decimal is numeric); nullopt for an unknown
// one.
std::optional<DataType> typeNamed(const QString& declared);
// The server's name of a type, in lower case: "varchar", "datetime"; empty for Unknown and Null.
QString typeName(DataType type);
bool isTextType(DataType type);
// A column's type as declared, with its length or precision and scale (first, second; -1 where not
// written), lengths and precisions checked and defaulted as the server does. nullopt when the type takes no
// such numbers (a syntax error); throws the server's text for an unknown type or a number out of range.
std::optional<TypeSpec> declaredType(const QString& declared, int first, int second);

struct IntegerRange
{
    const char* type;
    qint64 low;
    qint64 high;
};
// tinyint, smallint, int; nullptr for any other type.
const IntegerRange* integerRange(DataType type);

// As SQLite declares the column: "varchar(10)", "numeric(5,1)", "int".
QString typeText(const TypeSpec& type);
// The reverse of typeText, also for tables made before the catalogue existed: a type SQLite's own would be is
// taken by SQLite's rules of affinity (INTEGER is int, REAL float, BLOB image, TEXT text).
TypeSpec parseDeclaredType(const QString& declared);

// datetime is kept as text in one form, "yyyy-MM-ddTHH:mm:ss.zzz", so that text order is time order. Its
// clock ticks in three hundredths of a second: milliseconds end in 0, 3 or 7.
QString dateTimeText(const QDateTime& value);
// A value of any kind made a datetime in that form, as the server converts it: text in the forms
// yyyymmdd, yymmdd, yyyy-mm-dd (or / or .), each with an optional time "hh:mi[:ss[.fff]] [AM|PM]" after a
// blank or T, a time alone (on 1900-01-01), the empty text (1900-01-01); a number as days since 1900-01-01.
// Null stays null. Throws EngineError with the server's text.
QVariant toDateTime(const QVariant& value);
// A value made an integer as the server stores it in an integer column: a fraction is cut off, text must
// be a whole number. The column's range is checked where it is stored.
QVariant toInteger(const QVariant& value, const QString& type);

// The value a stored column of that type receives from value.
QVariant storedValue(const TypeSpec& type, const QVariant& value);

// Makes the conversions and the server's arithmetic known to SQLite on db:
// velka_datetime(x), velka_int(x), velka_arith('PROGRAM', a, b, ...) of + - * / % and negation in postfix
// order, velka_substring(x, start, length), velka_abs(x).
void registerFunctions(embedded::SqliteDb& db);

} // namespace engine::tsql
