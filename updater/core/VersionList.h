#pragma once

#include "app/TextLines.h"

#include <QString>
#include <QStringList>

// The value of Key in the version list: the first line that contains Key anywhere (exact case), read from the
// position after Key's length, at most 255 characters, blanks and control characters trimmed; empty when no
// line contains Key.
void ListeDegerBul(const QStringList& Lines, const QString& Key, QString& Value);

using app::splitLines;
using app::trimControls;
