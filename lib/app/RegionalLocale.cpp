#include "app/RegionalLocale.h"

#include <QString>

namespace app {

QLocale regionalLocale()
{
    QString chosen;
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        chosen = qEnvironmentVariable(variable);
        if (!chosen.isEmpty())
            break;
    }
    const QLocale locale(chosen);
    return locale.language() == QLocale::C ? QLocale(QLocale::Turkish, QLocale::Turkey) : locale;
}

} // namespace app
