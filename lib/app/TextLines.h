#pragma once

#include <QString>
#include <QStringList>

namespace app {

// Splits a text into lines as the programs' files are read: CR LF, LF and CR each end a line, and a break at
// the very end starts no further line.
QStringList splitLines(const QString& text);

// Removes blanks and control characters at both ends.
QString trimControls(const QString& text);

} // namespace app
