#pragma once

// Reads the block layout of RAR 1.5-4 archives: the marker, every header with its CRC, and where each
// entry's data lies. Only what the extractor unpacks itself (stored entries with plain names) is described
// in full; anything else is named in Listing::unread so that the caller can hand the archive on.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace unrar {

enum class Format
{
    NotRar, // no RAR marker at the start of the file
    Rar4,   // the 1.5-4 block layout
    Rar5
};

struct Entry
{
    std::string name{};       // as stored, "\" or "/" separators
    std::uint64_t offset = 0; // where its data starts in the archive
    std::uint64_t size = 0;   // stored, so packed and unpacked alike
    std::uint32_t crc = 0;    // CRC-32 of the data
    std::uint32_t dosTime = 0;
    bool folder = false;
    bool link = false;
    bool cut = false; // the archive ends inside its data
};

struct Listing
{
    Format format = Format::NotRar;
    std::vector<Entry> entries{}; // in the archive's order, up to the first broken or missing header
    bool brokenHeader = false;    // a header failed its CRC or cannot be a header: nothing after it is read
    bool cutShort = false;        // the archive ends inside a header or an entry's data
    std::string unread{};         // why this reader does not read the archive itself; empty when it does
};

// CRC-32 as in zip and RAR; pass the previous result to continue over several pieces.
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

// Lists the archive open at `fd` (`size` bytes) reading its headers only. Throws std::system_error when the
// file cannot be read.
Listing readListing(int fd, std::uint64_t size);

} // namespace unrar
