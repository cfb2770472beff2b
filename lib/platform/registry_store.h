#pragma once

// The in-memory form of one hive and its text form (the Windows .reg export format). Used by the Linux
// registry; kept apart so the format can be read and tested on its own.

#include "platform/registry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::regstore {

struct Value
{
    std::string name; // empty = the key's default value
    ValueType type = ValueType::String;
    unsigned kind = 1; // the Windows type number, kept for ValueType::Other
    std::string text;  // String, ExpandString
    uint32_t integer = 0;
    std::vector<uint8_t> bytes; // Binary, Other
};

struct Key
{
    std::string name;
    std::vector<Value> values;
    std::vector<Key> children;

    const Key* find(const std::vector<std::string>& path) const;
    Key* find(const std::vector<std::string>& path);
    Key& findOrCreate(const std::vector<std::string>& path);

    const Value* findValue(std::string_view valueName) const;
    void setValue(Value value);
    bool removeValue(std::string_view valueName);
};

// "HKEY_LOCAL_MACHINE" / "HKEY_CURRENT_USER".
std::string hiveName(Hive hive);

// Reads a hive file's text; anything that is not a well-formed export of this hive throws Error naming
// `fileName` and the line. An empty text is an empty hive.
Key parseHive(std::string_view text, Hive hive, const std::string& fileName);

// The text of a hive file: header, then one section per key (parents before children), CR LF lines.
std::string serializeHive(const Key& root, Hive hive);

// True when `text` is well-formed UTF-8.
bool isValidUtf8(std::string_view text);

} // namespace platform::regstore
