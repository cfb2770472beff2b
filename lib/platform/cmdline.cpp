#include "platform/cmdline.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char pathListSeparator = ';';
bool isFolderSeparator(char c)
{
    return c == '/' || c == '\\';
}
#else
constexpr char pathListSeparator = ':';
bool isFolderSeparator(char c)
{
    return c == '/';
}
#endif

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The program word: quoted, it runs to the next quote (backslashes are plain letters there);
// otherwise it runs to the next blank.
std::string takeProgramWord(const std::string& line, std::size_t& pos)
{
    std::string word;
    if (pos < line.size() && line[pos] == '"') {
        ++pos;
        while (pos < line.size() && line[pos] != '"')
            word += line[pos++];
        if (pos < line.size())
            ++pos; // the closing quote
        return word;
    }
    while (pos < line.size() && !isBlank(line[pos]))
        word += line[pos++];
    return word;
}

// One argument after the program word, by the C runtime's rules.
std::string takeArgument(const std::string& line, std::size_t& pos)
{
    std::string word;
    bool quoted = false;
    while (pos < line.size()) {
        const char c = line[pos];
        if (!quoted && isBlank(c))
            break;
        if (c == '\\') {
            std::size_t backslashes = 0;
            while (pos < line.size() && line[pos] == '\\') {
                ++backslashes;
                ++pos;
            }
            if (pos < line.size() && line[pos] == '"') {
                word.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    word += '"';
                    ++pos;
                }
                // An even count leaves the quote to toggle below.
            } else {
                word.append(backslashes, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (quoted && pos + 1 < line.size() && line[pos + 1] == '"') {
                // "" inside quotes is a literal quote, and the quotes stay open.
                word += '"';
                pos += 2;
                continue;
            }
            quoted = !quoted;
            ++pos;
            continue;
        }
        word += c;
        ++pos;
    }
    return word;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

bool isRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

// The entry of folder whose name equals fileName without regard to case. The exact spelling wins;
// among several other spellings the first in name order, so that the choice does not depend on the
// order the folder lists them in.
std::optional<fs::path> findInFolder(const fs::path& folder, const std::string& fileName)
{
    if (isRegularFile(folder / fileName))
        return folder / fileName;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error)
        return std::nullopt;
    std::optional<std::string> best;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error)
            break;
        const std::string entryName = it->path().filename().string();
        if (!equalsIgnoringAsciiCase(entryName, fileName) || !isRegularFile(it->path()))
            continue;
        if (!best || entryName < *best)
            best = entryName;
    }
    if (!best)
        return std::nullopt;
    return folder / *best;
}

std::vector<std::string> candidateNames(const std::string& fileName)
{
    if (fileName.find('.') == std::string::npos)
        return {fileName + ".exe", fileName};
    return {fileName};
}

std::optional<fs::path> findWithCandidates(const fs::path& folder, const std::string& fileName)
{
    for (const std::string& candidate : candidateNames(fileName)) {
        if (auto found = findInFolder(folder, candidate))
            return found;
    }
    return std::nullopt;
}

std::vector<fs::path> searchFolders(const std::string& programFolder)
{
    std::vector<fs::path> folders;
    if (!programFolder.empty())
        folders.emplace_back(programFolder);
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (!error)
        folders.push_back(current);
    if (const char* path = std::getenv("PATH")) {
        const std::string list = path;
        std::size_t start = 0;
        while (start <= list.size()) {
            std::size_t end = list.find(pathListSeparator, start);
            if (end == std::string::npos)
                end = list.size();
            // An empty entry names no folder here; the current folder has been searched already.
            if (end > start)
                folders.emplace_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    return folders;
}

} // namespace

std::vector<std::string> splitWindowsCommandLine(const std::string& commandLine)
{
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < commandLine.size() && isBlank(commandLine[pos]))
        ++pos;
    if (pos >= commandLine.size())
        return words;
    words.push_back(takeProgramWord(commandLine, pos));
    for (;;) {
        while (pos < commandLine.size() && isBlank(commandLine[pos]))
            ++pos;
        if (pos >= commandLine.size())
            break;
        words.push_back(takeArgument(commandLine, pos));
    }
    return words;
}

std::optional<std::string> findProgramLikeWindows(const std::string& name, const std::string& programFolder)
{
    if (name.empty())
        return std::nullopt;
    const auto lastSeparator = std::find_if(name.rbegin(), name.rend(), isFolderSeparator);
    if (lastSeparator != name.rend()) {
        const std::size_t fileStart = static_cast<std::size_t>(name.rend() - lastSeparator);
        const std::string fileName = name.substr(fileStart);
        if (fileName.empty())
            return std::nullopt;
        const fs::path folder =
            fileStart == 1 ? fs::path(name.substr(0, 1)) : fs::path(name.substr(0, fileStart - 1));
        std::error_code error;
        const fs::path absoluteFolder = fs::absolute(folder, error);
        if (error)
            return std::nullopt;
        if (auto found = findWithCandidates(absoluteFolder, fileName))
            return found->string();
        return std::nullopt;
    }
    for (const fs::path& folder : searchFolders(programFolder)) {
        if (auto found = findWithCandidates(folder, name))
            return found->string();
    }
    return std::nullopt;
}

} // namespace platform
