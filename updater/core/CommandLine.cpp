#include "CommandLine.h"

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
