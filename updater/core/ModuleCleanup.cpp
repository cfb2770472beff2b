#include "ModuleCleanup.h"

#include <exception>

namespace cleanup {

bool cleanModules(const QStringList& moduleNames, const QList<bool>& checked, Place place,
                  const Actions& actions)
{
    bool succeeded = true;
    for (qsizetype i = 0; i < moduleNames.size(); ++i) {
        if (!checked.value(i))
            continue;
        try {
            if (place == Place::Server || place == Place::Everywhere)
                actions.deleteRows(moduleNames[i]);
            if (place == Place::Terminal || place == Place::Everywhere)
                actions.clearVersion(moduleNames[i]);
        } catch (const std::exception&) {
            // Only the final message tells of a failure; it names no module.
            succeeded = false;
        }
    }
    return succeeded;
}

} // namespace cleanup
