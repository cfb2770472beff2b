#include "app/RunAndWait.h"

#include "platform/process.h"
#include "platform/programfolder.h"

#include <mutex>

namespace {

std::mutex guardMutex;
app::VisibleChildGuard visibleChildGuard;

} // namespace

int RunAndWait(const QString& CommandLine, int16_t ShowState)
{
    std::function<void()> afterChild;
    if (ShowState != platform::showStateHide) {
        const std::lock_guard lock(guardMutex);
        if (visibleChildGuard)
            afterChild = visibleChildGuard();
    }
    const int result = platform::runAndWait(CommandLine.toStdString(), ShowState, platform::programFolder());
    if (afterChild)
        afterChild();
    return result;
}

namespace app {

void setVisibleChildGuard(VisibleChildGuard guard)
{
    const std::lock_guard lock(guardMutex);
    visibleChildGuard = std::move(guard);
}

} // namespace app
