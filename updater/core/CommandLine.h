#pragma once

#include <QStringList>

// The updater's one argument: the first argument counts when, trimmed of blanks and control characters at
// both ends, it is exactly "1". Every other argument is ignored. `arguments` includes the program name at
// index 0.
bool TerminalUpdateArgument(const QStringList& arguments);

// The program's command line as the update steps read it: what start-up was given, else
// QCoreApplication::arguments(). Start-up records its arguments here, so a test's start-up arguments are the
// ones every later step sees.
QStringList programArguments();
void setProgramArguments(const QStringList& arguments);
// Forgets the recorded arguments (tests), so QCoreApplication::arguments() counts again.
void resetProgramArguments();
