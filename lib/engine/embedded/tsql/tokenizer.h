#pragma once

#include "engine/embedded/tsql/keywords.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace engine::tsql {

enum class TokenKind
{
    Space,            // blanks, tabs, line breaks
    Comment,          // -- to the end of the line, or /* ... */ (nested)
    String,           // '...' or N'...', quotes doubled inside
    Number,           // 12, 1.5, .5, 2e3
    Binary,           // 0x0A1B
    Identifier,       // a plain word: a name or a keyword (its code in Token::keyword)
    QuotedIdentifier, // [name] or "name", the closing character doubled inside
    Variable,         // @name, @@name
    Parameter,        // :name, a value bound by the caller
    Operator,         // = <> != < > <= >= !< !> + - * / % & | ^ ~
    Dot,
    Comma,
    LeftParen,
    RightParen,
    Semicolon,
    Illegal, // a character the language has no use for, or an unterminated string, name or comment
    End,
};

struct Token
{
    TokenKind kind = TokenKind::End;
    qsizetype begin = 0;
    qsizetype length = 0;
    Keyword keyword = Keyword::None; // of an Identifier spelling one, without regard to ASCII case

    qsizetype end() const { return begin + length; }
};

// The token starting at pos (End at or after the end of sql). Never reads past the end; an unterminated
// string, quoted name or comment is one Illegal token reaching to the end.
Token nextToken(QStringView sql, qsizetype pos);
// Every token of sql in order, blanks and comments included, ending with one End token.
std::vector<Token> tokenize(QStringView sql);

QStringView tokenText(QStringView sql, const Token& token);
// An Identifier or QuotedIdentifier as a name: brackets or quotes removed, doubled closers made single.
QString identifierName(QStringView sql, const Token& token);
// A String token's value: the N prefix and the quotes removed, doubled quotes made single.
QString stringValue(QStringView sql, const Token& token);
// The code of the keyword word spells, folding ASCII case only (no other letter is an ASCII one in disguise);
// None for any other word.
Keyword keywordOf(QStringView word);

} // namespace engine::tsql
