#pragma once

#include <QString>
#include <QStringList>

namespace engine::odbc {

// A batch whose named parameters are positional markers.
struct MarkedBatch
{
    QString sql;
    QStringList parameterNames; // one per '?', in order, as written without the ':'
    QString usedDatabase;       // the database the batch's last USE names, empty when it has none
};

// Replaces every :name parameter of the T-SQL batch with '?'. A ':x' inside a string, a bracketed or quoted
// name or a comment is text, not a parameter, and stays as it is. A USE is found the same way.
MarkedBatch positionalMarkers(const QString& batch);

} // namespace engine::odbc
