#include "engine/odbc/driverapi.h"

#include "engine/engineerror.h"
#include "engine/texts.h"

#include <dlfcn.h>

using namespace Qt::StringLiterals;

namespace engine::odbc {

namespace {

constexpr const char* driverManagerLibrary = "libodbc.so.2";

DriverApi load()
{
    // Never closed: drivers the manager loads stay in use until the process ends.
    void* library = dlopen(driverManagerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        throw EngineError(
            texts::format(Text::DriverManagerNotLoaded,
                          {QString::fromLatin1(driverManagerLibrary), QString::fromLocal8Bit(dlerror())}));
    }
    DriverApi functions;
#define VELKA_ODBC_RESOLVE(name)                                                                             \
    functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                             \
    if (!functions.name)                                                                                     \
        throw EngineError(                                                                                   \
            texts::format(Text::DriverManagerFunctionMissing,                                                \
                          {QString::fromLatin1(driverManagerLibrary), QString::fromLatin1(#name)}));
    VELKA_ODBC_FUNCTIONS(VELKA_ODBC_RESOLVE)
#undef VELKA_ODBC_RESOLVE
    return functions;
}

} // namespace

const DriverApi& api()
{
    static const DriverApi functions = load();
    return functions;
}

} // namespace engine::odbc
