// The console extractor the updater carries as unrar.exe:
//   unrar.exe x -y "ARCHIVE" "FOLDER"   extract with the stored folders into FOLDER, overwriting
//   unrar.exe t -y "ARCHIVE" ""         test every file, write nothing
// Each file gets a line. A run without errors closes with a line "Tamam", a run with errors with their count
// instead; everything goes to standard output, which the updater reads. The exit status is 0 only with
// "Tamam".
//
// Both commands take the same road and give the same verdict. Every header of the archive (RAR 1.5-4 or 5)
// is read and checked here first, with its names and kinds: an archive without its end block, with a link,
// an encrypted or split file, or a name that cannot be written as it stands is refused before anything is
// written. Then every file's bytes, from the archive (stored files) or from unar (compressed ones), are
// checked against the size and CRC-32 of its header. "x" writes them into a staging folder inside FOLDER
// as it checks them and only when the whole archive came out whole puts them on disk and moves them over
// the installed ones, all or none: a damaged archive or a file that cannot be placed leaves FOLDER as it
// was, and no installed file is ever half-written.

#include "decoder.h"
#include "messages.h"
#include "names.h"
#include "rarreader.h"
#include "staging.h"

#include "platform/atomicfile.h"
#include "platform/error.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace unrar;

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
    say(text::errorPrefix + message);
    ++run.errors;
}

[[noreturn]] void finish(const Run& run)
{
    if (run.errors == 0)
        say(text::success);
    else
        say(std::to_string(run.errors) + text::errorCount);
    std::fflush(stdout);
    std::exit(run.errors == 0 ? 0 : 1);
}

// A file or folder of the staging folder that cannot be written, as against an archive that cannot be read.
struct WriteFailure
{
    int error;
};

void writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw WriteFailure{errno};
        data.remove_prefix(static_cast<std::size_t>(n));
    }
}

class FileCloser
{
public:
    explicit FileCloser(int fd) : m_fd(fd) {}
    ~FileCloser()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;
    // Closes now; a failing close is a failing write.
    void close()
    {
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR)
            throw WriteFailure{errno};
    }

private:
    int m_fd;
};

// Runs a step of the staging folder, its failure a write failure.
template <typename Step> void staged(const Step& step)
{
    try {
        step();
    } catch (const std::system_error& e) {
        throw WriteFailure{e.code().value()};
    }
}

struct Checked
{
    int failed = 0;
    bool writeFailed = false;
};

// The file lines: every file's bytes checked against its header and, with `staging` (until a file cannot
// be written), written below it.
Checked checkFiles(const Listing& listing, const Plan& plan, Decoder& decoder, Staging* staging)
{
    Checked checked;
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const Entry& entry = listing.entries[i];
        const std::string& path = plan.paths[i];
        // "x" names each file with its size, as "t" does not.
        std::string name = shownName(entry.name);
        if (staging)
            name += entry.kind == Kind::Folder ? "/  (dir)" : "  (" + std::to_string(entry.size) + " B)";
        std::string verdict;
        try {
            if (entry.kind == Kind::Folder) {
                if (staging && !checked.writeFailed)
                    staged([&] { staging->makeFolder(path); });
            } else if (entry.cut) {
                verdict = text::entryCut; // the last entry read: the listing stops inside its data
            } else {
                // A file that cannot be written is still read to its end: the decoder's next file starts
                // there.
                int writeError = 0;
                std::optional<FileCloser> out;
                int fd = -1;
                if (staging && !checked.writeFailed) {
                    try {
                        fd = staging->createFile(path);
                        out.emplace(fd);
                    } catch (const std::system_error& e) {
                        writeError = e.code().value();
                    }
                }
                std::uint32_t crc = 0;
                const std::uint64_t size = decoder.read(entry, [&](std::string_view piece) {
                    crc = unrar::crc32(piece, crc);
                    if (fd < 0)
                        return;
                    try {
                        writeAll(fd, piece);
                    } catch (const WriteFailure& e) {
                        writeError = e.error;
                        fd = -1;
                    }
                });
                if (fd >= 0 && entry.modified) {
                    const timespec times[2] = {{*entry.modified, 0}, {*entry.modified, 0}};
                    ::futimens(fd, times); // a time the file system cannot hold leaves the time of writing
                }
                if (out) {
                    try {
                        out->close();
                    } catch (const WriteFailure& e) {
                        writeError = writeError ? writeError : e.error;
                    }
                }
                if (writeError)
                    throw WriteFailure{writeError};
                if (size != entry.size)
                    verdict = text::sizeMismatch(entry.size, size);
                else if (crc != entry.crc)
                    verdict = text::crcMismatch;
            }
        } catch (const WriteFailure& e) {
            verdict = text::notWritten + platform::systemMessage(e.error);
            checked.writeFailed = true;
        } catch (const std::system_error& e) {
            verdict = text::entryUnreadable + platform::systemMessage(e.code().value());
        }
        if (verdict.empty()) {
            say(name + "  " + text::success);
        } else {
            say(name + "  " + text::errorPrefix + verdict);
            ++checked.failed;
        }
    }
    return checked;
}

// Everything but writing: the refusals, then every file checked; returns false when the archive was refused.
bool refuse(Run& run, const Listing& listing, const Plan& plan)
{
    if (listing.encryptedHeaders)
        fail(run, text::encryptedHeaders);
    if (listing.volume)
        fail(run, text::volume);
    for (const std::string& refusal : plan.refusals)
        fail(run, refusal);
    if (run.errors == 0)
        return false;
    say(text::refused + run.archive);
    return true;
}

void sayDamage(Run& run, const Listing& listing)
{
    if (listing.damage == Damage::CutShort)
        fail(run, text::unreadable + run.archive + text::cutShort);
    else if (listing.damage == Damage::NoEndBlock)
        fail(run, text::unreadable + run.archive + text::noEndBlock);
    else if (listing.damage == Damage::BrokenHeader)
        fail(run, text::brokenHeaders);
}

void process(Run& run, int archive, const Listing& listing, bool extracting)
{
    const Plan plan = planEntries(listing, stagingPrefix);
    if (refuse(run, listing, plan)) {
        sayDamage(run, listing);
        return;
    }
    std::unique_ptr<Staging> staging;
    if (extracting) {
        std::string& folder = run.folder;
        if (folder.empty())
            folder = ".";
        while (folder.size() > 1 && folder.ends_with('/'))
            folder.pop_back();
        try {
            platform::createFolders(folder);
        } catch (const platform::Error& e) {
            fail(run, text::targetFolder + folder);
            say(e.what());
            return;
        }
        try {
            staging = std::make_unique<Staging>(folder);
        } catch (const std::system_error& e) {
            fail(run, text::stagingFolder + folder + " (" + platform::systemMessage(e.code().value()) + ")");
            return;
        }
    }
    std::optional<Decoder> decoder;
    try {
        decoder.emplace(archive, run.archive, listing);
    } catch (const std::system_error& e) {
        fail(run, text::decoderFailed + platform::systemMessage(e.code().value()));
        return;
    }
    const Checked checked = checkFiles(listing, plan, *decoder, staging.get());
    run.errors += checked.failed;
    // After damage the decoder may well have read further than the headers could: that is said already.
    if (const std::string ended = decoder->finish(); !ended.empty() && listing.damage == Damage::None)
        fail(run, ended);
    sayDamage(run, listing);
    if (run.errors != 0) {
        say((checked.writeFailed ? text::writeFailed : text::damaged) + run.archive);
        return;
    }
    if (!staging)
        return;
    std::vector<std::string> files;
    std::set<std::string> folders; // in this order every folder comes before those inside it
    for (std::size_t i = 0; i < listing.entries.size(); ++i) {
        const std::string& path = plan.paths[i];
        if (listing.entries[i].kind == Kind::File)
            files.push_back(path);
        else if (!path.empty())
            folders.insert(path);
        for (std::size_t slash = path.find('/'); slash != std::string::npos;
             slash = path.find('/', slash + 1))
            folders.insert(path.substr(0, slash));
    }
    try {
        staging->sync(files);
    } catch (const std::system_error& e) {
        fail(run, text::notSynced + platform::systemMessage(e.code().value()));
        say(text::writeFailed + run.archive);
        return;
    }
    if (const std::string failure = staging->place(files, {folders.begin(), folders.end()});
        !failure.empty()) {
        fail(run, failure);
        fail(run, text::notPlaced + run.folder);
        say(text::placeFailed + run.folder);
    }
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
        fail(run, text::unknownCommand(command));
        finish(run);
    }
    struct stat info
    {
    };
    const int archive = run.archive.empty() ? -1 : ::open(run.archive.c_str(), O_RDONLY | O_CLOEXEC);
    if (archive < 0 || ::fstat(archive, &info) != 0 || !S_ISREG(info.st_mode)) {
        fail(run, text::archiveMissing + run.archive);
        finish(run);
    }
    say(text::archiveLine + run.archive);
    unrar::Listing listing;
    try {
        listing = unrar::readListing(archive, static_cast<std::uint64_t>(info.st_size));
    } catch (const std::system_error& e) {
        fail(run, text::unreadable + run.archive + " (" + platform::systemMessage(e.code().value()) + ")");
        finish(run);
    }
    if (listing.format == unrar::Format::NotRar) {
        fail(run, text::notRar + run.archive);
        finish(run);
    }
    process(run, archive, listing, extracting);
    ::close(archive);
    finish(run);
}
