#pragma once

#include <QString>

namespace enginesetup {

// What the set-up program does when it runs: installs the engine beside the program folder and, where no
// server exists yet, asks in the server dialog for its name and sa password and creates it (the dialog's
// "&Vazgeç" creates none). Errors are shown in the error box. Returns the program's exit code.
int runSetupProgram(const QString& programFolder);

} // namespace enginesetup
