#include "engine/odbc/markers.h"

#include "engine/embedded/tsql/tokenizer.h"

using namespace Qt::StringLiterals;

namespace engine::odbc {

MarkedBatch positionalMarkers(const QString& batch)
{
    MarkedBatch marked;
    qsizetype copied = 0;
    const std::vector<tsql::Token> tokens = tsql::tokenize(batch);
    for (size_t i = 0; i < tokens.size(); ++i) {
        const tsql::Token& token = tokens.at(i);
        if (token.kind == tsql::TokenKind::Identifier && token.keyword == tsql::Keyword::Use) {
            size_t next = i + 1;
            while (next < tokens.size() && (tokens.at(next).kind == tsql::TokenKind::Space ||
                                            tokens.at(next).kind == tsql::TokenKind::Comment))
                ++next;
            if (next < tokens.size() && (tokens.at(next).kind == tsql::TokenKind::Identifier ||
                                         tokens.at(next).kind == tsql::TokenKind::QuotedIdentifier))
                marked.usedDatabase = tsql::identifierName(batch, tokens.at(next));
        }
        if (token.kind != tsql::TokenKind::Parameter)
            continue;
        marked.sql += QStringView(batch).mid(copied, token.begin - copied);
        marked.sql += u'?';
        marked.parameterNames.append(tsql::tokenText(batch, token).mid(1).toString());
        copied = token.end();
    }
    marked.sql += QStringView(batch).mid(copied);
    return marked;
}

} // namespace engine::odbc
