#include "engine/embedded/tsql/tokenizer.h"

using namespace Qt::StringLiterals;

namespace engine::tsql {

namespace {

// Character classes of the ASCII characters; every other character is a letter when Unicode says so, else
// illegal. Short names, so that the table shows sixteen characters a row.
enum CharClass : unsigned char
{
    CcSp, // blanks: space, tab, line feed, vertical tab, form feed, carriage return
    CcDg, // 0 - 9
    CcLt, // a letter, also _ and #, which may start a name
    CcDl, // $: inside a name only
    CcN,  // N: a letter, or the prefix of a Unicode string
    CcAt, // @
    CcQt, // '
    CcDq, // "
    CcBr, // [
    CcMi, // -
    CcSl, // /
    CcCo, // :
    CcDt, // .
    CcLs, // <
    CcGt, // >
    CcEq, // =
    CcBg, // !
    CcOp, // + * % & | ^ ~
    CcCm, // ,
    CcLp, // (
    CcRp, // )
    CcSc, // ;
    CcXx, // a character the language has no use for
};

// clang-format off
constexpr CharClass charClassTable[128] = {
/*         x0    x1    x2    x3    x4    x5    x6    x7    x8    x9    xa    xb    xc    xd    xe    xf */
/* 0x */ CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcSp, CcSp, CcSp, CcSp, CcSp, CcXx, CcXx,
/* 1x */ CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx, CcXx,
/* 2x */ CcSp, CcBg, CcDq, CcLt, CcDl, CcOp, CcOp, CcQt, CcLp, CcRp, CcOp, CcOp, CcCm, CcMi, CcDt, CcSl,
/* 3x */ CcDg, CcDg, CcDg, CcDg, CcDg, CcDg, CcDg, CcDg, CcDg, CcDg, CcCo, CcSc, CcLs, CcEq, CcGt, CcXx,
/* 4x */ CcAt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcN,  CcLt,
/* 5x */ CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcBr, CcXx, CcXx, CcOp, CcLt,
/* 6x */ CcXx, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcN,  CcLt,
/* 7x */ CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcLt, CcXx, CcOp, CcXx, CcOp, CcXx,
};
// clang-format on

CharClass classOf(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 128)
        return charClassTable[u];
    if (c.isLetter())
        return CcLt;
    if (c.isSpace())
        return CcSp;
    return CcXx;
}

bool isNameChar(QChar c)
{
    const CharClass cc = classOf(c);
    return cc == CcLt || cc == CcN || cc == CcDg || cc == CcAt || cc == CcDl;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isDigit(QStringView sql, qsizetype i)
{
    return i < sql.size() && classOf(sql[i]) == CcDg;
}

// The end of a quoted run opened at open with closer, the closer doubled inside; -1 when it never closes.
qsizetype quotedEnd(QStringView sql, qsizetype open, QChar closer)
{
    for (qsizetype i = open + 1; i < sql.size(); ++i) {
        if (sql[i] == closer) {
            if (i + 1 < sql.size() && sql[i + 1] == closer) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return -1;
}

Token quoted(QStringView sql, qsizetype pos, qsizetype open, QChar closer, TokenKind kind)
{
    const qsizetype end = quotedEnd(sql, open, closer);
    if (end < 0)
        return {TokenKind::Illegal, pos, sql.size() - pos};
    return {kind, pos, end - pos};
}

Token number(QStringView sql, qsizetype pos)
{
    qsizetype i = pos;
    while (isDigit(sql, i))
        ++i;
    if (i < sql.size() && sql[i] == u'.') {
        ++i;
        while (isDigit(sql, i))
            ++i;
    }
    if (i < sql.size() && (sql[i] == u'e' || sql[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < sql.size() && (sql[j] == u'+' || sql[j] == u'-'))
            ++j;
        if (isDigit(sql, j)) {
            i = j;
            while (isDigit(sql, i))
                ++i;
        }
    }
    return {TokenKind::Number, pos, i - pos};
}

} // namespace

Token nextToken(QStringView sql, qsizetype pos)
{
    const qsizetype n = sql.size();
    if (pos >= n)
        return {TokenKind::End, n, 0};
    const QChar c = sql[pos];
    const QChar next = pos + 1 < n ? sql[pos + 1] : QChar();
    switch (classOf(c)) {
    case CcSp: {
        qsizetype i = pos + 1;
        while (i < n && classOf(sql[i]) == CcSp)
            ++i;
        return {TokenKind::Space, pos, i - pos};
    }
    case CcDg:
        if (c == u'0' && (next == u'x' || next == u'X')) {
            qsizetype i = pos + 2;
            while (i < n && isHexDigit(sql[i]))
                ++i;
            return {TokenKind::Binary, pos, i - pos};
        }
        return number(sql, pos);
    case CcDt:
        if (isDigit(sql, pos + 1))
            return number(sql, pos);
        return {TokenKind::Dot, pos, 1};
    case CcN:
        if (next == u'\'')
            return quoted(sql, pos, pos + 1, u'\'', TokenKind::String);
        [[fallthrough]];
    case CcLt: {
        qsizetype i = pos + 1;
        while (i < n && isNameChar(sql[i]))
            ++i;
        return {TokenKind::Identifier, pos, i - pos, keywordOf(sql.mid(pos, i - pos))};
    }
    case CcAt: {
        qsizetype i = pos + 1;
        if (i < n && sql[i] == u'@')
            ++i;
        const qsizetype nameStart = i;
        while (i < n && isNameChar(sql[i]))
            ++i;
        if (i == nameStart)
            return {TokenKind::Illegal, pos, i - pos};
        return {TokenKind::Variable, pos, i - pos};
    }
    case CcCo: {
        qsizetype i = pos + 1;
        while (i < n && isNameChar(sql[i]))
            ++i;
        if (i == pos + 1)
            return {TokenKind::Illegal, pos, 1};
        return {TokenKind::Parameter, pos, i - pos};
    }
    case CcQt:
        return quoted(sql, pos, pos, u'\'', TokenKind::String);
    case CcDq:
        return quoted(sql, pos, pos, u'"', TokenKind::QuotedIdentifier);
    case CcBr:
        return quoted(sql, pos, pos, u']', TokenKind::QuotedIdentifier);
    case CcMi:
        if (next == u'-') {
            qsizetype i = pos + 2;
            while (i < n && sql[i] != u'\n')
                ++i;
            return {TokenKind::Comment, pos, i - pos};
        }
        return {TokenKind::Operator, pos, 1};
    case CcSl:
        if (next == u'*') {
            // Block comments nest.
            int depth = 1;
            qsizetype i = pos + 2;
            while (i < n && depth > 0) {
                if (sql[i] == u'/' && i + 1 < n && sql[i + 1] == u'*') {
                    ++depth;
                    i += 2;
                } else if (sql[i] == u'*' && i + 1 < n && sql[i + 1] == u'/') {
                    --depth;
                    i += 2;
                } else {
                    ++i;
                }
            }
            if (depth > 0)
                return {TokenKind::Illegal, pos, n - pos};
            return {TokenKind::Comment, pos, i - pos};
        }
        return {TokenKind::Operator, pos, 1};
    case CcLs:
        return {TokenKind::Operator, pos, (next == u'=' || next == u'>') ? 2 : 1};
    case CcGt:
        return {TokenKind::Operator, pos, next == u'=' ? 2 : 1};
    case CcEq:
    case CcOp:
        return {TokenKind::Operator, pos, 1};
    case CcBg:
        if (next == u'=' || next == u'<' || next == u'>')
            return {TokenKind::Operator, pos, 2};
        return {TokenKind::Illegal, pos, 1};
    case CcCm:
        return {TokenKind::Comma, pos, 1};
    case CcLp:
        return {TokenKind::LeftParen, pos, 1};
    case CcRp:
        return {TokenKind::RightParen, pos, 1};
    case CcSc:
        return {TokenKind::Semicolon, pos, 1};
    case CcDl:
    case CcXx:
        break;
    }
    // A surrogate pair is one character to the reader.
    const qsizetype width = c.isHighSurrogate() && pos + 1 < n && sql[pos + 1].isLowSurrogate() ? 2 : 1;
    return {TokenKind::Illegal, pos, width};
}

std::vector<Token> tokenize(QStringView sql)
{
    std::vector<Token> tokens;
    qsizetype pos = 0;
    for (;;) {
        const Token token = nextToken(sql, pos);
        tokens.push_back(token);
        if (token.kind == TokenKind::End)
            return tokens;
        pos = token.end();
    }
}

QStringView tokenText(QStringView sql, const Token& token)
{
    return sql.mid(token.begin, token.length);
}

QString identifierName(QStringView sql, const Token& token)
{
    const QStringView text = tokenText(sql, token);
    if (token.kind != TokenKind::QuotedIdentifier || text.size() < 2)
        return text.toString();
    const QChar closer = text.front() == u'[' ? u']' : u'"';
    QString name = text.mid(1, text.size() - 2).toString();
    name.replace(QString(2, closer), QString(closer));
    return name;
}

QString stringValue(QStringView sql, const Token& token)
{
    QStringView text = tokenText(sql, token);
    if (!text.isEmpty() && text.front() != u'\'')
        text = text.mid(1);
    if (text.size() < 2)
        return {};
    QString value = text.mid(1, text.size() - 2).toString();
    value.replace(u"''"_s, u"'"_s);
    return value;
}

Keyword keywordOf(QStringView word)
{
    if (word.size() > qsizetype(maxKeywordLength))
        return Keyword::None;
    char upper[maxKeywordLength];
    for (qsizetype i = 0; i < word.size(); ++i) {
        const char16_t c = word[i].unicode();
        if (c >= 128)
            return Keyword::None;
        upper[i] = c >= u'a' && c <= u'z' ? char(c - (u'a' - u'A')) : char(c);
    }
    const std::string_view folded(upper, size_t(word.size()));
    const auto found = std::lower_bound(
        std::begin(keywordList), std::end(keywordList), folded,
        [](const KeywordEntry& entry, std::string_view text) { return entry.spelling < text; });
    if (found == std::end(keywordList) || found->spelling != folded)
        return Keyword::None;
    return found->code;
}

} // namespace engine::tsql
