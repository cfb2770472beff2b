#pragma once

// The words the front end knows, each once: its code, its spelling and whether it is reserved. The tokenizer
// gives every plain word its code here (ASCII case folded only); the parser compares codes.

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace engine::tsql {

enum class Keyword : unsigned char
{
    None, // a plain word that is no keyword: a name
    Add,
    All,
    Alter,
    And,
    Any,
    As,
    Asc,
    Begin,
    Between,
    By,
    Case,
    Check,
    Clustered,
    Column,
    Constraint,
    Create,
    Database,
    Default,
    Delete,
    Desc,
    Distinct,
    Drop,
    Else,
    End,
    Exec,
    Execute,
    Exists,
    For,
    Foreign,
    From,
    Group,
    Having,
    Identity,
    If,
    In,
    Index,
    Insert,
    Into,
    Is,
    Join,
    Key,
    Like,
    Nocheck,
    Nonclustered,
    Not,
    Null,
    Of,
    On,
    Or,
    Order,
    Primary,
    Procedure,
    References,
    Select,
    Set,
    Table,
    TextimageOn,
    Then,
    Top,
    Union,
    Unique,
    Update,
    Use,
    Values,
    Where,
    With,
};

struct KeywordEntry
{
    Keyword code;
    std::string_view spelling; // upper-case ASCII
    bool reserved;             // never a name unless quoted; messages call it a keyword
};

// In the order of the codes, which is alphabetical, so that a word is found by binary search.
inline constexpr KeywordEntry keywordList[] = {
    {Keyword::Add, "ADD", true},
    {Keyword::All, "ALL", true},
    {Keyword::Alter, "ALTER", true},
    {Keyword::And, "AND", true},
    {Keyword::Any, "ANY", true},
    {Keyword::As, "AS", true},
    {Keyword::Asc, "ASC", true},
    {Keyword::Begin, "BEGIN", true},
    {Keyword::Between, "BETWEEN", true},
    {Keyword::By, "BY", true},
    {Keyword::Case, "CASE", true},
    {Keyword::Check, "CHECK", true},
    {Keyword::Clustered, "CLUSTERED", true},
    {Keyword::Column, "COLUMN", true},
    {Keyword::Constraint, "CONSTRAINT", true},
    {Keyword::Create, "CREATE", true},
    {Keyword::Database, "DATABASE", true},
    {Keyword::Default, "DEFAULT", true},
    {Keyword::Delete, "DELETE", true},
    {Keyword::Desc, "DESC", true},
    {Keyword::Distinct, "DISTINCT", true},
    {Keyword::Drop, "DROP", true},
    {Keyword::Else, "ELSE", true},
    {Keyword::End, "END", true},
    {Keyword::Exec, "EXEC", true},
    {Keyword::Execute, "EXECUTE", true},
    {Keyword::Exists, "EXISTS", true},
    {Keyword::For, "FOR", true},
    {Keyword::Foreign, "FOREIGN", true},
    {Keyword::From, "FROM", true},
    {Keyword::Group, "GROUP", true},
    {Keyword::Having, "HAVING", true},
    {Keyword::Identity, "IDENTITY", true},
    {Keyword::If, "IF", true},
    {Keyword::In, "IN", true},
    {Keyword::Index, "INDEX", true},
    {Keyword::Insert, "INSERT", true},
    {Keyword::Into, "INTO", true},
    {Keyword::Is, "IS", true},
    {Keyword::Join, "JOIN", true},
    {Keyword::Key, "KEY", true},
    {Keyword::Like, "LIKE", true},
    {Keyword::Nocheck, "NOCHECK", false},
    {Keyword::Nonclustered, "NONCLUSTERED", true},
    {Keyword::Not, "NOT", true},
    {Keyword::Null, "NULL", true},
    {Keyword::Of, "OF", true},
    {Keyword::On, "ON", true},
    {Keyword::Or, "OR", true},
    {Keyword::Order, "ORDER", true},
    {Keyword::Primary, "PRIMARY", true},
    {Keyword::Procedure, "PROCEDURE", true},
    {Keyword::References, "REFERENCES", true},
    {Keyword::Select, "SELECT", true},
    {Keyword::Set, "SET", true},
    {Keyword::Table, "TABLE", true},
    {Keyword::TextimageOn, "TEXTIMAGE_ON", false},
    {Keyword::Then, "THEN", true},
    {Keyword::Top, "TOP", true},
    {Keyword::Union, "UNION", true},
    {Keyword::Unique, "UNIQUE", true},
    {Keyword::Update, "UPDATE", true},
    {Keyword::Use, "USE", true},
    {Keyword::Values, "VALUES", true},
    {Keyword::Where, "WHERE", true},
    {Keyword::With, "WITH", true},
};

inline constexpr std::size_t maxKeywordLength =
    std::max_element(
        std::begin(keywordList), std::end(keywordList),
        [](const KeywordEntry& a, const KeywordEntry& b) { return a.spelling.size() < b.spelling.size(); })
        ->spelling.size();

namespace detail {
constexpr bool keywordListInOrder()
{
    for (std::size_t i = 0; i < std::size(keywordList); ++i) {
        if (keywordList[i].code != Keyword(i + 1))
            return false;
        if (i > 0 && !(keywordList[i - 1].spelling < keywordList[i].spelling))
            return false;
    }
    return true;
}
} // namespace detail
static_assert(detail::keywordListInOrder(),
              "keywordList: one entry per code, in the codes' alphabetical order");

inline const KeywordEntry& keywordEntry(Keyword code)
{
    return keywordList[std::size_t(code) - 1];
}

inline bool isReservedKeyword(Keyword code)
{
    return code != Keyword::None && keywordEntry(code).reserved;
}

} // namespace engine::tsql
