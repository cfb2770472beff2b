#pragma once

#include <string>
#include <string_view>

namespace platform {

// Loads a shared module the program carries as bytes from the file at `path`, which is written first (whole,
// through a temporary file) when it is missing or holds anything but those bytes. The file stays: the
// loader's list of modules names it, so debuggers, the sanitizers' symbolizer and profilers find the code the
// process runs. The caller names the file by the bytes' digest, so that the module of another build never
// has this one's name. A loaded module stays loaded for the process.
// Returns the module's handle; throws Error with the system's or the loader's message.
void* loadModuleFile(const std::string& path, std::string_view bytes);

// The address of an exported symbol; throws Error when the module has none of that name.
void* moduleSymbol(void* module, const char* symbol);

} // namespace platform
