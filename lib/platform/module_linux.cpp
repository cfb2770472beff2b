#include "platform/module.h"

#include "platform/atomicfile.h"
#include "platform/error.h"
#include "platform/texts.h"

#include <cerrno>
#include <fstream>
#include <iterator>

#include <dlfcn.h>

namespace platform {

namespace {

// True when the file holds exactly these bytes; a file that cannot be read holds nothing.
bool fileHolds(const std::string& path, std::string_view bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string content;
    content.reserve(bytes.size());
    content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad() && content == bytes;
}

} // namespace

void* loadModuleFile(const std::string& path, std::string_view bytes)
{
    if (!fileHolds(path, bytes)) {
        try {
            writeFileAtomically(path, bytes, 0644, ExistingFile::Replace);
        } catch (const Error& e) {
            throw Error(texts::moduleNotLoaded(path) + e.what());
        }
    }
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = ::dlerror();
        throw Error(texts::moduleNotLoaded(path) + (message ? message : ""));
    }
    return handle;
}

void* moduleSymbol(void* module, const char* symbol)
{
    ::dlerror();
    void* address = ::dlsym(module, symbol);
    if (!address)
        throw Error(texts::moduleEntryPointMissing(symbol));
    return address;
}

} // namespace platform
