#pragma once

// Reads the block layout of RAR archives, the 1.5-4 layout and the 5 layout, from their headers alone: the
// marker, every header with its CRC, and what each entry is (its name, kind, declared size and CRC-32, where
// its data lies, whether its data are stored as they are). Nothing is decompressed here.

#include <cstdint>
#include <optional>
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

enum class Kind
{
    File,
    Folder,
    Link // a symbolic or hard link, a junction or a file copy: its target is not data of its own
};

struct Entry
{
    std::string name{};       // UTF-8 (when nameReadable), "\" or "/" separators as stored
    bool nameReadable = true; // false: the stored name is in no encoding this reader can tell
    Kind kind = Kind::File;
    bool stored = true; // the data are the file's bytes as they are (no compression)
    bool encrypted = false;
    bool split = false;       // its data continue from or into another volume
    bool crcKnown = true;     // the header carries the CRC-32 of the unpacked data
    bool sizeKnown = true;    // the header declares the unpacked size
    std::uint64_t offset = 0; // where its data start in the archive
    std::uint64_t packedSize = 0;
    std::uint64_t size = 0;                 // the unpacked size the header declares
    std::uint32_t crc = 0;                  // CRC-32 of the unpacked data
    std::optional<std::int64_t> modified{}; // seconds since 1970
    bool cut = false;                       // the archive ends inside its data
};

enum class Damage
{
    None,
    BrokenHeader, // a header failed its CRC or cannot be a header: nothing after it is read
    CutShort,     // the archive ends inside a header or an entry's data
    NoEndBlock    // every block is whole but the end block is missing: the archive was cut after a block
};

struct Listing
{
    Format format = Format::NotRar;
    std::vector<Entry> entries{}; // in the archive's order, up to the first broken or missing header
    Damage damage = Damage::None;
    bool volume = false;           // one volume of several
    bool encryptedHeaders = false; // the headers themselves are encrypted: nothing can be listed
};

// CRC-32 as in zip and RAR; pass the previous result to continue over several pieces.
std::uint32_t crc32(std::string_view data, std::uint32_t crc = 0);

// Lists the archive open at `fd` (`size` bytes) reading its headers only. Throws std::system_error when the
// file cannot be read.
Listing readListing(int fd, std::uint64_t size);

} // namespace unrar
