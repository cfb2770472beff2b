#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// Starts the command line as a child process in a console window of its own and waits for it without a time
// limit: 0 when it was started and has ended (whatever its exit code), 1 when it cannot be started. A command
// line longer than 512 characters is refused with platform::ProcessError, never cut.
int RunAndWait(const QString& CommandLine, int16_t ShowState);

namespace app {

// What a program with windows does around a child shown in a window of its own: called before the child
// starts, it returns what is called after it has ended (the window that had the keyboard takes it back).
using VisibleChildGuard = std::function<std::function<void()>()>;
void setVisibleChildGuard(VisibleChildGuard guard);

} // namespace app
