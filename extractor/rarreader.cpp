#include "rarreader.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <system_error>

#include <unistd.h>

namespace unrar {

namespace {

constexpr std::string_view rar4Marker{"Rar!\x1A\x07\x00", 7};
constexpr std::string_view rar5Marker{"Rar!\x1A\x07\x01\x00", 8};

// The 1.5-4 layout.
constexpr std::size_t blockStart = 7; // CRC, type, flags and size
constexpr std::uint8_t mainHeader = 0x73;
constexpr std::uint8_t fileHeader = 0x74;
constexpr std::uint8_t serviceHeader = 0x7A;
constexpr std::uint8_t endHeader = 0x7B;
constexpr std::uint8_t firstBlockType = 0x72; // marker, main, file, old comment, ... service, end
constexpr std::size_t fileHeaderFixed = 32;
constexpr std::uint16_t longBlock = 0x8000; // a 32-bit size of data after the header follows
constexpr std::uint16_t mainVolume = 0x0001;
constexpr std::uint16_t mainEncryptedHeaders = 0x0080;
constexpr std::uint16_t endNextVolume = 0x0001;
constexpr std::uint16_t fileSplit = 0x0003; // continued from or in the next volume
constexpr std::uint16_t fileEncrypted = 0x0004;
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
constexpr std::uint32_t windowsReparsePoint = 0x400;

// The 5 layout.
constexpr std::uint64_t rar5Main = 1;
constexpr std::uint64_t rar5File = 2;
constexpr std::uint64_t rar5Service = 3;
constexpr std::uint64_t rar5Encryption = 4;
constexpr std::uint64_t rar5End = 5;
constexpr std::uint64_t rar5HasExtra = 0x0001;
constexpr std::uint64_t rar5HasData = 0x0002;
constexpr std::uint64_t rar5SplitBefore = 0x0008;
constexpr std::uint64_t rar5SplitAfter = 0x0010;
constexpr std::uint64_t rar5MainVolume = 0x0001;
constexpr std::uint64_t rar5MainVolumeNumber = 0x0002;
constexpr std::uint64_t rar5EndMoreVolumes = 0x0001;
constexpr std::uint64_t rar5FileFolder = 0x0001;
constexpr std::uint64_t rar5FileTime = 0x0002;
constexpr std::uint64_t rar5FileCrc = 0x0004;
constexpr std::uint64_t rar5FileSizeUnknown = 0x0008;
constexpr std::uint64_t rar5HostUnix = 1;
constexpr std::uint64_t rar5ExtraEncryption = 0x01;
constexpr std::uint64_t rar5ExtraTime = 0x03;
constexpr std::uint64_t rar5ExtraRedirection = 0x05;
constexpr std::uint64_t rar5TimeUnix = 0x0001;
constexpr std::uint64_t rar5TimeModified = 0x0002;
constexpr std::size_t rar5LargestHeader = std::size_t{2} << 20; // what the format allows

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

bool isUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            more = 1;
            code = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            more = 2;
            code = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            more = 3;
            code = c & 0x07;
        } else {
            return false;
        }
        if (more >= text.size() - i)
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto follow = static_cast<std::uint8_t>(text[i + k]);
            if ((follow & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (follow & 0x3F);
        }
        const std::uint32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

void appendUtf8(std::string& out, std::uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The Unicode form of a 1.5-4 name: the 8-bit name, a zero byte, then 16-bit units coded against it (a
// high byte shared by the units, and runs copied from the 8-bit name). Empty when it cannot be decoded.
std::optional<std::string> unicodeName(std::string_view plain, std::string_view coded)
{
    std::vector<std::uint16_t> units;
    if (coded.empty())
        return std::nullopt;
    const auto byte = [&coded](std::size_t at) { return static_cast<std::uint8_t>(coded[at]); };
    const std::uint16_t high = static_cast<std::uint16_t>(byte(0) << 8);
    std::size_t at = 1;
    unsigned flags = 0;
    int flagBits = 0;
    while (at < coded.size()) {
        if (flagBits == 0) {
            flags = byte(at++);
            flagBits = 8;
            if (at >= coded.size())
                break;
        }
        switch ((flags >> 6) & 3) {
        case 0:
            units.push_back(byte(at++));
            break;
        case 1:
            units.push_back(static_cast<std::uint16_t>(high | byte(at++)));
            break;
        case 2:
            if (at + 1 >= coded.size())
                return std::nullopt;
            units.push_back(static_cast<std::uint16_t>(byte(at) | (byte(at + 1) << 8)));
            at += 2;
            break;
        default: {
            const unsigned length = byte(at++);
            unsigned count = (length & 0x7F) + 2;
            unsigned correction = 0;
            if (length & 0x80) {
                if (at >= coded.size())
                    return std::nullopt;
                correction = byte(at++);
            }
            for (; count > 0; --count) {
                if (units.size() >= plain.size())
                    return std::nullopt;
                const unsigned from = static_cast<std::uint8_t>(plain[units.size()]);
                units.push_back((length & 0x80)
                                    ? static_cast<std::uint16_t>(high | ((from + correction) & 0xFF))
                                    : static_cast<std::uint16_t>(from));
            }
            break;
        }
        }
        flags <<= 2;
        flagBits -= 2;
    }
    std::string name;
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        if (code == 0)
            return std::nullopt;
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            return std::nullopt;
        }
        appendUtf8(name, code);
    }
    return name;
}

// A DOS date and time (local time) in seconds since 1970; none for a date that does not exist.
std::optional<std::int64_t> fromDosTime(std::uint32_t dosTime)
{
    std::tm local{};
    local.tm_year = static_cast<int>(dosTime >> 25) + 80;
    local.tm_mon = static_cast<int>((dosTime >> 21) & 0x0F) - 1;
    local.tm_mday = static_cast<int>((dosTime >> 16) & 0x1F);
    local.tm_hour = static_cast<int>((dosTime >> 11) & 0x1F);
    local.tm_min = static_cast<int>((dosTime >> 5) & 0x3F);
    local.tm_sec = static_cast<int>((dosTime & 0x1F) * 2);
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mday == 0)
        return std::nullopt;
    const std::time_t when = std::mktime(&local);
    if (when == static_cast<std::time_t>(-1))
        return std::nullopt;
    return static_cast<std::int64_t>(when);
}

// A 1.5-4 file header: what it says about its entry.
void describeFile(std::string_view header, std::uint16_t flags, Entry& entry)
{
    const std::size_t sizes = (flags & fileLargeSizes) ? 8 : 0;
    const std::size_t nameSize = le(header, 26, 2);
    std::uint64_t packed = le(header, 7, 4);
    std::uint64_t unpacked = le(header, 11, 4);
    if (sizes) {
        packed |= std::uint64_t{le(header, 32, 4)} << 32;
        unpacked |= std::uint64_t{le(header, 36, 4)} << 32;
    }
    const auto hostOs = static_cast<std::uint8_t>(header[15]);
    entry.crc = le(header, 16, 4);
    entry.modified = fromDosTime(le(header, 20, 4));
    const auto method = static_cast<std::uint8_t>(header[25]);
    const std::uint32_t attributes = le(header, 28, 4);
    const std::string_view stored = header.substr(fileHeaderFixed + sizes, nameSize);
    entry.packedSize = packed;
    entry.size = unpacked;
    entry.stored = method == methodStore;
    entry.encrypted = (flags & fileEncrypted) != 0;
    entry.split = (flags & fileSplit) != 0;

    const std::size_t zero = stored.find('\0');
    if (flags & fileUnicodeName) {
        if (zero == std::string_view::npos) {
            entry.name = std::string(stored);
            entry.nameReadable = isUtf8(entry.name);
        } else if (std::optional<std::string> name =
                       unicodeName(stored.substr(0, zero), stored.substr(zero + 1))) {
            entry.name = std::move(*name);
        } else {
            entry.name = std::string(stored.substr(0, zero));
            entry.nameReadable = false;
        }
    } else {
        // A name without its Unicode form is in the code page of the machine that made the archive; UTF-8 is
        // the only one that can be told apart from the rest.
        entry.name = std::string(stored);
        entry.nameReadable = zero == std::string_view::npos && isUtf8(entry.name);
    }

    const bool unixLike = hostOs == hostUnix || hostOs == hostBeOs;
    if (unixLike ? (attributes & unixTypeMask) == unixLink : (attributes & windowsReparsePoint) != 0)
        entry.kind = Kind::Link;
    else if ((flags & fileFolderBits) == fileFolderBits ||
             (unixLike ? (attributes & unixTypeMask) == unixFolder : (attributes & windowsFolder) != 0))
        entry.kind = Kind::Folder;
}

void readRar4(int fd, std::uint64_t size, Listing& listing)
{
    std::uint64_t at = rar4Marker.size();
    for (;;) {
        if (at == size) {
            listing.damage = Damage::NoEndBlock;
            return;
        }
        if (size - at < blockStart) {
            listing.damage = Damage::CutShort;
            return;
        }
        const std::string fixed = readAt(fd, at, blockStart);
        const auto type = static_cast<std::uint8_t>(fixed[2]);
        const auto flags = static_cast<std::uint16_t>(le(fixed, 3, 2));
        const std::size_t headerSize = le(fixed, 5, 2);
        const std::size_t minimum = (type == fileHeader || type == serviceHeader)
                                        ? fileHeaderFixed
                                        : ((flags & longBlock) ? blockStart + 4 : blockStart);
        if (type < firstBlockType || type > endHeader || headerSize < minimum) {
            listing.damage = Damage::BrokenHeader;
            return;
        }
        if (headerSize > size - at) {
            listing.damage = Damage::CutShort;
            return;
        }
        const std::string header = readAt(fd, at, headerSize);
        if ((crc32(std::string_view(header).substr(2)) & 0xFFFF) != le(header, 0, 2)) {
            listing.damage = Damage::BrokenHeader;
            return;
        }
        std::uint64_t dataSize = (flags & longBlock) ? le(header, blockStart, 4) : 0;
        if ((type == fileHeader || type == serviceHeader) && (flags & fileLargeSizes)) {
            if (headerSize < fileHeaderFixed + 8) {
                listing.damage = Damage::BrokenHeader;
                return;
            }
            dataSize |= std::uint64_t{le(header, 32, 4)} << 32;
        }
        switch (type) {
        case mainHeader:
            listing.volume = (flags & mainVolume) != 0;
            listing.encryptedHeaders = (flags & mainEncryptedHeaders) != 0;
            if (listing.encryptedHeaders)
                return;
            break;
        case fileHeader: {
            const std::size_t sizes = (flags & fileLargeSizes) ? 8 : 0;
            if (fileHeaderFixed + sizes + le(header, 26, 2) > headerSize) {
                listing.damage = Damage::BrokenHeader;
                return;
            }
            Entry entry;
            describeFile(header, flags, entry);
            entry.offset = at + headerSize;
            dataSize = entry.packedSize;
            entry.cut = dataSize > size - at - headerSize;
            listing.entries.push_back(std::move(entry));
            break;
        }
        case endHeader:
            listing.volume = listing.volume || (flags & endNextVolume) != 0;
            return;
        default: // comments, recovery records and other service blocks: skipped
            break;
        }
        if (dataSize > size - at - headerSize) {
            listing.damage = Damage::CutShort;
            return;
        }
        at += headerSize + dataSize;
    }
}

// Reads the variable-length numbers of the 5 layout (7 bits a byte, lowest first).
class Fields
{
public:
    explicit Fields(std::string_view bytes) : m_bytes(bytes) {}
    bool number(std::uint64_t& value)
    {
        value = 0;
        for (int shift = 0; shift < 70; shift += 7) {
            if (m_at >= m_bytes.size())
                return false;
            const auto byte = static_cast<std::uint8_t>(m_bytes[m_at++]);
            if (shift == 63 && byte > 1)
                return false;
            value |= std::uint64_t{byte & 0x7Fu} << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    }
    bool fixed(std::uint64_t& value, int width)
    {
        if (m_bytes.size() - m_at < static_cast<std::size_t>(width))
            return false;
        value = 0;
        for (int i = width - 1; i >= 0; --i)
            value = (value << 8) | static_cast<std::uint8_t>(m_bytes[m_at + static_cast<std::size_t>(i)]);
        m_at += static_cast<std::size_t>(width);
        return true;
    }
    bool text(std::string& value, std::uint64_t length)
    {
        if (m_bytes.size() - m_at < length)
            return false;
        value = std::string(m_bytes.substr(m_at, length));
        m_at += length;
        return true;
    }
    std::size_t at() const { return m_at; }

private:
    std::string_view m_bytes;
    std::size_t m_at = 0;
};

// The extra records of a 5 file header that change what the entry is.
bool readRar5Extra(std::string_view extra, Entry& entry)
{
    Fields fields(extra);
    while (fields.at() < extra.size()) {
        std::uint64_t recordSize = 0;
        if (!fields.number(recordSize))
            return false;
        const std::size_t start = fields.at();
        if (recordSize == 0 || recordSize > extra.size() - start)
            return false;
        Fields record(extra.substr(start, recordSize));
        std::uint64_t type = 0;
        if (!record.number(type))
            return false;
        if (type == rar5ExtraEncryption) {
            entry.encrypted = true;
        } else if (type == rar5ExtraRedirection) {
            entry.kind = Kind::Link;
        } else if (type == rar5ExtraTime) {
            std::uint64_t flags = 0;
            std::uint64_t modified = 0;
            if (!record.number(flags))
                return false;
            if (flags & rar5TimeModified) {
                if (!record.fixed(modified, (flags & rar5TimeUnix) ? 4 : 8))
                    return false;
                // Windows file times count 100 ns steps from 1601.
                entry.modified = (flags & rar5TimeUnix)
                                     ? static_cast<std::int64_t>(modified)
                                     : static_cast<std::int64_t>(modified / 10000000) - 11644473600LL;
            }
        }
        extra = extra.substr(start + recordSize); // the next record
        fields = Fields(extra);
    }
    return true;
}

void readRar5(int fd, std::uint64_t size, Listing& listing)
{
    std::uint64_t at = rar5Marker.size();
    for (;;) {
        if (at == size) {
            listing.damage = Damage::NoEndBlock;
            return;
        }
        // The CRC and the header size: at most 4 + 3 bytes for the largest header allowed.
        const std::string start = readAt(fd, at, 4 + 10);
        Fields sizeField(std::string_view(start).substr(std::min<std::size_t>(4, start.size())));
        std::uint64_t headerSize = 0;
        if (start.size() < 5 || !sizeField.number(headerSize)) {
            listing.damage =
                start.size() < 4 + 3 && size - at == start.size() ? Damage::CutShort : Damage::BrokenHeader;
            return;
        }
        if (headerSize == 0 || headerSize > rar5LargestHeader) {
            listing.damage = Damage::BrokenHeader;
            return;
        }
        const std::uint64_t total = 4 + sizeField.at() + headerSize;
        if (total > size - at) {
            listing.damage = Damage::CutShort;
            return;
        }
        const std::string block = readAt(fd, at, total);
        if (crc32(std::string_view(block).substr(4)) != le(block, 0, 4)) {
            listing.damage = Damage::BrokenHeader;
            return;
        }
        const std::string_view header = std::string_view(block).substr(4 + sizeField.at());
        Fields fields(header);
        std::uint64_t type = 0;
        std::uint64_t flags = 0;
        std::uint64_t extraSize = 0;
        std::uint64_t dataSize = 0;
        bool valid = fields.number(type) && fields.number(flags);
        if (valid && (flags & rar5HasExtra))
            valid = fields.number(extraSize);
        if (valid && (flags & rar5HasData))
            valid = fields.number(dataSize);
        if (!valid || extraSize > header.size() - fields.at()) {
            listing.damage = Damage::BrokenHeader;
            return;
        }
        const std::string_view extra = header.substr(header.size() - extraSize);
        if (type == rar5Main) {
            std::uint64_t archiveFlags = 0;
            std::uint64_t volumeNumber = 0;
            if (!fields.number(archiveFlags) ||
                ((archiveFlags & rar5MainVolumeNumber) && !fields.number(volumeNumber))) {
                listing.damage = Damage::BrokenHeader;
                return;
            }
            listing.volume = (archiveFlags & rar5MainVolume) != 0;
        } else if (type == rar5Encryption) {
            listing.encryptedHeaders = true;
            return;
        } else if (type == rar5End) {
            std::uint64_t endFlags = 0;
            if (!fields.number(endFlags)) {
                listing.damage = Damage::BrokenHeader;
                return;
            }
            listing.volume = listing.volume || (endFlags & rar5EndMoreVolumes) != 0;
            return;
        } else if (type == rar5File || type == rar5Service) {
            Entry entry;
            std::uint64_t fileFlags = 0;
            std::uint64_t attributes = 0;
            std::uint64_t modified = 0;
            std::uint64_t crc = 0;
            std::uint64_t compression = 0;
            std::uint64_t hostOs = 0;
            std::uint64_t nameSize = 0;
            valid = fields.number(fileFlags) && fields.number(entry.size) && fields.number(attributes) &&
                    (!(fileFlags & rar5FileTime) || fields.fixed(modified, 4)) &&
                    (!(fileFlags & rar5FileCrc) || fields.fixed(crc, 4)) && fields.number(compression) &&
                    fields.number(hostOs) && fields.number(nameSize) && fields.text(entry.name, nameSize) &&
                    fields.at() <= header.size() - extraSize;
            if (valid && type == rar5File)
                valid = readRar5Extra(extra, entry);
            if (!valid) {
                listing.damage = Damage::BrokenHeader;
                return;
            }
            if (type == rar5File) {
                entry.nameReadable = entry.name.find('\0') == std::string::npos && isUtf8(entry.name);
                entry.crc = static_cast<std::uint32_t>(crc);
                entry.crcKnown = (fileFlags & rar5FileCrc) != 0;
                entry.sizeKnown = (fileFlags & rar5FileSizeUnknown) == 0;
                if (fileFlags & rar5FileTime)
                    entry.modified = static_cast<std::int64_t>(modified);
                entry.stored = ((compression >> 7) & 7) == 0;
                entry.split = (flags & (rar5SplitBefore | rar5SplitAfter)) != 0;
                entry.packedSize = dataSize;
                entry.offset = at + total;
                if (entry.kind != Kind::Link) {
                    if (fileFlags & rar5FileFolder)
                        entry.kind = Kind::Folder;
                    else if (hostOs == rar5HostUnix && (attributes & unixTypeMask) == unixLink)
                        entry.kind = Kind::Link;
                    else if (hostOs != rar5HostUnix && (attributes & windowsReparsePoint))
                        entry.kind = Kind::Link;
                }
                entry.cut = dataSize > size - at - total;
                listing.entries.push_back(std::move(entry));
            }
        }
        // Other blocks (service data: comments, quick-open records, recovery records) are skipped.
        if (dataSize > size - at - total) {
            listing.damage = Damage::CutShort;
            return;
        }
        at += total + dataSize;
    }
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
        readRar5(fd, size, listing);
    } else if (start.substr(0, rar4Marker.size()) == rar4Marker) {
        listing.format = Format::Rar4;
        readRar4(fd, size, listing);
    }
    return listing;
}

} // namespace unrar
