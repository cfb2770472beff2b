// rarwriter: builds an uncompressed RAR archive from the command line, optionally damaged.

#include "rarwriter.h"

#include <algorithm>
#include <charconv>
#include <iostream>

namespace {

constexpr std::string_view usageText = R"(Usage: rarwriter OUT.rar [OPTION]... ENTRY...

Writes an uncompressed RAR archive (block layout of RAR 1.5-4) for test fixtures.

Entries, stored in the order given:
  NAME=FILE        an entry NAME holding the contents of FILE (streamed, any size below 4 GiB)
  NAME:=TEXT       an entry NAME holding TEXT itself
  NAME/            a folder entry NAME
In NAME, "/" is written as "\"; anything else, ".." components and drive letters included, is
written verbatim.

Damage:
  --flip-byte NAME         invert the middle data byte of entry NAME after its CRC was computed
  --break-header-crc NAME  store a wrong header CRC in the file header of entry NAME
  --truncate N             cut the last N bytes off the finished archive
  -h, --help               show this text

Exit status: 0 written, 1 the archive could not be written, 2 wrong command line.
)";

struct UsageError
{
    std::string message;
};

std::string archiveName(std::string name)
{
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

rar::Entry parseEntry(const std::string& arg)
{
    rar::Entry e;
    const auto eq = arg.find('=');
    if (eq == std::string::npos) {
        if (arg.size() < 2 || arg.back() != '/')
            throw UsageError{"not an entry (NAME=FILE, NAME:=TEXT or NAME/): " + arg};
        e.name = archiveName(arg.substr(0, arg.size() - 1));
        e.folder = true;
    } else if (eq > 0 && arg[eq - 1] == ':') {
        e.name = archiveName(arg.substr(0, eq - 1));
        e.data = arg.substr(eq + 1);
    } else {
        e.name = archiveName(arg.substr(0, eq));
        e.sourceFile = arg.substr(eq + 1);
        if (e.sourceFile.empty())
            throw UsageError{"no source file after \"=\": " + arg};
    }
    if (e.name.empty())
        throw UsageError{"an entry has no name: " + arg};
    return e;
}

std::uint64_t parseCount(const std::string& text)
{
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size())
        throw UsageError{"not a byte count: " + text};
    return value;
}

struct Request
{
    std::string output;
    std::vector<rar::Entry> entries;
    rar::Damage damage;
    bool help = false;
};

Request parseArguments(int argc, char** argv)
{
    Request r;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= args.size())
                throw UsageError{arg + " needs a value"};
            return args[++i];
        };
        if (arg == "-h" || arg == "--help") {
            r.help = true;
            return r;
        }
        if (arg == "--flip-byte")
            r.damage.flipByteOf = archiveName(value());
        else if (arg == "--break-header-crc")
            r.damage.breakHeaderCrcOf = archiveName(value());
        else if (arg == "--truncate")
            r.damage.truncateBy = parseCount(value());
        else if (arg.starts_with("--"))
            throw UsageError{"unknown option: " + arg};
        else if (r.output.empty())
            r.output = arg;
        else
            r.entries.push_back(parseEntry(arg));
    }
    if (r.output.empty())
        throw UsageError{"no output archive given"};
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    Request request;
    try {
        request = parseArguments(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "rarwriter: " << e.message << "\nTry 'rarwriter --help'.\n";
        return 2;
    }
    if (request.help) {
        std::cout << usageText;
        return 0;
    }
    try {
        rar::writeArchive(request.output, request.entries, request.damage);
    } catch (const rar::Error& e) {
        std::cerr << "rarwriter: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
