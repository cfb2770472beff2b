#include "HttpModule.h"

#include "HttpError.h"
#include "Texts.h"

#include "app/ProgramFolder.h"
#include "platform/error.h"
#include "platform/module.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <string_view>

using namespace Qt::StringLiterals;

// The built network module, carried in the program's own file (so the checked self-update, which brings
// one file, always brings the module that fits it). It is loaded from a file in the program folder named by
// its digest, written from these bytes when missing or different: code runs only from a file that stays, so
// debuggers and crash reports can name it.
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

std::string_view moduleBytes()
{
    return {velka_http_module_begin,
            static_cast<std::size_t>(velka_http_module_end - velka_http_module_begin)};
}

// Every self-update brings a module of another digest; the files of earlier versions are of no use once this
// one is loaded. Only regular files of exactly that name are removed, never what a link points at. A file
// that cannot be removed now (a read-only folder) is left for the next run: nothing depends on it going.
void removeStaleModules()
{
    static const QRegularExpression stale(u"^velka_http-[0-9a-f]{16}\\.so$"_s);
    const QDir folder(app::programFolder());
    for (const QString& name :
         folder.entryList(QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System)) {
        if (name != httpModuleFileName() && stale.match(name).hasMatch())
            QFile::remove(folder.filePath(name));
    }
}

HttpTransportFactory loadFactory()
{
    const QString path = app::programFolderFile(httpModuleFileName());
    void* module = platform::loadModuleFile(QFile::encodeName(path).toStdString(), moduleBytes());
    removeStaleModules();
    return reinterpret_cast<HttpTransportFactory>(platform::moduleSymbol(module, httpTransportEntryPoint));
}

} // namespace

QString httpModuleFileName()
{
    static const QString name = [] {
        const std::string_view bytes = moduleBytes();
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
        return u"velka_http-"_s + QString::fromLatin1(digest.toHex().left(16)) + u".so"_s;
    }();
    return name;
}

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
