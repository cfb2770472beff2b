#include "platform/error.h"

#include "platform/texts.h"

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <mutex>
#include <string.h>
#include <system_error>
#include <utility>

namespace platform {
namespace {

// The Turkish locale's messages, when the machine has the locale; null otherwise.
locale_t turkishMessages()
{
    static const locale_t turkish = [] {
        for (const char* name : {"tr_TR.UTF-8", "tr_TR.utf8", "tr_TR"})
            if (const locale_t found = ::newlocale(LC_MESSAGES_MASK, name, locale_t(nullptr)))
                return found;
        return locale_t(nullptr);
    }();
    return turkish;
}

std::string cLibraryMessage(int errorNumber)
{
    return std::system_category().message(errorNumber);
}

} // namespace

std::string systemMessage(int errorNumber)
{
    const std::string own = cLibraryMessage(errorNumber);
    if (const locale_t turkish = turkishMessages()) {
        // strerror_l's text of a known error is a constant of the C library; the lock guards the buffer it
        // uses for an unknown one.
        static std::mutex guard;
        const std::lock_guard lock(guard);
        const std::string translated = ::strerror_l(errorNumber, turkish);
        // Without the library's Turkish messages the locale gives its English text back.
        if (translated != own)
            return translated;
    }
    for (const auto& [number, text] : texts::commonReasons)
        if (number == errorNumber)
            return text;
    return own;
}

std::string systemMessage(const std::string& cLibraryText)
{
    for (const auto& error : texts::commonReasons)
        if (cLibraryMessage(error.first) == cLibraryText)
            return systemMessage(error.first);
    return cLibraryText;
}

} // namespace platform
