// The console extractor the updater carries as unrar.exe:
//   unrar.exe x -y "ARCHIVE" "FOLDER"   extract with the stored folders into FOLDER, overwriting
//   unrar.exe t -y "ARCHIVE" ""         test every file's checksum, write nothing
// Each file gets a line. A run without errors closes with a line "Tamam", a run with errors with their count
// instead; everything goes to standard output, which the updater reads. The exit status is 0 only with
// "Tamam".
//
// RAR 1.5-4 archives of stored files are read here in one pass: the marker, every header's CRC, and every
// file's data CRC. "x" writes the files into a staging folder inside FOLDER as it checks them and only when
// the whole archive came out cleanly moves each one, synced, over the installed one: a damaged archive
// leaves every installed file as it was, and no installed file is ever half-written. Entries that would land
// outside FOLDER and links refuse the whole archive before anything is written. What this program does not
// read itself (compressed files, RAR 5, encrypted or multi-volume archives) goes to the script it carries,
// which does the same with lsar, bsdtar and unar.

#include "fallback_script.h"
#include "rarreader.h"

#include "platform/atomicfile.h"
#include "platform/error.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t chunkSize = std::size_t{1} << 20;
const std::string stagingPrefix = ".unrar-";

struct Run
{
    std::string archive;
    std::string folder;
    int errors = 0;
};

void say(const std::string& line)
{
    std::fputs(line.c_str(), stdout);
    std::fputc('\n', stdout);
}

void fail(Run& run, const std::string& message)
{
    say("HATA: " + message);
    ++run.errors;
}

[[noreturn]] void finish(const Run& run)
{
    if (run.errors == 0)
        say("Tamam");
    else
        say(std::to_string(run.errors) + " hata");
    std::fflush(stdout);
    std::exit(run.errors == 0 ? 0 : 1);
}

// Names as the lines show them: "/" separators, control characters (which would break the one line per file)
// as "?".
std::string shown(std::string name)
{
    for (char& c : name) {
        if (c == '\\')
            c = '/';
        else if (static_cast<unsigned char>(c) < 0x20)
            c = '?';
    }
    return name;
}

// An absolute name, a drive letter or a ".." component would put the entry outside the target folder.
bool escapesFolder(const std::string& name)
{
    const std::string unified = shown(name);
    if (unified.starts_with('/'))
        return true;
    if (unified.size() >= 2 && unified[1] == ':' && std::isalpha(static_cast<unsigned char>(unified[0])))
        return true;
    return ("/" + unified + "/").find("/../") != std::string::npos;
}

// Prints the refusals (entries outside the folder, links); returns their number.
int refusals(const unrar::Listing& listing)
{
    int refused = 0;
    bool links = false;
    for (const unrar::Entry& entry : listing.entries) {
        if (escapesFolder(entry.name)) {
            say("HATA: hedef klasörün dışına çıkan dosya: " + shown(entry.name));
            ++refused;
        }
        links = links || entry.link;
    }
    if (links) {
        say("HATA: arşivde bağlantı (link) var");
        ++refused;
    }
    return refused;
}

// The relative path an entry takes below the target folder, with "/" separators and no empty or "."
// components; empty for an entry naming the folder itself.
std::string relativePath(const std::string& name)
{
    std::string path;
    std::size_t start = 0;
    const std::string unified = shown(name);
    while (start <= unified.size()) {
        std::size_t end = unified.find('/', start);
        if (end == std::string::npos)
            end = unified.size();
        const std::string part = unified.substr(start, end - start);
        if (!part.empty() && part != ".")
            path += (path.empty() ? "" : "/") + part;
        start = end + 1;
    }
    return path;
}

std::string systemText(int error)
{
    return std::strerror(error);
}

void writeAll(int fd, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::system_error(errno, std::generic_category());
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

// The DOS date and time of a header (local time) as the file's modification time.
void setModificationTime(int fd, std::uint32_t dosTime)
{
    std::tm local{};
    local.tm_year = static_cast<int>(dosTime >> 25) + 80;
    local.tm_mon = static_cast<int>((dosTime >> 21) & 0x0F) - 1;
    local.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
    local.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
    local.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((dosTime & 0x1F) * 2);
    local.tm_isdst = -1;
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1))
        return; // no such time: the file keeps the time it was written, as nothing relies on it
    const timespec times[2] = {{when, 0}, {when, 0}};
    ::futimens(fd, times);
}

// Reads one entry's data, checking its CRC and, with `stagedFile`, writing it there. Returns the verdict
// ("" when the data is whole) and throws std::system_error when a file cannot be read or written.
std::string checkEntry(int archive, const unrar::Entry& entry, const std::string& stagedFile,
                       std::vector<char>& buffer)
{
    int out = -1;
    if (!stagedFile.empty()) {
        out = ::open(stagedFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (out < 0)
            throw std::system_error(errno, std::generic_category(), stagedFile);
    }
    struct Closer
    {
        int fd;
        ~Closer()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closer{out};
    std::uint32_t crc = 0;
    std::uint64_t left = entry.size;
    std::uint64_t at = entry.offset;
    while (left > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
        const ssize_t n = ::pread(archive, buffer.data(), want, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::system_error(errno, std::generic_category(), "archive");
        if (n == 0)
            return "okunamadı";
        const auto got = static_cast<std::size_t>(n);
        crc = unrar::crc32(std::string_view(buffer.data(), got), crc);
        if (out >= 0)
            writeAll(out, buffer.data(), got);
        left -= got;
        at += got;
    }
    if (out >= 0)
        setModificationTime(out, entry.dosTime);
    return crc == entry.crc ? std::string() : "sağlama toplamı tutmuyor";
}

// The file lines: every entry checked (and with `staging`, written below it). Returns the number of files
// that failed.
int checkEntries(int archive, const unrar::Listing& listing, const std::string& staging)
{
    std::vector<char> buffer(chunkSize);
    int failed = 0;
    for (const unrar::Entry& entry : listing.entries) {
        // "x" names each file with its size, as "t" does not; both as the script's tools print them.
        std::string name = shown(entry.name);
        if (!staging.empty())
            name += entry.folder ? "/  (dir)" : "  (" + std::to_string(entry.size) + " B)";
        const std::string path = relativePath(entry.name);
        std::string verdict;
        try {
            if (entry.cut)
                verdict = "okunamadı";
            else if (entry.folder) {
                if (!staging.empty() && !path.empty())
                    platform::createFolders(staging + "/" + path);
            } else if (path.empty()) {
                verdict = "dosya adı yok";
            } else {
                std::string staged;
                if (!staging.empty()) {
                    staged = staging + "/" + path;
                    const std::size_t slash = staged.rfind('/');
                    platform::createFolders(staged.substr(0, slash));
                }
                verdict = checkEntry(archive, entry, staged, buffer);
            }
        } catch (const std::system_error& e) {
            verdict = "yazılamadı (" + systemText(e.code().value()) + ")";
        } catch (const platform::Error& e) {
            verdict = std::string("yazılamadı (") + e.what() + ")";
        }
        if (verdict.empty()) {
            say(name + "  Tamam");
        } else {
            say(name + "  HATA: " + verdict);
            ++failed;
        }
    }
    return failed;
}

// Moves the staged files over their places below the target folder in the archive's order, each synced
// before it replaces the installed one; each rename is on disk before the next.
void placeFiles(const unrar::Listing& listing, const std::string& staging, const std::string& folder)
{
    for (const unrar::Entry& entry : listing.entries) {
        const std::string path = relativePath(entry.name);
        if (path.empty())
            continue;
        const std::string target = folder + "/" + path;
        if (entry.folder) {
            platform::createFolders(target);
            continue;
        }
        const std::string staged = staging + "/" + path;
        std::error_code missing;
        if (!std::filesystem::exists(staged, missing))
            continue; // an earlier entry of the same name was placed already: its file is the later one's
        platform::createFolders(target.substr(0, target.rfind('/')));
        platform::syncFile(staged);
        platform::moveIntoPlace(staged, target);
    }
}

// Removes what a run that was cut off left behind; only one extraction runs at a time.
void removeStaleStaging(const std::string& folder)
{
    std::error_code ignored;
    for (const auto& item : std::filesystem::directory_iterator(folder, ignored)) {
        const std::string name = item.path().filename().string();
        if (name.size() == stagingPrefix.size() + 6 && name.starts_with(stagingPrefix) && item.is_directory())
            std::filesystem::remove_all(item.path(), ignored); // what stays is removed next time
    }
}

class StagingFolder
{
public:
    explicit StagingFolder(const std::string& folder)
    {
        std::string pattern = folder + "/" + stagingPrefix + "XXXXXX";
        if (::mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~StagingFolder()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored); // what stays is removed by the next run
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Hands the whole run to the carried script, with the arguments as they came.
[[noreturn]] void runFallback(char** argv)
{
    std::vector<char*> arguments{const_cast<char*>("sh"), const_cast<char*>("-c"),
                                 const_cast<char*>(fallbackScript), argv[0]};
    for (char** a = argv + 1; *a; ++a)
        arguments.push_back(*a);
    arguments.push_back(nullptr);
    std::fflush(stdout);
    ::execv("/bin/sh", arguments.data());
    Run run;
    fail(run, "arşiv okuyucusu başlatılamadı: " + systemText(errno));
    finish(run);
}

void extract(Run& run, int archive, const unrar::Listing& listing)
{
    std::string& folder = run.folder;
    if (folder.empty())
        folder = ".";
    while (folder.size() > 1 && folder.ends_with('/'))
        folder.pop_back();
    try {
        platform::createFolders(folder);
    } catch (const platform::Error&) {
        fail(run, "hedef klasör oluşturulamadı: " + folder);
        finish(run);
    }
    removeStaleStaging(folder);
    const StagingFolder staging(folder);
    if (staging.path().empty()) {
        fail(run, "geçici klasör oluşturulamadı: " + folder);
        finish(run);
    }
    if (const int refused = refusals(listing); refused != 0) {
        run.errors += refused;
        say("Arşiv reddedildi, hiçbir dosya çıkartılmadı: " + run.archive);
        return;
    }
    run.errors += checkEntries(archive, listing, staging.path());
    if (listing.cutShort)
        fail(run, "arşiv okunamadı: " + run.archive);
    if (listing.brokenHeader)
        fail(run, "arşiv başlıkları bozuk");
    if (run.errors != 0) {
        say("Arşiv bozuk, hiçbir dosya çıkartılmadı: " + run.archive);
        return;
    }
    try {
        placeFiles(listing, staging.path(), folder);
    } catch (const platform::Error& e) {
        say(e.what());
        fail(run, "dosyalar yerine konamadı: " + folder);
    }
}

void test(Run& run, int archive, const unrar::Listing& listing)
{
    if (const int refused = refusals(listing); refused != 0) {
        run.errors += refused;
        say("Arşiv reddedildi, hiçbir dosya çıkartılmadı: " + run.archive);
        return;
    }
    run.errors += checkEntries(archive, listing, std::string());
    if (listing.cutShort)
        fail(run, "arşiv okunamadı: " + run.archive);
    if (listing.brokenHeader)
        fail(run, "arşiv başlıkları bozuk");
}

} // namespace

int main(int argc, char** argv)
{
    Run run;
    const std::string command = argc > 1 ? argv[1] : "";
    int next = 2;
    while (next < argc && std::strcmp(argv[next], "-y") == 0)
        ++next; // every question is answered yes: existing files are overwritten anyway
    run.archive = next < argc ? argv[next] : "";
    run.folder = next + 1 < argc ? argv[next + 1] : "";

    const bool extracting = command == "x" || command == "X";
    if (!extracting && command != "t" && command != "T") {
        fail(run, "bilinmeyen komut: '" + command + "' (x veya t)");
        finish(run);
    }
    struct stat info
    {
    };
    const int archive = run.archive.empty() ? -1 : ::open(run.archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive < 0 || ::fstat(archive, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(run, "arşiv bulunamadı: " + run.archive);
        finish(run);
    }
    unrar::Listing listing;
    try {
        listing = unrar::readListing(archive, static_cast<std::uint64_t>(info.st_size));
    } catch (const std::system_error& e) {
        say("Arşiv: " + run.archive);
        fail(run, "arşiv okunamadı: " + run.archive + " (" + systemText(e.code().value()) + ")");
        finish(run);
    }
    if (!listing.unread.empty()) {
        ::close(archive);
        runFallback(argv);
    }
    say("Arşiv: " + run.archive);
    if (listing.format == unrar::Format::NotRar) {
        fail(run, "RAR arşivi değil: " + run.archive);
        finish(run);
    }
    if (extracting)
        extract(run, archive, listing);
    else
        test(run, archive, listing);
    ::close(archive);
    finish(run);
}
