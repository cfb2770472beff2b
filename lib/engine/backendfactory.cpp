#include "engine/backendfactory.h"

#include "engine/backend.h"
#include "engine/connectrequest.h"
#include "engine/embedded/embeddedbackend.h"
#include "engine/embedded/embeddedserver.h"
#include "engine/engineerror.h"

using namespace Qt::StringLiterals;

namespace engine {

std::unique_ptr<Backend> connectBackend(const ConnectRequest& request)
{
    const QString backend = request.server ? request.server->backend : QString();
    if (backend == u"odbc"_s) {
        // A real SQL Server through ODBC plugs in here.
        throw EngineError(u"The ODBC backend chosen for server '%1' is not available."_s.arg(request.serverName));
    }
    if (request.serverName.isEmpty())
        throw EngineError(embedded::serverNotFoundMessage());
    return embedded::EmbeddedBackend::connect(request);
}

} // namespace engine
