#include "app/RunAndWait.h"

#include "platform/process.h"
#include "platform/programfolder.h"

int RunAndWait(const QString& CommandLine, int16_t ShowState)
{
    return platform::runAndWait(CommandLine.toStdString(), ShowState, platform::programFolder());
}
