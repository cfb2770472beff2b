#pragma once

#include <memory>

namespace engine {

class Backend;
struct ConnectRequest;

// The one place that chooses a backend: by the server's "Backend=" setting, embedded when it has none.
// Throws EngineError with the server's text when the connection is refused.
std::unique_ptr<Backend> connectBackend(const ConnectRequest& request);

} // namespace engine
