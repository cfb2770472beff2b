#include "engine/embedded/tsql/errors.h"

#include "engine/engineerror.h"

#include <QRegularExpression>

#include <vector>

using namespace Qt::StringLiterals;

namespace engine::tsql {

namespace {

// Each text a statement can meet (those with a severity) as a pattern its filled-in messages match.
const std::vector<QRegularExpression>& patterns()
{
    static const std::vector<QRegularExpression> all = [] {
        static const QRegularExpression field(u"%[1-9]"_s);
        std::vector<QRegularExpression> list;
        for (const texts::Entry& entry : texts::entries()) {
            if (entry.severity == 0)
                continue;
            const QString text = QString::fromUtf16(entry.text);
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

void raise(Text error, std::initializer_list<texts::Field> fields)
{
    throw EngineError(texts::format(error, fields));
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
        Text error;
    };
    static const Mapping mappings[] = {
        {"^sub-select returns \\d+ columns - expected 1$", Text::SubqueryOneColumn},
        {"^\\d+ values for \\d+ columns$", Text::InsertColumnCount},
        {"^parser stack overflow$", Text::NestedTooDeeply},
        {"^Expression tree is too large", Text::NestedTooDeeply},
        {"^too many terms in compound SELECT$", Text::NestedTooDeeply},
        {"^too many arguments on function", Text::NestedTooDeeply},
        {"^SELECTs to the left and right of .* do not have the same number of result columns$",
         Text::UnionColumnCount},
        {"ORDER BY term does not match any column in the result set$", Text::OrderByNotInUnion},
        {"^misuse of aggregate", Text::AggregateInWhere},
        {"^aggregate functions are not allowed in the GROUP BY clause$", Text::AggregateInGroupBy},
        {"^no such column: (?:.*\\.)?(.*)$", Text::InvalidColumnName},
        {"^no such table: (?:main\\.)?(.*)$", Text::InvalidObjectName},
        {"^no such function: (.*)$", Text::NotAFunction},
        {"^ambiguous column name: (?:.*\\.)?(.*)$", Text::AmbiguousColumn},
        {"^too many SQL variables$", Text::TooManyParameters},
        {"^string or blob too big$", Text::Truncated},
        {"^database is locked$", Text::LockTimeout},
        {"^integer overflow$", Text::ArithmeticOverflow},
    };
    for (const Mapping& mapping : mappings) {
        const QRegularExpression pattern(QString::fromLatin1(mapping.pattern));
        const QRegularExpressionMatch match = pattern.match(sqliteMessage);
        if (!match.hasMatch())
            continue;
        if (mapping.error == Text::ArithmeticOverflow)
            return texts::format(mapping.error, {u"bigint"_s});
        return texts::format(mapping.error, {match.captured(1)});
    }
    if (sqliteMessage.startsWith(u"database or disk is full"_s))
        return texts::format(Text::DiskFull, {databaseName});
    if (sqliteMessage.startsWith(u"attempt to write a readonly database"_s))
        return texts::format(Text::ReadOnlyDatabase, {databaseName});
    return sqliteOwn ? texts::format(Text::InternalError) : sqliteMessage;
}

} // namespace engine::tsql
