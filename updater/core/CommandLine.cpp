#include "CommandLine.h"

#include "app/TextLines.h"

#include <QCoreApplication>

#include <optional>

bool TerminalUpdateArgument(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return false;
    return app::trimControls(arguments[1]) == QLatin1String("1");
}

namespace {

std::optional<QStringList>& recordedArguments()
{
    static std::optional<QStringList> arguments;
    return arguments;
}

} // namespace

QStringList programArguments()
{
    return recordedArguments() ? *recordedArguments() : QCoreApplication::arguments();
}

void setProgramArguments(const QStringList& arguments)
{
    recordedArguments() = arguments;
}

void resetProgramArguments()
{
    recordedArguments().reset();
}
