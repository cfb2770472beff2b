#include "rarwriter.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace rar {

namespace {

constexpr std::string_view markerBlock{"\x52\x61\x72\x21\x1A\x07\x00", 7};
constexpr std::string_view endBlock{"\xC4\x3D\x7B\x00\x40\x07\x00", 7};
constexpr std::size_t mainHeaderSize = 13;
constexpr std::size_t fileHeaderFixedSize = 32;
constexpr std::size_t maxNameSize = 0xFFFF - fileHeaderFixedSize; // HEAD_SIZE is 16 bits wide
constexpr std::size_t copyChunkSize = std::size_t{1} << 20;

constexpr std::uint8_t mainHeaderType = 0x73;
constexpr std::uint8_t fileHeaderType = 0x74;
constexpr std::uint16_t fileFlags = 0x8000;   // LONG_BLOCK: PACK_SIZE follows the header
constexpr std::uint16_t folderFlags = 0x80E0; // LONG_BLOCK with the "directory" dictionary bits
constexpr std::uint8_t hostWin32 = 2;
constexpr std::uint8_t unpackVersion = 20;
constexpr std::uint8_t methodStore = 0x30;
constexpr std::uint32_t attrArchive = 0x20;
constexpr std::uint32_t attrDirectory = 0x10;

// Eight tables for slicing-by-8: fixtures of several hundred MiB are read twice (CRC pass, copy pass).
using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr CrcTables makeCrcTables()
{
    CrcTables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        t[0][i] = c;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr CrcTables crcTables = makeCrcTables();

void putU8(std::string& out, std::uint8_t v)
{
    out.push_back(static_cast<char>(v));
}

void putU16(std::string& out, std::uint16_t v)
{
    putU8(out, static_cast<std::uint8_t>(v & 0xFF));
    putU8(out, static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::string& out, std::uint32_t v)
{
    putU16(out, static_cast<std::uint16_t>(v & 0xFFFF));
    putU16(out, static_cast<std::uint16_t>(v >> 16));
}

// A header's CRC covers everything after its own two bytes; only the low half of the CRC-32 is kept.
std::string withHeaderCrc(const std::string& body, bool breakCrc)
{
    auto headCrc = static_cast<std::uint16_t>(crc32(body) & 0xFFFF);
    if (breakCrc)
        headCrc = static_cast<std::uint16_t>(~headCrc);
    std::string header;
    putU16(header, headCrc);
    return header + body;
}

std::string mainHeader()
{
    std::string body;
    putU8(body, mainHeaderType);
    putU16(body, 0);
    putU16(body, static_cast<std::uint16_t>(mainHeaderSize));
    putU16(body, 0);
    putU32(body, 0);
    return withHeaderCrc(body, false);
}

// An entry once checked: its data size and the CRC-32 of its intact data.
struct Prepared
{
    const Entry* entry = nullptr;
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
};

std::string fileHeader(const Prepared& p, bool breakCrc, bool inflateSize)
{
    const Entry& e = *p.entry;
    const auto size = static_cast<std::uint32_t>(p.size);
    const auto declared = inflateSize ? static_cast<std::uint32_t>(p.size * 1000) : size;
    std::string body;
    putU8(body, fileHeaderType);
    putU16(body, e.folder ? folderFlags : fileFlags);
    putU16(body, static_cast<std::uint16_t>(fileHeaderFixedSize + e.name.size()));
    putU32(body, size); // PACK_SIZE: stored, so the same as UNP_SIZE
    putU32(body, declared);
    putU8(body, hostWin32);
    putU32(body, p.crc);
    putU32(body, e.dosTime);
    putU8(body, unpackVersion);
    putU8(body, methodStore);
    putU16(body, static_cast<std::uint16_t>(e.name.size()));
    putU32(body, e.folder ? attrDirectory : attrArchive);
    body += e.name;
    return withHeaderCrc(body, breakCrc);
}

std::ifstream openSource(const Entry& e)
{
    std::ifstream in(e.sourceFile, std::ios::binary);
    if (!in)
        throw Error("cannot open the source file \"" + e.sourceFile + "\" of entry \"" + e.name + "\"");
    return in;
}

// Reads `in` to its end in chunks, handing each to `sink`; returns the number of bytes read.
template <typename Sink> std::uint64_t readChunks(std::ifstream& in, const Entry& e, Sink&& sink)
{
    std::string chunk(copyChunkSize, '\0');
    std::uint64_t total = 0;
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0)
            break;
        sink(std::string_view(chunk.data(), got), total);
        total += got;
    }
    if (in.bad())
        throw Error("cannot read the source file \"" + e.sourceFile + "\" of entry \"" + e.name + "\"");
    return total;
}

std::uint64_t sourceFileSize(const Entry& e)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(e.sourceFile, ec);
    if (ec)
        throw Error("cannot read the size of the source file \"" + e.sourceFile + "\" of entry \"" + e.name +
                    "\": " + ec.message());
    return size;
}

void checkEntryShape(const Entry& e)
{
    if (e.name.empty())
        throw Error("an entry has an empty name");
    if (e.name.size() > maxNameSize)
        throw Error("the name of entry \"" + e.name.substr(0, 40) + "...\" is longer than " +
                    std::to_string(maxNameSize) + " bytes");
    if (!e.data.empty() && !e.sourceFile.empty())
        throw Error("entry \"" + e.name + "\" has both data and a source file");
    if (e.folder && (!e.data.empty() || !e.sourceFile.empty()))
        throw Error("folder entry \"" + e.name + "\" cannot have data");
}

// First pass: checks the entry and, for a file on disk, computes its CRC without holding it in memory.
Prepared prepare(const Entry& e)
{
    checkEntryShape(e);
    Prepared p{&e, 0, 0};
    if (e.folder)
        return p;
    if (e.sourceFile.empty()) {
        checkEntrySize(e.data.size(), e.name);
        p.size = e.data.size();
        p.crc = crc32(e.data);
        return p;
    }
    const std::uint64_t size = sourceFileSize(e);
    checkEntrySize(size, e.name);
    std::ifstream in = openSource(e);
    std::uint32_t crc = 0;
    p.size = readChunks(in, e, [&crc](std::string_view piece, std::uint64_t) { crc = crc32(piece, crc); });
    if (p.size != size)
        throw Error("the source file \"" + e.sourceFile + "\" of entry \"" + e.name +
                    "\" changed while read");
    p.crc = crc;
    return p;
}

const Prepared* findEntry(const std::vector<Prepared>& prepared, const std::string& name)
{
    for (const Prepared& p : prepared)
        if (p.entry->name == name)
            return &p;
    return nullptr;
}

std::uint64_t archiveSize(const std::vector<Prepared>& prepared)
{
    std::uint64_t total = markerBlock.size() + mainHeaderSize + endBlock.size();
    for (const Prepared& p : prepared)
        total += fileHeaderFixedSize + p.entry->name.size() + p.size;
    return total;
}

// Refuses damage that would silently not happen, so a fixture never passes for a damaged one by mistake.
void checkDamage(const std::vector<Prepared>& prepared, const Damage& damage)
{
    if (!damage.flipByteOf.empty()) {
        const Prepared* p = findEntry(prepared, damage.flipByteOf);
        if (!p)
            throw Error("no entry \"" + damage.flipByteOf + "\" to flip a byte of");
        if (p->size == 0)
            throw Error("entry \"" + damage.flipByteOf + "\" has no data byte to flip");
    }
    if (!damage.inflateSizeOf.empty()) {
        const Prepared* p = findEntry(prepared, damage.inflateSizeOf);
        if (!p || p->size == 0 || p->size * 1000 >= entrySizeLimit)
            throw Error("entry \"" + damage.inflateSizeOf + "\" cannot declare 1000 times its size");
    }
    if (!damage.breakHeaderCrcOf.empty() && !findEntry(prepared, damage.breakHeaderCrcOf))
        throw Error("no entry \"" + damage.breakHeaderCrcOf + "\" to break the header CRC of");
    const std::uint64_t size = archiveSize(prepared);
    if (damage.truncateBy > size)
        throw Error("cannot truncate an archive of " + std::to_string(size) + " bytes by " +
                    std::to_string(damage.truncateBy) + " bytes");
}

std::vector<Prepared> prepareAll(const std::vector<Entry>& entries, const Damage& damage)
{
    std::vector<Prepared> prepared;
    prepared.reserve(entries.size());
    for (const Entry& e : entries)
        prepared.push_back(prepare(e));
    checkDamage(prepared, damage);
    return prepared;
}

// Writes one piece of an entry's data that starts at `offset`, inverting the byte at `flipAt` if it lies
// within.
void writePiece(std::ostream& out, std::string_view piece, std::uint64_t offset, std::uint64_t flipAt)
{
    if (flipAt < offset || flipAt >= offset + piece.size()) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        return;
    }
    std::string damaged(piece);
    auto& byte = damaged[static_cast<std::size_t>(flipAt - offset)];
    byte = static_cast<char>(~static_cast<unsigned char>(byte));
    out.write(damaged.data(), static_cast<std::streamsize>(damaged.size()));
}

// Second pass over a file on disk: copies it in chunks and makes sure it is still what the CRC was taken of.
void copySource(std::ostream& out, const Prepared& p, std::uint64_t flipAt)
{
    const Entry& e = *p.entry;
    std::ifstream in = openSource(e);
    std::uint32_t crc = 0;
    const std::uint64_t copied = readChunks(in, e, [&](std::string_view piece, std::uint64_t offset) {
        crc = crc32(piece, crc);
        writePiece(out, piece, offset, flipAt);
    });
    if (copied != p.size || crc != p.crc)
        throw Error("the source file \"" + e.sourceFile + "\" of entry \"" + e.name +
                    "\" changed while read");
}

void writeBlocks(std::ostream& out, const std::vector<Prepared>& prepared, const Damage& damage)
{
    constexpr auto noFlip = ~std::uint64_t{0};
    out.write(markerBlock.data(), static_cast<std::streamsize>(markerBlock.size()));
    const std::string main = mainHeader();
    out.write(main.data(), static_cast<std::streamsize>(main.size()));
    for (const Prepared& p : prepared) {
        const Entry& e = *p.entry;
        const std::string header =
            fileHeader(p, !damage.breakHeaderCrcOf.empty() && e.name == damage.breakHeaderCrcOf,
                       !damage.inflateSizeOf.empty() && e.name == damage.inflateSizeOf);
        out.write(header.data(), static_cast<std::streamsize>(header.size()));
        const bool flip = !damage.flipByteOf.empty() && e.name == damage.flipByteOf;
        const std::uint64_t flipAt = flip ? p.size / 2 : noFlip;
        if (e.folder)
            continue;
        if (e.sourceFile.empty())
            writePiece(out, e.data, 0, flipAt);
        else
            copySource(out, p, flipAt);
        if (!out)
            break;
    }
    out.write(endBlock.data(), static_cast<std::streamsize>(endBlock.size()));
}

void writeFile(const std::string& path, const std::vector<Prepared>& prepared, const Damage& damage)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw Error("cannot create the archive \"" + path + "\"");
    writeBlocks(out, prepared, damage);
    out.close();
    if (!out)
        throw Error("cannot write the archive \"" + path + "\"");
    if (damage.truncateBy > 0) {
        std::error_code ec;
        std::filesystem::resize_file(path, archiveSize(prepared) - damage.truncateBy, ec);
        if (ec)
            throw Error("cannot truncate the archive \"" + path + "\": " + ec.message());
    }
}

} // namespace

std::uint32_t crc32(std::string_view data, std::uint32_t crc)
{
    const auto& t = crcTables;
    auto byteAt = [&data](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(data[i]));
    };
    crc = ~crc;
    std::size_t i = 0;
    for (; i + 8 <= data.size(); i += 8) {
        const std::uint32_t lo =
            crc ^ (byteAt(i) | (byteAt(i + 1) << 8) | (byteAt(i + 2) << 16) | (byteAt(i + 3) << 24));
        const std::uint32_t hi =
            byteAt(i + 4) | (byteAt(i + 5) << 8) | (byteAt(i + 6) << 16) | (byteAt(i + 7) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
              t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
    }
    for (; i < data.size(); ++i)
        crc = t[0][(crc ^ byteAt(i)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t dosTime(int year, int month, int day, int hour, int minute, int second)
{
    if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
        hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw Error("the date and time cannot be written in the DOS format");
    const auto date = static_cast<std::uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    const auto time = static_cast<std::uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    return (date << 16) | time;
}

void checkEntrySize(std::uint64_t size, std::string_view entryName)
{
    if (size >= entrySizeLimit)
        throw Error("entry \"" + std::string(entryName) + "\" has " + std::to_string(size) +
                    " bytes; an archive entry must be smaller than 4 GiB");
}

void writeArchive(const std::string& path, const std::vector<Entry>& entries, const Damage& damage)
{
    const std::vector<Prepared> prepared = prepareAll(entries, damage);
    try {
        writeFile(path, prepared, damage);
    } catch (...) {
        // A half-written archive would pass for a (differently) damaged fixture; leave nothing behind.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        throw;
    }
}

std::string archiveBytes(const std::vector<Entry>& entries, const Damage& damage)
{
    const std::vector<Prepared> prepared = prepareAll(entries, damage);
    std::ostringstream out(std::ios::binary);
    writeBlocks(out, prepared, damage);
    std::string bytes = std::move(out).str();
    bytes.resize(bytes.size() - static_cast<std::size_t>(damage.truncateBy));
    return bytes;
}

} // namespace rar
