#include "platform/registry_store.h"

#include "platform/error.h"
#include "platform/programfolder.h"
#include "platform/texts.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace platform::regstore {

namespace {

constexpr std::string_view fileHeader = "Windows Registry Editor Version 5.00";

// ---- UTF-8 / UTF-16LE, for the hex(1) and hex(2) forms -------------------------------------------------

// Decodes one code point at `position`; returns false on a malformed sequence.
bool decodeUtf8(std::string_view text, size_t& position, char32_t& codePoint)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(position);
    size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++position;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, codePoint = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, codePoint = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, codePoint = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    if (position + length > text.size())
        return false;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(position + i) & 0xC0) != 0x80)
            return false;
        codePoint = (codePoint << 6) | (byte(position + i) & 0x3F);
    }
    if (codePoint < minimum || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return false;
    position += length;
    return true;
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// The UTF-16LE bytes of a valid UTF-8 text followed by a terminating NUL, as Windows stores strings.
std::vector<uint8_t> toUtf16le(std::string_view text)
{
    std::vector<uint8_t> out;
    const auto unit = [&](char32_t u) {
        out.push_back(static_cast<uint8_t>(u & 0xFF));
        out.push_back(static_cast<uint8_t>(u >> 8));
    };
    size_t position = 0;
    char32_t codePoint = 0;
    while (position < text.size() && decodeUtf8(text, position, codePoint)) {
        if (codePoint >= 0x10000) {
            unit(0xD800 + ((codePoint - 0x10000) >> 10));
            unit(0xDC00 + ((codePoint - 0x10000) & 0x3FF));
        } else {
            unit(codePoint);
        }
    }
    unit(0);
    return out;
}

// Decodes UTF-16LE bytes to UTF-8; false when the data is not UTF-16 text.
bool fromUtf16le(const uint8_t* data, size_t size, std::string& out)
{
    if (size % 2 != 0)
        return false;
    for (size_t i = 0; i < size; i += 2) {
        char32_t unit = static_cast<char32_t>(data[i] | (data[i + 1] << 8));
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 3 >= size)
                return false;
            const char32_t low = static_cast<char32_t>(data[i + 2] | (data[i + 3] << 8));
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
        appendUtf8(out, unit);
    }
    return true;
}

// A stored string: its terminating NUL (when present) is not part of the text.
bool stringFromUtf16le(const std::vector<uint8_t>& bytes, std::string& out)
{
    size_t size = bytes.size();
    if (size >= 2 && bytes[size - 1] == 0 && bytes[size - 2] == 0)
        size -= 2;
    return fromUtf16le(bytes.data(), size, out);
}

// ---- Writing ------------------------------------------------------------------------------------------

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

std::string hexList(const std::vector<uint8_t>& bytes)
{
    std::string out;
    char digits[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02x", static_cast<unsigned>(bytes[i]));
        if (i > 0)
            out += ',';
        out += digits;
    }
    return out;
}

std::string dataText(const Value& value)
{
    switch (value.type) {
    case ValueType::String:
        // A line break or NUL cannot stand between quotes in this format; the UTF-16 form keeps them.
        if (value.text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            return "hex(1):" + hexList(toUtf16le(value.text));
        return quoted(value.text);
    case ValueType::ExpandString:
        return "hex(2):" + hexList(toUtf16le(value.text));
    case ValueType::Integer: {
        char digits[16];
        std::snprintf(digits, sizeof digits, "dword:%08x", static_cast<unsigned>(value.integer));
        return digits;
    }
    case ValueType::Binary:
        return "hex:" + hexList(value.bytes);
    case ValueType::Other:
        break;
    }
    char kind[24];
    std::snprintf(kind, sizeof kind, "hex(%x):", value.kind);
    return kind + hexList(value.bytes);
}

void serializeKey(const Key& key, const std::string& path, bool isRoot, std::string& out)
{
    if (!isRoot || !key.values.empty()) {
        out += "[" + path + "]\r\n";
        for (const Value& value : key.values)
            out +=
                (value.name.empty() ? std::string("@") : quoted(value.name)) + "=" + dataText(value) + "\r\n";
        out += "\r\n";
    }
    for (const Key& child : key.children)
        serializeKey(child, path + "\\" + child.name, false, out);
}

// ---- Reading ------------------------------------------------------------------------------------------

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (isBlank(text.front()) || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (isBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool parseHexNumber(std::string_view digits, size_t maxDigits, uint32_t& number)
{
    if (digits.empty() || digits.size() > maxDigits)
        return false;
    number = 0;
    for (const char c : digits) {
        const int digit = hexDigit(c);
        if (digit < 0)
            return false;
        number = (number << 4) | static_cast<uint32_t>(digit);
    }
    return true;
}

class HiveParser
{
public:
    HiveParser(Hive hive, const std::string& fileName) : m_hive(hive), m_fileName(fileName) {}

    Key parse(std::string_view text)
    {
        Key root;
        root.name = hiveName(m_hive);
        std::string converted;
        if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0xFF &&
            static_cast<unsigned char>(text[1]) == 0xFE) {
            // regedit's own exports are UTF-16; take them as they come.
            if (!fromUtf16le(reinterpret_cast<const uint8_t*>(text.data()) + 2, text.size() - 2, converted))
                fail(texts::registryDamagedNotText());
            text = converted;
        } else if (text.substr(0, 3) == "\xEF\xBB\xBF") {
            text.remove_prefix(3);
        }

        bool headerSeen = false;
        Key* current = nullptr;
        size_t position = 0;
        while (position < text.size()) {
            std::string line = nextLogicalLine(text, position);
            const std::string_view content = trimmed(line);
            if (content.empty() || content.front() == ';')
                continue;
            if (!headerSeen) {
                if (content != fileHeader)
                    fail(texts::registryDamagedNoHeader(fileHeader));
                headerSeen = true;
            } else if (content.front() == '[') {
                current = &root.findOrCreate(sectionPath(content));
            } else {
                if (!current)
                    fail(texts::registryDamagedValueBeforeKey());
                current->setValue(valueLine(content));
            }
        }
        if (!headerSeen && !trimmed(text).empty())
            fail(texts::registryDamagedNoHeader(fileHeader));
        return root;
    }

private:
    [[noreturn]] void fail(const std::string& reason) const
    {
        throw Error(texts::registryFileDamaged(m_fileName, m_lineNumber, reason));
    }

    // One line, with the continuation lines of a long hex list ("...,\" + line break) joined to it.
    std::string nextLogicalLine(std::string_view text, size_t& position)
    {
        std::string line;
        m_lineNumber = m_nextLineNumber;
        for (;;) {
            size_t end = text.find('\n', position);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view physical = text.substr(position, end - position);
            position = std::min(end + 1, text.size());
            ++m_nextLineNumber;
            if (!line.empty())
                physical = trimmed(physical);
            line += physical;
            const std::string_view soFar = trimmed(line);
            // A comment never continues: a path at its end ("; see C:\\") must not swallow the next value.
            if (soFar.empty() || soFar.front() == '[' || soFar.front() == ';' || soFar.back() != '\\' ||
                position >= text.size())
                return line;
            line = std::string(soFar.substr(0, soFar.size() - 1));
        }
    }

    std::vector<std::string> sectionPath(std::string_view content)
    {
        if (content.back() != ']')
            fail(texts::registryDamagedKeyLineOpen());
        const std::string_view path = content.substr(1, content.size() - 2);
        if (!path.empty() && path.front() == '-')
            fail(texts::registryDamagedDeletesKey());
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            const size_t slash = path.find('\\', start);
            parts.emplace_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
            if (slash == std::string_view::npos)
                break;
            start = slash + 1;
        }
        if (!equalsNoCase(parts.front(), hiveName(m_hive)))
            fail(texts::registryDamagedKeyOutsideHive(std::string(path), hiveName(m_hive)));
        parts.erase(parts.begin());
        for (const std::string& part : parts) {
            if (part.empty())
                fail(texts::registryDamagedEmptyKeyName(std::string(path)));
            if (!isValidUtf8(part))
                fail(texts::registryDamagedKeyNameNotUtf8());
        }
        return parts;
    }

    // A quoted text at the front of `rest`; `rest` is left after the closing quote.
    std::string quotedText(std::string_view& rest)
    {
        std::string out;
        size_t i = 1;
        for (; i < rest.size() && rest[i] != '"'; ++i) {
            if (rest[i] == '\\') {
                if (i + 1 >= rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"'))
                    fail(texts::registryDamagedBadEscape());
                ++i;
            }
            out += rest[i];
        }
        if (i >= rest.size())
            fail(texts::registryDamagedTextOpen());
        rest.remove_prefix(i + 1);
        if (!isValidUtf8(out))
            fail(texts::registryDamagedTextNotUtf8());
        return out;
    }

    std::vector<uint8_t> hexBytes(std::string_view list)
    {
        std::vector<uint8_t> bytes;
        list = trimmed(list);
        if (list.empty())
            return bytes;
        size_t start = 0;
        for (;;) {
            const size_t comma = list.find(',', start);
            const std::string_view item =
                trimmed(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
            uint32_t byte = 0;
            if (!parseHexNumber(item, 2, byte)) {
                fail(texts::registryDamagedHexItem(item));
            }
            bytes.push_back(static_cast<uint8_t>(byte));
            if (comma == std::string_view::npos)
                return bytes;
            start = comma + 1;
        }
    }

    Value valueLine(std::string_view rest)
    {
        Value value;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (rest.front() == '"') {
            value.name = quotedText(rest);
        } else {
            fail(texts::registryDamagedLineUnknown());
        }
        rest = trimmed(rest);
        if (rest.empty() || rest.front() != '=')
            fail(texts::registryDamagedValueWithoutEquals(value.name));
        rest = trimmed(rest.substr(1));

        if (!rest.empty() && rest.front() == '"') {
            value.type = ValueType::String;
            value.text = quotedText(rest);
            if (!trimmed(rest).empty())
                fail(texts::registryDamagedTextFollowedBy(value.name, std::string(trimmed(rest))));
        } else if (rest.substr(0, 6) == "dword:") {
            value.type = ValueType::Integer;
            if (!parseHexNumber(rest.substr(6), 8, value.integer))
                fail(texts::registryDamagedDoubleWord(value.name));
        } else if (rest.substr(0, 4) == "hex:") {
            value.type = ValueType::Binary;
            value.bytes = hexBytes(rest.substr(4));
        } else if (rest.substr(0, 4) == "hex(") {
            const size_t close = rest.find("):");
            uint32_t kind = 0;
            if (close == std::string_view::npos || !parseHexNumber(rest.substr(4, close - 4), 8, kind))
                fail(texts::registryDamagedHexType(value.name));
            value.kind = kind;
            value.bytes = hexBytes(rest.substr(close + 2));
            if (kind == 1 || kind == 2) {
                value.type = kind == 1 ? ValueType::String : ValueType::ExpandString;
                if (!stringFromUtf16le(value.bytes, value.text))
                    fail(texts::registryDamagedTextNotUtf16(value.name));
                value.bytes.clear();
            } else {
                value.type = ValueType::Other;
            }
        } else if (rest == "-") {
            fail(texts::registryDamagedDeletesValue(value.name));
        } else {
            fail(texts::registryDamagedUnknownType(value.name));
        }
        return value;
    }

    Hive m_hive;
    const std::string& m_fileName;
    size_t m_lineNumber = 0;
    size_t m_nextLineNumber = 1;
};

} // namespace

// ---- Key ----------------------------------------------------------------------------------------------

const Key* Key::find(const std::vector<std::string>& path) const
{
    const Key* key = this;
    for (const std::string& part : path) {
        const auto child = std::find_if(key->children.begin(), key->children.end(),
                                        [&](const Key& k) { return equalsNoCase(k.name, part); });
        if (child == key->children.end())
            return nullptr;
        key = &*child;
    }
    return key;
}

Key* Key::find(const std::vector<std::string>& path)
{
    return const_cast<Key*>(std::as_const(*this).find(path));
}

Key& Key::findOrCreate(const std::vector<std::string>& path)
{
    Key* key = this;
    for (const std::string& part : path) {
        auto child = std::find_if(key->children.begin(), key->children.end(),
                                  [&](const Key& k) { return equalsNoCase(k.name, part); });
        if (child == key->children.end()) {
            key->children.push_back(Key{part, {}, {}});
            child = key->children.end() - 1;
        }
        key = &*child;
    }
    return *key;
}

const Value* Key::findValue(std::string_view valueName) const
{
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const Value& v) { return equalsNoCase(v.name, valueName); });
    return found == values.end() ? nullptr : &*found;
}

void Key::setValue(Value value)
{
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const Value& v) { return equalsNoCase(v.name, value.name); });
    if (found == values.end()) {
        values.push_back(std::move(value));
    } else {
        value.name = found->name; // the first spelling stays
        *found = std::move(value);
    }
}

bool Key::removeValue(std::string_view valueName)
{
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const Value& v) { return equalsNoCase(v.name, valueName); });
    if (found == values.end())
        return false;
    values.erase(found);
    return true;
}

// ---- Hive ---------------------------------------------------------------------------------------------

std::string hiveName(Hive hive)
{
    return hive == Hive::LocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

Key parseHive(std::string_view text, Hive hive, const std::string& fileName)
{
    return HiveParser(hive, fileName).parse(text);
}

std::string serializeHive(const Key& root, Hive hive)
{
    std::string out(fileHeader);
    out += "\r\n\r\n";
    serializeKey(root, hiveName(hive), true, out);
    return out;
}

bool isValidUtf8(std::string_view text)
{
    size_t position = 0;
    char32_t codePoint = 0;
    while (position < text.size()) {
        if (!decodeUtf8(text, position, codePoint))
            return false;
    }
    return true;
}

} // namespace platform::regstore
