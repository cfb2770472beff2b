#include "rarreader.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <unistd.h>

namespace unrar {

namespace {

constexpr std::string_view rar4Marker{"Rar!\x1A\x07\x00", 7};
constexpr std::string_view rar5Marker{"Rar!\x1A\x07\x01\x00", 8};
constexpr std::size_t blockStart = 7; // type, flags and size come after the two CRC bytes

constexpr std::uint8_t mainHeader = 0x73;
constexpr std::uint8_t fileHeader = 0x74;
constexpr std::uint8_t endHeader = 0x7B;
constexpr std::uint8_t firstBlockType = 0x72; // marker, main, file, old comment, ... service, end
constexpr std::size_t fileHeaderFixed = 32;

constexpr std::uint16_t longBlock = 0x8000; // a 32-bit size of data after the header follows
constexpr std::uint16_t mainVolume = 0x0001;
constexpr std::uint16_t mainSolid = 0x0008;
constexpr std::uint16_t mainEncryptedHeaders = 0x0080;
constexpr std::uint16_t fileSplit = 0x0003; // continued from or in the next volume
constexpr std::uint16_t fileEncrypted = 0x0004;
constexpr std::uint16_t fileSolid = 0x0010;
constexpr std::uint16_t fileFolderBits = 0x00E0;
constexpr std::uint16_t fileLargeSizes = 0x0100;
constexpr std::uint16_t fileUnicodeName = 0x0200;
constexpr std::uint8_t methodStore = 0x30;
constexpr std::uint8_t hostUnix = 3;
constexpr std::uint8_t hostBeOs = 5;
constexpr std::uint32_t unixTypeMask = 0170000;
constexpr std::uint32_t unixLink = 0120000;
constexpr std::uint32_t unixFolder = 0040000;
constexpr std::uint32_t windowsFolder = 0x10;

std::uint32_t le(std::string_view bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Reads up to `length` bytes at `offset`; fewer only at the end of the file.
std::string readAt(int fd, std::uint64_t offset, std::size_t length)
{
    std::string bytes(length, '\0');
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::pread(fd, bytes.data() + got, length - got, static_cast<off_t>(offset + got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::system_error(errno, std::generic_category());
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    bytes.resize(got);
    return bytes;
}

// What a file header says, or why it is not an entry this reader unpacks.
std::string describeFile(std::string_view header, std::uint16_t flags, std::uint64_t dataOffset, Entry& entry)
{
    const std::size_t sizes = (flags & fileLargeSizes) ? 8 : 0;
    const std::size_t nameSize = le(header, 26, 2);
    entry.offset = dataOffset;
    std::uint64_t packed = le(header, 7, 4);
    std::uint64_t unpacked = le(header, 11, 4);
    if (sizes) {
        packed |= std::uint64_t{le(header, 32, 4)} << 32;
        unpacked |= std::uint64_t{le(header, 36, 4)} << 32;
    }
    const auto hostOs = static_cast<std::uint8_t>(header[15]);
    entry.crc = le(header, 16, 4);
    entry.dosTime = le(header, 20, 4);
    const auto method = static_cast<std::uint8_t>(header[25]);
    const std::uint32_t attributes = le(header, 28, 4);
    entry.name = std::string(header.substr(fileHeaderFixed + sizes, nameSize));
    entry.size = packed;
    const bool unixLike = hostOs == hostUnix || hostOs == hostBeOs;
    entry.link = unixLike && (attributes & unixTypeMask) == unixLink;
    entry.folder = (flags & fileFolderBits) == fileFolderBits ||
                   (unixLike ? (attributes & unixTypeMask) == unixFolder : (attributes & windowsFolder) != 0);
    if (flags & fileSplit)
        return "a file continued across volumes";
    if (flags & fileEncrypted)
        return "an encrypted file";
    if (flags & fileSolid)
        return "a solid file";
    if (flags & fileUnicodeName)
        return "a name in the Unicode form";
    if (std::any_of(entry.name.begin(), entry.name.end(),
                    [](char c) { return static_cast<std::uint8_t>(c) >= 0x80 || c == '\0'; }))
        return "a name outside ASCII";
    if (method != methodStore || packed != unpacked)
        return "a compressed file";
    return {};
}

} // namespace

std::uint32_t crc32(std::string_view data, std::uint32_t crc)
{
    // zlib's CRC-32 is the same polynomial and reads several bytes a step; fed in pieces of at most 1 GiB.
    while (!data.empty()) {
        const std::size_t piece = std::min<std::size_t>(data.size(), std::size_t{1} << 30);
        crc = static_cast<std::uint32_t>(
            ::crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(piece)));
        data.remove_prefix(piece);
    }
    return crc;
}

Listing readListing(int fd, std::uint64_t size)
{
    Listing listing;
    const std::string start = readAt(fd, 0, rar5Marker.size());
    if (start == rar5Marker) {
        listing.format = Format::Rar5;
        listing.unread = "the RAR 5 layout";
        return listing;
    }
    if (start.substr(0, rar4Marker.size()) != rar4Marker)
        return listing;
    listing.format = Format::Rar4;

    std::uint64_t at = rar4Marker.size();
    bool ended = false;
    while (!ended) {
        if (at == size) {
            // Archives of early versions have no end block; the reader that knows them decides.
            listing.unread = "an archive without an end block";
            break;
        }
        if (size - at < blockStart) {
            listing.cutShort = true;
            break;
        }
        const std::string fixed = readAt(fd, at, blockStart);
        const auto type = static_cast<std::uint8_t>(fixed[2]);
        const auto flags = static_cast<std::uint16_t>(le(fixed, 3, 2));
        const std::size_t headerSize = le(fixed, 5, 2);
        if (headerSize > size - at) {
            listing.cutShort = true;
            break;
        }
        const std::size_t minimum =
            type == fileHeader ? fileHeaderFixed : ((flags & longBlock) ? blockStart + 4 : blockStart);
        if (headerSize < minimum || type < firstBlockType || type > endHeader) {
            listing.brokenHeader = true;
            break;
        }
        const std::string header = readAt(fd, at, headerSize);
        if ((crc32(std::string_view(header).substr(2)) & 0xFFFF) != le(header, 0, 2)) {
            listing.brokenHeader = true;
            break;
        }
        std::uint64_t dataSize = (flags & longBlock) ? le(header, blockStart, 4) : 0;
        switch (type) {
        case mainHeader:
            if (flags & mainEncryptedHeaders)
                listing.unread = "encrypted headers";
            else if (flags & mainVolume)
                listing.unread = "a volume of several";
            else if (flags & mainSolid)
                listing.unread = "a solid archive";
            break;
        case fileHeader: {
            const std::size_t sizes = (flags & fileLargeSizes) ? 8 : 0;
            if (fileHeaderFixed + sizes + le(header, 26, 2) > headerSize) {
                listing.brokenHeader = true;
                return listing;
            }
            Entry entry;
            std::string why = describeFile(header, flags, at + headerSize, entry);
            if (!why.empty() && listing.unread.empty())
                listing.unread = std::move(why);
            dataSize = entry.size;
            entry.cut = dataSize > size - at - headerSize;
            listing.entries.push_back(std::move(entry));
            break;
        }
        case endHeader:
            ended = true;
            break;
        default: // comments, recovery records and other service blocks: skipped
            break;
        }
        if (!listing.unread.empty())
            break;
        if (dataSize > size - at - headerSize) {
            listing.cutShort = true;
            break;
        }
        at += headerSize + dataSize;
    }
    return listing;
}

} // namespace unrar
