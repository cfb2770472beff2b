#pragma once

#include <QString>

#include <cstdint>

// Starts the command line as a child process in a console window of its own and waits for it without a time
// limit: 0 when it was started and has ended (whatever its exit code), 1 when it cannot be started. A command
// line longer than 512 characters is refused with platform::ProcessError, never cut.
int RunAndWait(const QString& CommandLine, int16_t ShowState);
