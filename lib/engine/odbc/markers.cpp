#include "engine/odbc/markers.h"

#include "engine/embedded/tsql/tokenizer.h"

namespace engine::odbc {

MarkedBatch positionalMarkers(const QString& batch)
{
    MarkedBatch marked;
    qsizetype copied = 0;
    for (const tsql::Token& token : tsql::tokenize(batch)) {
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
