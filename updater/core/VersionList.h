#pragma once

#include <QString>
#include <QStringList>

// The value of Key in the version list: the first line that contains Key anywhere (exact case), read from the
// position after Key's length, at most 255 characters, blanks and control characters trimmed; empty when no line
// contains Key.
void ListeDegerBul(const QStringList& Lines, const QString& Key, QString& Value);

// Splits a body into lines: CR LF, LF and CR each end a line; a break at the very end starts no further line.
QStringList splitLines(const QString& text);

// Removes blanks and control characters at both ends.
QString trimControls(const QString& text);
