#include "engine/installation.h"

#include "engine/engineerror.h"
#include "engine/session.h"
#include "platform/error.h"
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
    } catch (const platform::Error& e) {
        // A damaged registry is not an engine that is missing: say what is wrong with it.
        throw EngineError(QString::fromStdString(e.what()));
    }
}

void useConfigurationFromRegistry()
{
    Session::setConfigurationFile(QString());
    Session::setConfigurationFile(configurationFileFromRegistry());
}

} // namespace engine
