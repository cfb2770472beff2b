#pragma once

#include <QString>

namespace engine {

// Where an installed engine keeps the path of its configuration file: HKEY_LOCAL_MACHINE, this key, this
// value.
inline QString installationKey()
{
    return QStringLiteral("\\SOFTWARE\\Borland\\Database Engine");
}
inline QString configurationValueName()
{
    return QStringLiteral("CONFIGFILE01");
}

// The configuration file the registry names, or empty when the engine is not installed (no key or value).
// A registry that cannot be read raises EngineError with its reason.
QString configurationFileFromRegistry();

// Points the session at that file; with none, every engine call reports that the engine is not installed.
// A registry that cannot be read raises as above, and the session is left without a configuration.
void useConfigurationFromRegistry();

} // namespace engine
