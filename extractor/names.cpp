#include "names.h"

#include "messages.h"

#include <cctype>
#include <set>

namespace unrar {

namespace {

constexpr std::size_t longestComponent = 255; // what the file systems allow

bool hasControlCharacter(const std::string& name)
{
    for (const char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// The place below the folder, or false when the name leaves it (absolute, a drive letter, more ".." than
// components before them).
bool normalised(const std::string& name, std::string& path, bool& tooLong)
{
    const std::string unified = shownName(name);
    if (unified.starts_with('/'))
        return false;
    if (unified.size() >= 2 && unified[1] == ':' && std::isalpha(static_cast<unsigned char>(unified[0])))
        return false;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= unified.size()) {
        std::size_t end = unified.find('/', start);
        if (end == std::string::npos)
            end = unified.size();
        std::string part = unified.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (parts.empty())
                return false;
            parts.pop_back();
            continue;
        }
        tooLong = tooLong || part.size() > longestComponent;
        parts.push_back(std::move(part));
    }
    path.clear();
    for (const std::string& part : parts)
        path += (path.empty() ? "" : "/") + part;
    return true;
}

} // namespace

std::string shownName(std::string name)
{
    for (char& c : name) {
        if (c == '\\')
            c = '/';
        else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return name;
}

Plan planEntries(const Listing& listing, const std::string& stagingPrefix)
{
    Plan plan;
    bool links = false;
    std::set<std::string> files;
    std::set<std::string> folders; // named as folders or holding other entries
    for (const Entry& entry : listing.entries) {
        const std::string shown = shownName(entry.name);
        std::string path;
        bool tooLong = false;
        const auto refuse = [&plan, &shown](const std::string& why) { plan.refusals.push_back(why + shown); };
        if (!entry.nameReadable)
            refuse(text::unreadableName);
        else if (hasControlCharacter(entry.name))
            refuse(text::controlCharacter);
        else if (!normalised(entry.name, path, tooLong))
            refuse(text::outside);
        else if (tooLong)
            refuse(text::longName);
        else if (path.starts_with(stagingPrefix))
            refuse(text::stagingName);
        if (entry.kind == Kind::Link)
            links = true;
        else if (entry.encrypted)
            refuse(text::encrypted);
        else if (entry.split)
            refuse(text::split);
        else if (entry.kind == Kind::File && !entry.crcKnown)
            refuse(text::noCrc);
        else if (entry.kind == Kind::File && !entry.sizeKnown)
            refuse(text::sizeUnknown);
        plan.paths.push_back(path);
        if (entry.kind == Kind::Link)
            continue;
        if (entry.kind == Kind::File) {
            if (path.empty() && entry.nameReadable)
                refuse(text::noName);
            else if (!files.insert(path).second)
                refuse(text::twoFiles);
        } else if (!path.empty()) {
            folders.insert(path);
        }
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            folders.insert(path.substr(0, slash));
    }
    for (const std::string& file : files)
        if (folders.contains(file))
            plan.refusals.push_back(text::folderAndFile + file);
    if (links)
        plan.refusals.push_back(text::link);
    return plan;
}

} // namespace unrar
