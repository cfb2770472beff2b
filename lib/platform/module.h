#pragma once

#include <string>
#include <string_view>

namespace platform {

// A shared module carried inside the program as bytes, loaded from memory when first needed: nothing is
// written to disk, so neither a file beside the program nor one in a temporary folder can be swapped for
// it, and it always matches the program that carries it. A loaded module stays loaded for the process.
// Returns the module's handle; throws Error with the loader's message when it cannot be loaded.
void* loadModuleFromBytes(std::string_view bytes, const std::string& name);

// The address of an exported symbol; throws Error when the module has none of that name.
void* moduleSymbol(void* module, const char* symbol);

} // namespace platform
