/*
 * Splits script lines into batches at each line that trims to exactly "GO". The separators
 * themselves are dropped, a batch of only blank lines is dropped, and lines after the final
 * separator are never returned.
 */
#include "ScriptBatches.h"

#include "app/TextLines.h"

#include <algorithm>

using namespace Qt::StringLiterals;

QList<QStringList> scriptBatches(const QStringList& lines)
{
    QList<QStringList> batches;
    QStringList batch;
    for (const QString& line : lines) {
        if (app::trimControls(line) != u"GO"_s) {
            batch.append(line);
            continue;
        }
        const bool blank = std::all_of(batch.cbegin(), batch.cend(),
                                       [](const QString& text) { return app::trimControls(text).isEmpty(); });
        if (!blank)
            batches.append(batch);
        batch.clear();
    }
    return batches;
}
