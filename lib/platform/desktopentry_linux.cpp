#include "platform/desktopentry_linux.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace platform::linux_desktop {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeFolder()
{
    if (std::string home = environment("HOME"); !home.empty())
        return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return entry->pw_dir;
    return {};
}

std::string baseFolder(const char* variable, std::string_view fallbackUnderHome)
{
    if (std::string value = environment(variable); !value.empty() && value.front() == '/')
        return value;
    const std::string home = homeFolder();
    if (home.empty())
        return {};
    return home + "/" + std::string(fallbackUnderHome);
}

std::string entryValue(std::string_view text)
{
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    // Readers drop the blanks after '='; \s keeps a leading one.
    if (!out.empty() && out.front() == ' ')
        out.replace(0, 1, "\\s");
    return out;
}

std::string execWord(std::string_view word)
{
    std::string out = "\"";
    for (const char c : word) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + '"';
}

} // namespace platform::linux_desktop
