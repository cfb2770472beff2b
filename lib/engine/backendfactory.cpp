#include "engine/backendfactory.h"

#include "engine/backend.h"
#include "engine/connectrequest.h"
#include "engine/embedded/embeddedbackend.h"
#include "engine/embedded/embeddedserver.h"
#include "engine/engineerror.h"
#include "engine/odbc/odbcbackend.h"

using namespace Qt::StringLiterals;

namespace engine {

std::unique_ptr<Backend> connectBackend(const ConnectRequest& request)
{
    const QString backend = request.server ? request.server->backend : QString();
    if (backend == u"odbc"_s)
        return odbc::OdbcBackend::connect(request);
    if (request.serverName.isEmpty())
        throw EngineError(embedded::serverNotFoundMessage());
    return embedded::EmbeddedBackend::connect(request);
}

} // namespace engine
