#include "engine/embedded/tsql/errors.h"

#include "engine/engineerror.h"

#include <QRegularExpression>

#include <vector>

using namespace Qt::StringLiterals;

namespace engine::tsql {

namespace {

constexpr ErrorEntry entries[] = {
#define VELKA_TSQL_ERROR_ENTRY(id, number, severity, text) {number, severity, text},
    VELKA_TSQL_ERRORS(VELKA_TSQL_ERROR_ENTRY)
#undef VELKA_TSQL_ERROR_ENTRY
};

// Each text of the table as a pattern its filled-in messages match.
const std::vector<QRegularExpression>& patterns()
{
    static const std::vector<QRegularExpression> all = [] {
        static const QRegularExpression field(u"%[1-9]"_s);
        std::vector<QRegularExpression> list;
        for (const ErrorEntry& entry : entries) {
            const QString text = QString::fromUtf8(entry.text);
            QString pattern;
            qsizetype done = 0;
            for (QRegularExpressionMatchIterator it = field.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch match = it.next();
                pattern += QRegularExpression::escape(text.mid(done, match.capturedStart() - done)) + u".*"_s;
                done = match.capturedEnd();
            }
            pattern += QRegularExpression::escape(text.mid(done));
            list.emplace_back(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
        }
        return list;
    }();
    return all;
}

} // namespace

const ErrorEntry& errorEntry(Error error)
{
    return entries[int(error)];
}

QString errorText(Error error, std::initializer_list<Field> fields)
{
    const QString text = QString::fromUtf8(errorEntry(error).text);
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'%' && i + 1 < text.size() && text.at(i + 1) >= u'1' && text.at(i + 1) <= u'9') {
            const qsizetype index = text.at(i + 1).unicode() - u'1';
            if (index < qsizetype(fields.size()))
                result += (fields.begin() + index)->text();
            ++i;
            continue;
        }
        result += c;
    }
    return result;
}

void raise(Error error, std::initializer_list<Field> fields)
{
    throw EngineError(errorText(error, fields));
}

bool isServerText(const QString& message)
{
    for (const QRegularExpression& pattern : patterns()) {
        if (pattern.match(message).hasMatch())
            return true;
    }
    return false;
}

QString fromSqlite(const QString& sqliteMessage, const QString& databaseName, bool sqliteOwn)
{
    if (isServerText(sqliteMessage))
        return sqliteMessage;
    struct Mapping
    {
        const char* pattern; // SQLite's wording; its first group, if any, is the message's field
        Error error;
    };
    static const Mapping mappings[] = {
        {"^sub-select returns \\d+ columns - expected 1$", Error::SubqueryOneColumn},
        {"^\\d+ values for \\d+ columns$", Error::InsertColumnCount},
        {"^parser stack overflow$", Error::NestedTooDeeply},
        {"^Expression tree is too large", Error::NestedTooDeeply},
        {"^too many terms in compound SELECT$", Error::NestedTooDeeply},
        {"^too many arguments on function", Error::NestedTooDeeply},
        {"^SELECTs to the left and right of .* do not have the same number of result columns$",
         Error::UnionColumnCount},
        {"ORDER BY term does not match any column in the result set$", Error::OrderByNotInUnion},
        {"^misuse of aggregate", Error::AggregateInWhere},
        {"^aggregate functions are not allowed in the GROUP BY clause$", Error::AggregateInGroupBy},
        {"^no such column: (?:.*\\.)?(.*)$", Error::InvalidColumnName},
        {"^no such table: (?:main\\.)?(.*)$", Error::InvalidObjectName},
        {"^no such function: (.*)$", Error::NotAFunction},
        {"^ambiguous column name: (?:.*\\.)?(.*)$", Error::AmbiguousColumn},
        {"^too many SQL variables$", Error::TooManyParameters},
        {"^string or blob too big$", Error::Truncated},
        {"^database is locked$", Error::LockTimeout},
        {"^integer overflow$", Error::ArithmeticOverflow},
    };
    for (const Mapping& mapping : mappings) {
        const QRegularExpression pattern(QString::fromLatin1(mapping.pattern));
        const QRegularExpressionMatch match = pattern.match(sqliteMessage);
        if (!match.hasMatch())
            continue;
        if (mapping.error == Error::ArithmeticOverflow)
            return errorText(mapping.error, {u"bigint"_s});
        return errorText(mapping.error, {match.captured(1)});
    }
    if (sqliteMessage.startsWith(u"database or disk is full"_s))
        return errorText(Error::DiskFull, {databaseName});
    if (sqliteMessage.startsWith(u"attempt to write a readonly database"_s))
        return errorText(Error::ReadOnlyDatabase, {databaseName});
    return sqliteOwn ? errorText(Error::InternalError) : sqliteMessage;
}

} // namespace engine::tsql
