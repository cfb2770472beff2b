#include "engine/embedded/tsql/parser.h"

#include "engine/embedded/tsql/errors.h"
#include "engine/embedded/tsql/tokenizer.h"
#include "engine/embedded/tsql/types.h"
#include "engine/engineerror.h"
#include "engine/names.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace engine::tsql {

QString ObjectName::displayName() const
{
    QString text;
    if (!database.isEmpty())
        text = database + u'.' + owner + u'.';
    else if (!owner.isEmpty())
        text = owner + u'.';
    return text + name;
}

namespace {

class Parser
{
public:
    explicit Parser(QStringView sql) : m_sql(sql)
    {
        for (const Token& token : tokenize(sql)) {
            if (token.kind == TokenKind::Illegal)
                illegal(token);
            if (token.kind != TokenKind::Space && token.kind != TokenKind::Comment)
                m_tokens.push_back(token);
        }
    }

    std::vector<StatementPtr> batch()
    {
        std::vector<StatementPtr> statements;
        for (;;) {
            while (at(TokenKind::Semicolon))
                ++m_pos;
            if (at(TokenKind::End))
                return statements;
            // A statement of the batch itself is no level of nesting: those inside IF and BEGIN are.
            const qsizetype position = peek().begin;
            statements.push_back(statementBody());
            statements.back()->position = position;
        }
    }

    ObjectName singleName()
    {
        ObjectName result = objectName();
        if (!at(TokenKind::End))
            syntaxError();
        return result;
    }

private:
    // --- tokens -------------------------------------------------------------------------------------------

    const Token& peek(int ahead = 0) const
    {
        const size_t index = std::min(m_pos + size_t(ahead), m_tokens.size() - 1);
        return m_tokens[index];
    }
    bool at(TokenKind kind, int ahead = 0) const { return peek(ahead).kind == kind; }
    bool atKeyword(Keyword word, int ahead = 0) const { return peek(ahead).keyword == word; }
    bool atOperator(QStringView op, int ahead = 0) const
    {
        return at(TokenKind::Operator, ahead) && tokenText(m_sql, peek(ahead)) == op;
    }
    bool acceptKeyword(Keyword word)
    {
        if (!atKeyword(word))
            return false;
        ++m_pos;
        return true;
    }
    bool accept(TokenKind kind)
    {
        if (!at(kind))
            return false;
        ++m_pos;
        return true;
    }
    void expectKeyword(Keyword word)
    {
        if (!acceptKeyword(word))
            syntaxError();
    }
    void expect(TokenKind kind)
    {
        if (!accept(kind))
            syntaxError();
    }

    bool isReserved(const Token& token) const
    {
        return token.kind == TokenKind::Identifier && isReservedKeyword(token.keyword);
    }
    bool atName(int ahead = 0) const
    {
        const Token& token = peek(ahead);
        return token.kind == TokenKind::QuotedIdentifier ||
               (token.kind == TokenKind::Identifier && !isReserved(token));
    }

    [[noreturn]] void illegal(const Token& token) const
    {
        const QStringView text = tokenText(m_sql, token);
        const qsizetype lineStart = m_sql.left(token.begin).lastIndexOf(u'\n') + 1;
        const qsizetype line = m_sql.left(token.begin).count(u'\n') + 1;
        const qint64 character = token.begin - lineStart + 1;
        if (text.startsWith(u'\'') || text.startsWith(u"N'"))
            raise(Text::UnclosedQuotation, {text.mid(text.indexOf(u'\'') + 1), qint64(line), character});
        if (text.startsWith(u"/*"))
            raise(Text::MissingEndComment);
        raise(Text::SyntaxNearAt, {text.left(20), qint64(line), character});
    }

    // Past these bounds a batch fails instead of exhausting the stack, here or in the interpreter's walk.
    // maxNesting counts parentheses, subqueries, BEGIN, IF and NOT.
    static constexpr int maxNesting = 128;
    static constexpr qsizetype maxNameLength = 128;
    static constexpr int maxOperatorDepth = 512;
    // SQLite refuses a compound SELECT of more terms.
    static constexpr int maxUnionTerms = 500;

    [[noreturn]] static void tooDeep() { raise(Text::NestedTooDeeply); }

    [[noreturn]] void syntaxError() const
    {
        const Token& token = peek();
        if (token.kind == TokenKind::End) {
            // At the end SQL Server names the last token it read.
            if (m_tokens.size() < 2)
                raise(Text::SyntaxNear, {QString()});
            const Token& last = m_tokens[m_tokens.size() - 2];
            raise(isReserved(last) ? Text::SyntaxNearKeyword : Text::SyntaxNear, {tokenText(m_sql, last)});
        }
        raise(isReserved(token) ? Text::SyntaxNearKeyword : Text::SyntaxNear, {tokenText(m_sql, token)});
    }

    QString name()
    {
        if (!atName())
            syntaxError();
        return checkedLength(identifierName(m_sql, m_tokens[m_pos++]));
    }

    static QString checkedLength(const QString& name)
    {
        if (name.size() > maxNameLength)
            raise(Text::IdentifierTooLong, {name.left(maxNameLength)});
        return name;
    }

    // [server.][database.][owner.]name, parts left empty as in master..sysdatabases.
    ObjectName objectName()
    {
        ObjectName result;
        result.position = peek().begin;
        QStringList parts{name()};
        while (at(TokenKind::Dot) && parts.size() < 4) {
            ++m_pos;
            if (at(TokenKind::Dot)) {
                parts.append(QString());
                continue;
            }
            parts.append(name());
        }
        if (parts.last().isEmpty())
            syntaxError();
        result.name = parts.takeLast();
        if (!parts.isEmpty())
            result.owner = parts.takeLast();
        if (!parts.isEmpty())
            result.database = parts.takeLast();
        result.hasServer = !parts.isEmpty();
        return result;
    }

    QStringList nameList()
    {
        expect(TokenKind::LeftParen);
        QStringList names{name()};
        acceptKeyword(Keyword::Asc) || acceptKeyword(Keyword::Desc);
        while (accept(TokenKind::Comma)) {
            names.append(name());
            acceptKeyword(Keyword::Asc) || acceptKeyword(Keyword::Desc);
        }
        expect(TokenKind::RightParen);
        return names;
    }

    // ON [PRIMARY], TEXTIMAGE_ON [PRIMARY]: one filegroup is all there is.
    void filegroups()
    {
        for (;;) {
            if (atKeyword(Keyword::On) && (atName(1) || atKeyword(Keyword::Primary, 1))) {
                m_pos += 2;
            } else if (atKeyword(Keyword::TextimageOn)) {
                ++m_pos;
                if (!acceptKeyword(Keyword::Primary))
                    name();
            } else {
                return;
            }
        }
    }

    // --- statements ---------------------------------------------------------------------------------------

    // Guards the recursion of nested statements, parentheses and subqueries against a stack overflow.
    class Nesting
    {
    public:
        explicit Nesting(int& depth) : m_depth(depth)
        {
            if (++m_depth > maxNesting)
                tooDeep();
        }
        ~Nesting() { --m_depth; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        int& m_depth;
    };

    StatementPtr statement()
    {
        const Nesting nesting(m_depth);
        const qsizetype position = peek().begin;
        StatementPtr result = statementBody();
        result->position = position;
        return result;
    }

    StatementPtr statementBody()
    {
        if (atKeyword(Keyword::Select)) {
            auto stmt = std::make_unique<SelectStmt>();
            stmt->select = selectStatement();
            return stmt;
        }
        if (acceptKeyword(Keyword::Use)) {
            auto stmt = std::make_unique<UseStmt>();
            stmt->database = name();
            return stmt;
        }
        if (acceptKeyword(Keyword::If)) {
            auto stmt = std::make_unique<IfStmt>();
            stmt->condition = condition();
            stmt->then = statement();
            while (accept(TokenKind::Semicolon)) {
            }
            if (acceptKeyword(Keyword::Else))
                stmt->otherwise = statement();
            return stmt;
        }
        if (acceptKeyword(Keyword::Begin)) {
            auto stmt = std::make_unique<BlockStmt>();
            for (;;) {
                while (accept(TokenKind::Semicolon)) {
                }
                if (acceptKeyword(Keyword::End))
                    return stmt;
                if (at(TokenKind::End))
                    syntaxError();
                stmt->body.push_back(statement());
            }
        }
        if (acceptKeyword(Keyword::Create))
            return create();
        if (acceptKeyword(Keyword::Alter))
            return alterTable();
        if (acceptKeyword(Keyword::Insert))
            return insert();
        if (acceptKeyword(Keyword::Update))
            return update();
        if (acceptKeyword(Keyword::Delete)) {
            auto stmt = std::make_unique<DeleteStmt>();
            acceptKeyword(Keyword::From);
            stmt->table = objectName();
            if (acceptKeyword(Keyword::Where))
                stmt->where = expression();
            return stmt;
        }
        if (acceptKeyword(Keyword::Drop)) {
            expectKeyword(Keyword::Table);
            auto stmt = std::make_unique<DropTableStmt>();
            stmt->table = objectName();
            return stmt;
        }
        if (acceptKeyword(Keyword::Exec) || acceptKeyword(Keyword::Execute))
            return exec();
        syntaxError();
    }

    StatementPtr create()
    {
        if (acceptKeyword(Keyword::Database)) {
            auto stmt = std::make_unique<CreateDatabaseStmt>();
            stmt->name = name();
            return stmt;
        }
        if (acceptKeyword(Keyword::Table))
            return createTable();
        const bool unique = acceptKeyword(Keyword::Unique);
        acceptKeyword(Keyword::Clustered) || acceptKeyword(Keyword::Nonclustered);
        expectKeyword(Keyword::Index);
        auto stmt = std::make_unique<CreateIndexStmt>();
        stmt->unique = unique;
        stmt->name = name();
        expectKeyword(Keyword::On);
        stmt->table = objectName();
        stmt->columns = nameList();
        filegroups();
        return stmt;
    }

    TypeSpec typeSpec()
    {
        const QString declared = name();
        int first = -1;
        int second = -1;
        if (accept(TokenKind::LeftParen)) {
            first = integer();
            if (accept(TokenKind::Comma))
                second = integer();
            expect(TokenKind::RightParen);
        }
        const std::optional<TypeSpec> type = declaredType(declared, first, second);
        if (!type)
            syntaxError();
        return *type;
    }

    int integer()
    {
        const bool negative = at(TokenKind::Operator) && atOperator(u"-");
        if (negative)
            ++m_pos;
        if (!at(TokenKind::Number))
            syntaxError();
        bool ok = false;
        const qint64 value = tokenText(m_sql, m_tokens[m_pos]).toLongLong(&ok);
        if (!ok || value > 2147483647)
            syntaxError();
        ++m_pos;
        return int(negative ? -value : value);
    }

    std::optional<KeyDefinition> keyKind(const QString& name)
    {
        KeyDefinition key;
        key.name = name;
        if (acceptKeyword(Keyword::Primary)) {
            expectKeyword(Keyword::Key);
            key.primary = true;
        } else if (!acceptKeyword(Keyword::Unique)) {
            return std::nullopt;
        }
        acceptKeyword(Keyword::Clustered) || acceptKeyword(Keyword::Nonclustered);
        return key;
    }

    StatementPtr createTable()
    {
        auto stmt = std::make_unique<CreateTableStmt>();
        stmt->table = objectName();
        expect(TokenKind::LeftParen);
        do {
            if (atKeyword(Keyword::Constraint) || atKeyword(Keyword::Primary) || atKeyword(Keyword::Unique)) {
                QString constraintName;
                if (acceptKeyword(Keyword::Constraint))
                    constraintName = name();
                std::optional<KeyDefinition> key = keyKind(constraintName);
                if (!key)
                    syntaxError();
                key->columns = nameList();
                filegroups();
                stmt->keys.push_back(*key);
                continue;
            }
            stmt->columns.push_back(columnDefinition());
        } while (accept(TokenKind::Comma));
        expect(TokenKind::RightParen);
        filegroups();
        return stmt;
    }

    ColumnDefinition columnDefinition()
    {
        ColumnDefinition column;
        column.name = name();
        column.type = typeSpec();
        for (;;) {
            QString constraintName;
            if (acceptKeyword(Keyword::Constraint))
                constraintName = name();
            if (acceptKeyword(Keyword::Not)) {
                expectKeyword(Keyword::Null);
                column.notNull = true;
            } else if (acceptKeyword(Keyword::Null)) {
                column.notNull = false;
            } else if (acceptKeyword(Keyword::Identity)) {
                column.identity = true;
                if (accept(TokenKind::LeftParen)) {
                    column.identitySeed = integer();
                    expect(TokenKind::Comma);
                    column.identityStep = integer();
                    expect(TokenKind::RightParen);
                }
            } else if (acceptKeyword(Keyword::Default)) {
                column.defaultName = constraintName;
                column.defaultValue = unary(); // a signed constant too: DEFAULT -1
            } else if (std::optional<KeyDefinition> key = keyKind(constraintName)) {
                key->columns = QStringList{column.name};
                column.key = key;
            } else if (!constraintName.isEmpty()) {
                syntaxError();
            } else {
                return column;
            }
        }
    }

    // ALTER TABLE t [WITH [NO]CHECK] ADD CONSTRAINT ... [, CONSTRAINT ...]: one statement per constraint.
    StatementPtr alterTable()
    {
        expectKeyword(Keyword::Table);
        const ObjectName table = objectName();
        if (acceptKeyword(Keyword::With)) {
            if (!acceptKeyword(Keyword::Nocheck))
                expectKeyword(Keyword::Check);
        }
        expectKeyword(Keyword::Add);
        StatementPtr first = addConstraint(table);
        if (!at(TokenKind::Comma))
            return first;
        auto block = std::make_unique<BlockStmt>();
        block->body.push_back(std::move(first));
        while (accept(TokenKind::Comma)) {
            const qsizetype position = peek().begin;
            block->body.push_back(addConstraint(table));
            block->body.back()->position = position;
        }
        return block;
    }

    StatementPtr addConstraint(const ObjectName& table)
    {
        expectKeyword(Keyword::Constraint);
        const QString constraintName = name();
        if (acceptKeyword(Keyword::Default)) {
            auto stmt = std::make_unique<AddDefaultStmt>();
            stmt->table = table;
            stmt->name = constraintName;
            stmt->value = unary();
            expectKeyword(Keyword::For);
            stmt->column = name();
            return stmt;
        }
        std::optional<KeyDefinition> key = keyKind(constraintName);
        if (!key)
            syntaxError();
        key->columns = nameList();
        filegroups();
        auto stmt = std::make_unique<AddKeyStmt>();
        stmt->table = table;
        stmt->key = *key;
        return stmt;
    }

    StatementPtr insert()
    {
        acceptKeyword(Keyword::Into);
        auto stmt = std::make_unique<InsertStmt>();
        stmt->table = objectName();
        if (at(TokenKind::LeftParen) && !atKeyword(Keyword::Select, 1))
            stmt->columns = nameList();
        if (acceptKeyword(Keyword::Default)) {
            expectKeyword(Keyword::Values);
            stmt->defaultValues = true;
        } else if (acceptKeyword(Keyword::Values)) {
            do {
                expect(TokenKind::LeftParen);
                std::vector<ExprPtr> row;
                row.push_back(expression());
                while (accept(TokenKind::Comma))
                    row.push_back(expression());
                expect(TokenKind::RightParen);
                stmt->rows.push_back(std::move(row));
            } while (accept(TokenKind::Comma));
        } else if (atKeyword(Keyword::Select)) {
            stmt->select = std::make_shared<SelectStatement>(selectStatement());
        } else {
            syntaxError();
        }
        return stmt;
    }

    StatementPtr update()
    {
        auto stmt = std::make_unique<UpdateStmt>();
        stmt->table = objectName();
        expectKeyword(Keyword::Set);
        do {
            Assignment assignment;
            assignment.column = name();
            if (!atOperator(u"="))
                syntaxError();
            ++m_pos;
            assignment.value = expression();
            stmt->assignments.push_back(std::move(assignment));
        } while (accept(TokenKind::Comma));
        if (acceptKeyword(Keyword::Where))
            stmt->where = expression();
        return stmt;
    }

    StatementPtr exec()
    {
        auto stmt = std::make_unique<ExecStmt>();
        stmt->procedure = objectName();
        if (at(TokenKind::End) || at(TokenKind::Semicolon) || isReserved(peek()))
            return stmt;
        do {
            ExecArgument argument;
            if (at(TokenKind::Variable) && atOperator(u"=", 1)) {
                argument.name = tokenText(m_sql, peek()).toString();
                m_pos += 2;
            }
            argument.value = primary();
            stmt->arguments.push_back(std::move(argument));
        } while (accept(TokenKind::Comma));
        return stmt;
    }

    // --- SELECT -------------------------------------------------------------------------------------------

    // A UNION chain is read in a loop, not by recursion: it may be long without being deep.
    SelectStatement selectStatement()
    {
        SelectStatement first = selectTerm();
        SelectStatement* last = &first;
        int terms = 1;
        while (acceptKeyword(Keyword::Union)) {
            if (++terms > maxUnionTerms)
                tooDeep();
            last->unionAll = acceptKeyword(Keyword::All);
            last->unionWith = std::make_shared<SelectStatement>(selectTerm());
            last = last->unionWith.get();
        }
        return first;
    }

    SelectStatement selectTerm()
    {
        expectKeyword(Keyword::Select);
        SelectStatement select;
        if (acceptKeyword(Keyword::Distinct))
            select.distinct = true;
        else
            acceptKeyword(Keyword::All);
        if (acceptKeyword(Keyword::Top)) {
            const bool parens = accept(TokenKind::LeftParen);
            select.top = integer();
            if (parens)
                expect(TokenKind::RightParen);
        }
        do {
            select.items.push_back(selectItem());
        } while (accept(TokenKind::Comma));
        if (acceptKeyword(Keyword::From)) {
            TableSource source;
            source.name = objectName();
            if (acceptKeyword(Keyword::As))
                source.alias = name();
            else if (atName())
                source.alias = name();
            select.from = source;
        }
        if (acceptKeyword(Keyword::Where))
            select.where = expression();
        if (acceptKeyword(Keyword::Group)) {
            expectKeyword(Keyword::By);
            do {
                select.groupBy.push_back(expression());
            } while (accept(TokenKind::Comma));
        }
        if (acceptKeyword(Keyword::Having))
            select.having = expression();
        if (acceptKeyword(Keyword::Order)) {
            expectKeyword(Keyword::By);
            do {
                OrderItem item;
                item.expr = expression();
                if (acceptKeyword(Keyword::Desc))
                    item.descending = true;
                else
                    acceptKeyword(Keyword::Asc);
                select.orderBy.push_back(std::move(item));
            } while (accept(TokenKind::Comma));
        }
        return select;
    }

    SelectItem selectItem()
    {
        SelectItem item;
        if (atOperator(u"*")) {
            ++m_pos;
            return item;
        }
        if (atName() && at(TokenKind::Dot, 1) && atOperator(u"*", 2)) {
            item.starQualifier = name();
            m_pos += 2;
            return item;
        }
        // alias = expression
        if (atName() && atOperator(u"=", 1) && !at(TokenKind::Dot, 1)) {
            item.alias = name();
            ++m_pos;
            item.expr = expression();
            return item;
        }
        item.expr = expression();
        if (acceptKeyword(Keyword::As)) {
            item.alias = at(TokenKind::String) ? stringValue(m_sql, m_tokens[m_pos++]) : name();
        } else if (atName()) {
            item.alias = name();
        } else if (at(TokenKind::String)) {
            item.alias = stringValue(m_sql, m_tokens[m_pos++]);
        }
        return item;
    }

    // --- expressions --------------------------------------------------------------------------------------

    // A search condition; IF takes one without parentheses around EXISTS.
    ExprPtr condition() { return expression(); }

    ExprPtr expression() { return orExpression(); }

    // An expression inside parentheses: one level of nesting.
    ExprPtr nestedExpression()
    {
        const Nesting nesting(m_depth);
        return orExpression();
    }

    SelectStatement nestedSelect()
    {
        const Nesting nesting(m_depth);
        return selectStatement();
    }

    ExprPtr binary(const QString& op, ExprPtr left, ExprPtr right, qsizetype position)
    {
        auto expr = std::make_unique<Expr>();
        expr->kind = ExprKind::Binary_;
        expr->text = op;
        expr->position = position;
        // A long chain of operators is a deep tree for every later recursion over it.
        expr->depth = std::max(left->depth, right->depth) + 1;
        if (expr->depth > maxOperatorDepth)
            tooDeep();
        expr->args.push_back(std::move(left));
        expr->args.push_back(std::move(right));
        return expr;
    }

    ExprPtr orExpression()
    {
        ExprPtr left = andExpression();
        while (atKeyword(Keyword::Or)) {
            const qsizetype position = peek().begin;
            ++m_pos;
            left = binary(u"OR"_s, std::move(left), andExpression(), position);
        }
        return left;
    }

    ExprPtr andExpression()
    {
        ExprPtr left = notExpression();
        while (atKeyword(Keyword::And)) {
            const qsizetype position = peek().begin;
            ++m_pos;
            left = binary(u"AND"_s, std::move(left), notExpression(), position);
        }
        return left;
    }

    ExprPtr notExpression()
    {
        if (atKeyword(Keyword::Not)) {
            const Nesting nesting(m_depth);
            auto expr = std::make_unique<Expr>();
            expr->kind = ExprKind::Unary;
            expr->text = u"NOT"_s;
            expr->position = peek().begin;
            ++m_pos;
            expr->args.push_back(notExpression());
            return expr;
        }
        return predicate();
    }

    ExprPtr predicate()
    {
        ExprPtr left = additive();
        const qsizetype position = peek().begin;
        if (at(TokenKind::Operator)) {
            const QString op = tokenText(m_sql, peek()).toString();
            static const QSet<QString> comparisons{u"="_s,  u"<>"_s, u"!="_s, u"<"_s, u">"_s,
                                                   u"<="_s, u">="_s, u"!<"_s, u"!>"_s};
            if (comparisons.contains(op)) {
                ++m_pos;
                return binary(op, std::move(left), additive(), position);
            }
            return left;
        }
        if (acceptKeyword(Keyword::Is)) {
            auto expr = std::make_unique<Expr>();
            expr->kind = ExprKind::IsNull;
            expr->position = position;
            expr->negated = acceptKeyword(Keyword::Not);
            expectKeyword(Keyword::Null);
            expr->args.push_back(std::move(left));
            return expr;
        }
        const bool negated =
            atKeyword(Keyword::Not) &&
            (atKeyword(Keyword::In, 1) || atKeyword(Keyword::Like, 1) || atKeyword(Keyword::Between, 1));
        if (negated)
            ++m_pos;
        if (acceptKeyword(Keyword::Like)) {
            ExprPtr expr = binary(u"LIKE"_s, std::move(left), additive(), position);
            if (!negated)
                return expr;
            auto notExpr = std::make_unique<Expr>();
            notExpr->kind = ExprKind::Unary;
            notExpr->text = u"NOT"_s;
            notExpr->args.push_back(std::move(expr));
            return notExpr;
        }
        if (acceptKeyword(Keyword::Between)) {
            auto expr = std::make_unique<Expr>();
            expr->kind = ExprKind::Between;
            expr->negated = negated;
            expr->position = position;
            expr->args.push_back(std::move(left));
            expr->args.push_back(additive());
            expectKeyword(Keyword::And);
            expr->args.push_back(additive());
            return expr;
        }
        if (acceptKeyword(Keyword::In)) {
            auto expr = std::make_unique<Expr>();
            expr->negated = negated;
            expr->position = position;
            expr->args.push_back(std::move(left));
            expect(TokenKind::LeftParen);
            if (atKeyword(Keyword::Select)) {
                expr->kind = ExprKind::InSubquery;
                expr->subquery = std::make_shared<SelectStatement>(nestedSelect());
            } else {
                expr->kind = ExprKind::InList;
                do {
                    expr->args.push_back(nestedExpression());
                } while (accept(TokenKind::Comma));
            }
            expect(TokenKind::RightParen);
            return expr;
        }
        if (negated)
            syntaxError();
        return left;
    }

    ExprPtr additive()
    {
        ExprPtr left = multiplicative();
        while (atOperator(u"+") || atOperator(u"-") || atOperator(u"&") || atOperator(u"|") ||
               atOperator(u"^")) {
            const qsizetype position = peek().begin;
            const QString op = tokenText(m_sql, m_tokens[m_pos++]).toString();
            left = binary(op, std::move(left), multiplicative(), position);
        }
        return left;
    }

    ExprPtr multiplicative()
    {
        ExprPtr left = unary();
        while (atOperator(u"*") || atOperator(u"/") || atOperator(u"%")) {
            const qsizetype position = peek().begin;
            const QString op = tokenText(m_sql, m_tokens[m_pos++]).toString();
            left = binary(op, std::move(left), unary(), position);
        }
        return left;
    }

    ExprPtr unary()
    {
        if (atOperator(u"-") || atOperator(u"+") || atOperator(u"~")) {
            const Nesting nesting(m_depth);
            auto expr = std::make_unique<Expr>();
            expr->kind = ExprKind::Unary;
            expr->position = peek().begin;
            expr->text = tokenText(m_sql, m_tokens[m_pos++]).toString();
            expr->args.push_back(unary());
            return expr;
        }
        return primary();
    }

    ExprPtr primary()
    {
        auto expr = std::make_unique<Expr>();
        const Token& token = peek();
        expr->position = token.begin;
        switch (token.kind) {
        case TokenKind::Number:
            expr->kind = ExprKind::Number;
            expr->text = tokenText(m_sql, token).toString();
            ++m_pos;
            return expr;
        case TokenKind::String:
            expr->kind = ExprKind::String;
            expr->value = stringValue(m_sql, token);
            ++m_pos;
            return expr;
        case TokenKind::Binary:
            expr->kind = ExprKind::Binary;
            expr->value = QByteArray::fromHex(tokenText(m_sql, token).mid(2).toLatin1());
            if (token.length % 2 == 1) // an odd digit count starts with a zero nibble
                expr->value = QByteArray::fromHex("0" + tokenText(m_sql, token).mid(2).toLatin1());
            ++m_pos;
            return expr;
        case TokenKind::Parameter:
            expr->kind = ExprKind::Parameter;
            expr->text = tokenText(m_sql, token).mid(1).toString();
            ++m_pos;
            return expr;
        case TokenKind::Variable:
            expr->kind = ExprKind::Variable;
            expr->text = checkedLength(tokenText(m_sql, token).toString());
            ++m_pos;
            return expr;
        case TokenKind::LeftParen: {
            ++m_pos;
            if (atKeyword(Keyword::Select)) {
                expr->kind = ExprKind::Subquery;
                expr->subquery = std::make_shared<SelectStatement>(nestedSelect());
                expect(TokenKind::RightParen);
                return expr;
            }
            ExprPtr inner = nestedExpression();
            expect(TokenKind::RightParen);
            return inner;
        }
        default:
            break;
        }
        if (acceptKeyword(Keyword::Null)) {
            expr->kind = ExprKind::Null;
            return expr;
        }
        if (acceptKeyword(Keyword::Exists)) {
            expr->kind = ExprKind::Exists;
            expect(TokenKind::LeftParen);
            if (!atKeyword(Keyword::Select))
                syntaxError();
            expr->subquery = std::make_shared<SelectStatement>(nestedSelect());
            expect(TokenKind::RightParen);
            return expr;
        }
        if (!atName())
            syntaxError();
        // A function call or a column name of up to four parts.
        if (at(TokenKind::LeftParen, 1)) {
            expr->kind = ExprKind::Function;
            expr->text = asciiLower(name());
            ++m_pos;
            if (atOperator(u"*") && at(TokenKind::RightParen, 1)) {
                auto star = std::make_unique<Expr>();
                star->kind = ExprKind::Star;
                expr->args.push_back(std::move(star));
                ++m_pos;
            } else if (!at(TokenKind::RightParen)) {
                expr->distinct = acceptKeyword(Keyword::Distinct);
                do {
                    expr->args.push_back(nestedExpression());
                } while (accept(TokenKind::Comma));
            }
            expect(TokenKind::RightParen);
            return expr;
        }
        expr->kind = ExprKind::Column;
        expr->names.append(name());
        while (at(TokenKind::Dot) && expr->names.size() < 4) {
            ++m_pos;
            expr->names.append(name());
        }
        return expr;
    }

    QStringView m_sql;
    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace

ObjectName parseObjectName(QStringView text)
{
    Parser parser(text);
    return parser.singleName();
}

std::vector<StatementPtr> parseBatch(QStringView sql)
{
    Parser parser(sql);
    return parser.batch();
}

} // namespace engine::tsql
