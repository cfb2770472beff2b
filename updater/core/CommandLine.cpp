#include "CommandLine.h"

#include <QCoreApplication>

#include <optional>

bool TerminalUpdateArgument(const QStringList& arguments)
{
    if (arguments.size() < 2)
        return false;
    const QString& first = arguments[1];
    qsizetype b = 0;
    qsizetype e = first.size();
    while (b < e && first[b].unicode() <= u' ')
        ++b;
    while (e > b && first[e - 1].unicode() <= u' ')
        --e;
    return first.mid(b, e - b) == QLatin1String("1");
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
