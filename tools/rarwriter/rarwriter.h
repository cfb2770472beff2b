#pragma once

// Writes uncompressed RAR archives (the 1.5-4 block layout, store method) for test fixtures, and damages
// them on request so that archive tests can be shown to fail. Standard library only.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rar {

// Thrown for anything the writer refuses or cannot do; what() is the full message.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Packs a local date and time into the DOS format of the file headers (years 1980-2107, seconds in steps of
// 2).
std::uint32_t dosTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// 2020-01-01 12:00:00, so that fixtures come out the same on every run.
inline constexpr std::uint32_t defaultDosTime =
    ((2020u - 1980u) << 25) | (1u << 21) | (1u << 16) | (12u << 11);

// Sizes in the headers are 32 bits wide: an entry of this many bytes or more cannot be stored.
inline constexpr std::uint64_t entrySizeLimit = std::uint64_t{1} << 32;

// The "{}" initializers let callers write designated initializers ({.name = "a", .data = "b"}) under -Wextra.
struct Entry
{
    std::string name{};       // path inside the archive with "\" separators, written verbatim
    std::string data{};       // the contents, unless sourceFile is set
    std::string sourceFile{}; // a file on disk to store instead of data; streamed, never loaded whole
    bool folder = false;      // a folder entry: no data
    std::uint32_t dosTime = defaultDosTime;
};

// Each name selects every entry of that name; an empty name selects none. Damage that would not happen (a
// missing entry, an empty one to flip, a cut longer than the archive) is refused with rar::Error.
struct Damage
{
    std::string flipByteOf{};       // entry whose byte at size / 2 is inverted after its CRC was computed
    std::string breakHeaderCrcOf{}; // entry whose file header gets a wrong header CRC
    std::string inflateSizeOf{};    // entry whose header declares 1000 times the bytes it stores (CRC right)
    std::uint64_t truncateBy = 0;   // bytes cut off the end; a cut within the end block goes unnoticed
};

// CRC-32 (IEEE 802.3, as in zip and RAR). Pass the previous result as `crc` to continue over several pieces.
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

// Throws rar::Error when an entry of `size` bytes cannot be described by a header.
void checkEntrySize(std::uint64_t size, std::string_view entryName);

// Writes the archive to `path`, streaming file-sourced entries. Every entry and the damage are checked before
// the file is created; a failure while writing removes the partial file. Throws rar::Error.
void writeArchive(const std::string& path, const std::vector<Entry>& entries, const Damage& damage = {});

// The archive as bytes, for small fixtures (file-sourced entries are read into the result).
std::string archiveBytes(const std::vector<Entry>& entries, const Damage& damage = {});

} // namespace rar
