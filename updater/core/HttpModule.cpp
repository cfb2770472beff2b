#include "HttpModule.h"

#include "HttpError.h"
#include "Texts.h"

#include "platform/error.h"
#include "platform/module.h"

#include <string_view>

using namespace Qt::StringLiterals;

// The built network module, carried in the program's own file (so the checked self-update, which brings
// one file, always brings the module that fits it).
asm(".section .rodata\n"
    ".balign 16\n"
    ".global velka_http_module_begin\n"
    "velka_http_module_begin:\n"
    ".incbin \"" VELKA_HTTP_MODULE_FILE "\"\n"
    ".global velka_http_module_end\n"
    "velka_http_module_end:\n"
    ".previous\n");
extern "C" const char velka_http_module_begin[];
extern "C" const char velka_http_module_end[];

namespace {

HttpTransportFactory loadFactory()
{
    const std::string_view bytes(velka_http_module_begin,
                                 static_cast<std::size_t>(velka_http_module_end - velka_http_module_begin));
    void* module = platform::loadModuleFromBytes(bytes, "velka_http");
    return reinterpret_cast<HttpTransportFactory>(platform::moduleSymbol(module, httpTransportEntryPoint));
}

} // namespace

std::unique_ptr<HttpTransport> createHttpTransport()
{
    static HttpTransportFactory factory = nullptr;
    try {
        if (!factory)
            factory = loadFactory();
    } catch (const platform::Error& e) {
        throw HttpError(texts::networkModuleNotLoaded().arg(QString::fromStdString(e.what())), 0);
    }
    // The module hands over a new object across its C entry point; it is owned here from now on.
    std::unique_ptr<HttpTransport> transport(factory(httpTransportInterfaceVersion));
    if (!transport)
        throw HttpError(texts::networkModuleMismatch(), 0);
    return transport;
}
