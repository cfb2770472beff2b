#include "platform/module.h"

#include "platform/error.h"

#include <cerrno>

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

namespace platform {

void* loadModuleFromBytes(std::string_view bytes, const std::string& name)
{
    const int fd = ::memfd_create(name.c_str(), MFD_CLOEXEC);
    if (fd < 0)
        throw Error("\"" + name + "\" modülü yüklenemiyor. " + systemMessage(errno));
    std::string_view rest = bytes;
    while (!rest.empty()) {
        const ssize_t written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int error = errno;
            ::close(fd);
            throw Error("\"" + name + "\" modülü yüklenemiyor. " + systemMessage(error));
        }
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    // The loader maps the module through the descriptor's path; once mapped, the descriptor is not needed.
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    const char* message = handle ? nullptr : ::dlerror();
    ::close(fd);
    if (!handle)
        throw Error("\"" + name + "\" modülü yüklenemiyor. " + (message ? message : ""));
    return handle;
}

void* moduleSymbol(void* module, const char* symbol)
{
    ::dlerror();
    void* address = ::dlsym(module, symbol);
    if (!address)
        throw Error(std::string("Modülün \"") + symbol + "\" giriş noktası yok.");
    return address;
}

} // namespace platform
