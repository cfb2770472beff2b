#pragma once

#include <QStringList>

// The updater's one argument: the first argument counts when, trimmed of blanks and control characters at both
// ends, it is exactly "1". Every other argument is ignored. `arguments` includes the program name at index 0.
bool TerminalUpdateArgument(const QStringList& arguments);
