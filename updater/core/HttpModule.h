#pragma once

#include "HttpTransport.h"

#include <memory>

// A new transport of the network module the program carries, loaded at the first call. Raises HttpError
// (status 0) when the module cannot be loaded.
std::unique_ptr<HttpTransport> createHttpTransport();
