#include "engine/embedded/tsql/tokenizer.h"

#include <QTest>

using namespace Qt::StringLiterals;
using engine::tsql::Keyword;
using engine::tsql::Token;
using engine::tsql::TokenKind;

Q_DECLARE_METATYPE(engine::tsql::Keyword)

namespace {

QString kindName(TokenKind kind)
{
    switch (kind) {
    case TokenKind::Space:
        return u"space"_s;
    case TokenKind::Comment:
        return u"comment"_s;
    case TokenKind::String:
        return u"string"_s;
    case TokenKind::Number:
        return u"number"_s;
    case TokenKind::Binary:
        return u"binary"_s;
    case TokenKind::Identifier:
        return u"id"_s;
    case TokenKind::QuotedIdentifier:
        return u"qid"_s;
    case TokenKind::Variable:
        return u"var"_s;
    case TokenKind::Parameter:
        return u"param"_s;
    case TokenKind::Operator:
        return u"op"_s;
    case TokenKind::Dot:
        return u"dot"_s;
    case TokenKind::Comma:
        return u"comma"_s;
    case TokenKind::LeftParen:
        return u"("_s;
    case TokenKind::RightParen:
        return u")"_s;
    case TokenKind::Semicolon:
        return u";"_s;
    case TokenKind::Illegal:
        return u"illegal"_s;
    case TokenKind::End:
        return u"end"_s;
    }
    return u"?"_s;
}

} // namespace

class tst_TsqlTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void tokens_data();
    void tokens();
    void namesAndStringValues_data();
    void namesAndStringValues();
    void keywordsFoldAsciiOnly_data();
    void keywordsFoldAsciiOnly();
    void everyKeywordIsFoundBySpelling();
    void everyPrefixEndsCleanly();
};

void tst_TsqlTokenizer::tokens_data()
{
    QTest::addColumn<QString>("sql");
    // Every token but blanks, as kind:text, separated by a bar.
    QTest::addColumn<QString>("expected");
    QTest::newRow("parameter outside strings")
        << u"select * from master..sysdatabases where name=:FirmaDB"_s
        << u"id:select|op:*|id:from|id:master|dot:.|dot:.|id:sysdatabases|id:where|id:name|op:=|param::FirmaDB"_s;
    QTest::newRow("a parameter-like text inside a string stays in it")
        << u"select ':x', N'a'':y'"_s << u"id:select|string:':x'|comma:,|string:N'a'':y'"_s;
    QTest::newRow("brackets with a doubled closer and a colon inside")
        << u"[dbo].[PK_:x]]y]"_s << u"qid:[dbo]|dot:.|qid:[PK_:x]]y]"_s;
    QTest::newRow("double-quoted names") << u"\"a\"\"b\".c"_s << u"qid:\"a\"\"b\"|dot:.|id:c"_s;
    QTest::newRow("line comment hides a parameter")
        << u"if not exists(select 1) --2 :p\nbegin"_s
        << u"id:if|id:not|id:exists|(:(|id:select|number:1|):)|comment:--2 :p|id:begin"_s;
    QTest::newRow("nested block comment")
        << u"a /* x /* :y */ z */ b"_s << u"id:a|comment:/* x /* :y */ z */|id:b"_s;
    QTest::newRow("numbers, binaries, operators")
        << u"1.5e3 .5 0x0A1b <> != >= !< -1"_s
        << u"number:1.5e3|number:.5|binary:0x0A1b|op:<>|op:!=|op:>=|op:!<|op:-|number:1"_s;
    QTest::newRow("variables and temporary names")
        << u"@loginame = @@ERROR, #t"_s << u"var:@loginame|op:=|var:@@ERROR|comma:,|id:#t"_s;
    QTest::newRow("identifier that starts like a Unicode string")
        << u"Name N'x'"_s << u"id:Name|string:N'x'"_s;
    QTest::newRow("letters beyond ASCII in names") << u"YÖNETİCİ"_s << u"id:YÖNETİCİ"_s;
    QTest::newRow("unterminated string") << u"select 'abc"_s << u"id:select|illegal:'abc"_s;
    QTest::newRow("unterminated bracket") << u"select [abc"_s << u"id:select|illegal:[abc"_s;
    QTest::newRow("unterminated comment") << u"a /* /* */"_s << u"id:a|illegal:/* /* */"_s;
    QTest::newRow("characters without a use")
        << u"a ? `b` \\"_s << u"id:a|illegal:?|illegal:`|id:b|illegal:`|illegal:\\"_s;
    QTest::newRow("lone colon and at sign") << u": @"_s << u"illegal::|illegal:@"_s;
    QTest::newRow("statement separators") << u"use x;go"_s << u"id:use|id:x|;:;|id:go"_s;
}

void tst_TsqlTokenizer::tokens()
{
    QFETCH(QString, sql);
    QFETCH(QString, expected);
    const std::vector<Token> tokens = engine::tsql::tokenize(sql);
    QStringList parts;
    qsizetype pos = 0;
    for (const Token& token : tokens) {
        QCOMPARE(token.begin, pos); // tokens cover the text without gaps
        pos = token.end();
        if (token.kind == TokenKind::Space)
            continue;
        if (token.kind == TokenKind::End)
            break;
        parts.append(kindName(token.kind) + u':' + engine::tsql::tokenText(sql, token).toString());
    }
    QCOMPARE(pos, sql.size());
    QCOMPARE(tokens.back().kind, TokenKind::End);
    QCOMPARE(parts.join(u'|'), expected);
}

void tst_TsqlTokenizer::namesAndStringValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("value");
    QTest::newRow("bracketed name") << u"[PK_x]]y]"_s << u"PK_x]y"_s;
    QTest::newRow("double-quoted name") << u"\"a\"\"b\""_s << u"a\"b"_s;
    QTest::newRow("plain name") << u"Modul"_s << u"Modul"_s;
    QTest::newRow("string with doubled quote") << u"'it''s'"_s << u"it's"_s;
    QTest::newRow("Unicode string") << u"N'[dbo].[X]'"_s << u"[dbo].[X]"_s;
    QTest::newRow("empty string") << u"''"_s << u""_s;
}

void tst_TsqlTokenizer::namesAndStringValues()
{
    QFETCH(QString, text);
    QFETCH(QString, value);
    const Token token = engine::tsql::nextToken(text, 0);
    QCOMPARE(token.length, text.size());
    if (token.kind == TokenKind::String)
        QCOMPARE(engine::tsql::stringValue(text, token), value);
    else
        QCOMPARE(engine::tsql::identifierName(text, token), value);
}

void tst_TsqlTokenizer::keywordsFoldAsciiOnly_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<Keyword>("keyword");
    QTest::addColumn<bool>("reserved");
    QTest::newRow("lower case") << u"select"_s << Keyword::Select << true;
    QTest::newRow("upper case") << u"SELECT"_s << Keyword::Select << true;
    QTest::newRow("mixed case") << u"sElEcT"_s << Keyword::Select << true;
    QTest::newRow("an underscore inside") << u"textimage_on"_s << Keyword::TextimageOn << false;
    QTest::newRow("a keyword that is not reserved") << u"NoCheck"_s << Keyword::Nocheck << false;
    // Under a Turkish locale i and I pair with dotted and dotless letters; only ASCII folds.
    QTest::newRow("dotless i is not I") << u"ınsert"_s << Keyword::None << false;
    QTest::newRow("dotless i is not I, reserved word") << u"ıf"_s << Keyword::None << false;
    QTest::newRow("dotted capital I is not I") << u"İN"_s << Keyword::None << false;
    QTest::newRow("the Kelvin sign is not K") << u"\u212AEY"_s << Keyword::None << false;
    QTest::newRow("a longer word") << u"selects"_s << Keyword::None << false;
    QTest::newRow("a prefix") << u"sel"_s << Keyword::None << false;
    QTest::newRow("longer than every keyword") << u"nonclusteredness"_s << Keyword::None << false;
    QTest::newRow("a quoted keyword is a name") << u"[select]"_s << Keyword::None << false;
    QTest::newRow("a variable is a name") << u"@select"_s << Keyword::None << false;
}

void tst_TsqlTokenizer::keywordsFoldAsciiOnly()
{
    QFETCH(QString, sql);
    QFETCH(Keyword, keyword);
    QFETCH(bool, reserved);
    const Token token = engine::tsql::nextToken(sql, 0);
    QCOMPARE(token.length, sql.size());
    QCOMPARE(token.keyword, keyword);
    QCOMPARE(engine::tsql::isReservedKeyword(token.keyword), reserved);
}

void tst_TsqlTokenizer::everyKeywordIsFoundBySpelling()
{
    for (const engine::tsql::KeywordEntry& entry : engine::tsql::keywordList) {
        const QString spelling = QString::fromLatin1(entry.spelling.data(), qsizetype(entry.spelling.size()));
        QCOMPARE(engine::tsql::keywordOf(spelling), entry.code);
        QCOMPARE(engine::tsql::keywordOf(spelling.toLower()), entry.code);
    }
}

void tst_TsqlTokenizer::everyPrefixEndsCleanly()
{
    // Every cut of a text with each quoting form gives tokens that cover it exactly and end.
    const QString sql =
        u"if not exists(select * from [dbo].[x]]y] where n=N'a''b' /* c /* d */ */ and \"q\"=:p) --e"_s;
    for (qsizetype cut = 0; cut <= sql.size(); ++cut) {
        const QString part = sql.left(cut);
        const std::vector<Token> tokens = engine::tsql::tokenize(part);
        QVERIFY(!tokens.empty());
        QCOMPARE(tokens.back().end(), part.size());
        for (const Token& token : tokens) {
            QVERIFY(token.end() <= part.size());
            QVERIFY(token.kind == TokenKind::End || token.length > 0);
        }
    }
}

QTEST_GUILESS_MAIN(tst_TsqlTokenizer)
#include "tst_tsql_tokenizer.moc"
