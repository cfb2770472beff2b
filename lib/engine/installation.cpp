#include "engine/installation.h"

#include "engine/session.h"
#include "platform/registry.h"

#include <exception>

namespace engine {

QString configurationFileFromRegistry()
{
    try {
        platform::Registry registry(platform::Hive::LocalMachine);
        if (!registry.openKey(installationKey().toStdString(), false))
            return QString();
        return QString::fromStdString(registry.readString(configurationValueName().toStdString()));
    } catch (const std::exception&) {
        // An unreadable entry is an engine that is not installed; the engine calls say so when they are made.
        return QString();
    }
}

void useConfigurationFromRegistry()
{
    Session::setConfigurationFile(configurationFileFromRegistry());
}

} // namespace engine
