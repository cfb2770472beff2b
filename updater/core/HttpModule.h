#pragma once

#include "HttpTransport.h"

#include <QString>

#include <memory>

// The name of the network module's file in the program folder: "velka_http-" and the start of the SHA-256 of
// the module the program carries, so that every build has a name of its own.
QString httpModuleFileName();

// A new transport of the network module the program carries, loaded at the first call. Raises HttpError
// (status 0) when the module cannot be loaded.
std::unique_ptr<HttpTransport> createHttpTransport();
