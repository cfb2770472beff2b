#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class Hive
{
    LocalMachine, // HKEY_LOCAL_MACHINE
    CurrentUser   // HKEY_CURRENT_USER
};

enum class ValueType
{
    String,       // REG_SZ
    ExpandString, // REG_EXPAND_SZ
    Integer,      // REG_DWORD
    Binary,       // REG_BINARY
    Other         // any other kind found in a hive file; kept as it is, readable as binary
};

// A registry object in the manner of the Delphi one: a hive, at most one open key, typed values.
//
// Key paths use "\" separators; a leading "\" starts at the hive's root, otherwise a path is relative to
// the open key (or the root when none is open). Key and value names are compared without regard to
// (ASCII) case and keep the spelling they were created with. The empty value name is the default value.
//
// Each hive is a text file in the Windows .reg export format under root(); every call reads the file
// afresh and every change replaces it atomically, so several objects (and programs) see one registry.
// A damaged file throws Error naming the file, and is never overwritten.
//
// HKEY_CURRENT_USER's "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders" reads as
// existing, and its values "Desktop", "Programs" and "Start Menu" read as the user's own folders (see
// userShellFolder) while the hive holds none of its own; those defaults are never written to the hive.
//
// Reading a missing value: readString gives an empty text (as the Delphi object does and as the callers'
// "a missing value reads as empty" expects); readInteger and readBinary throw Error. Callers that must
// tell the two apart ask valueExists or valueType first. Texts are UTF-8.
class Registry
{
public:
    explicit Registry(Hive hive);

    // Opens a key; with canCreate a missing key (and its missing parents) is created, otherwise a
    // missing key leaves the open key as it was and returns false.
    bool openKey(const std::string& path, bool canCreate);
    void closeKey();
    bool hasCurrentKey() const { return m_currentKey.has_value(); }
    // The open key's path from the hive's root, "\"-separated, stored spelling; empty when none is open.
    std::string currentPath() const;

    bool keyExists(const std::string& path) const;

    bool valueExists(const std::string& name) const;
    std::optional<ValueType> valueType(const std::string& name) const;
    // A string or expandable string; another type throws Error "Invalid data type for 'name'".
    std::string readString(const std::string& name) const;
    // A double word; another type, or a missing value, throws Error.
    uint32_t readInteger(const std::string& name) const;
    // Binary (or Other) data of at most bufferSize bytes; larger data, another type or a missing value
    // throws Error.
    std::vector<uint8_t> readBinary(const std::string& name, size_t bufferSize) const;

    void writeString(const std::string& name, const std::string& text);
    void writeExpandString(const std::string& name, const std::string& text);
    void writeInteger(const std::string& name, uint32_t value);
    void writeBinary(const std::string& name, const std::vector<uint8_t>& data);
    // False when there was no such value.
    bool deleteValue(const std::string& name);

    // The folder holding the hive files. Default: $VELKA_REGISTRY_ROOT, else
    // $XDG_CONFIG_HOME/velka/registry, else ~/.config/velka/registry. An empty string returns to it.
    static void setRoot(std::string folder);
    static std::string root();
    // The file that holds a hive.
    static std::string hiveFile(Hive hive);

private:
    std::vector<std::string> resolve(const std::string& path) const;
    std::vector<std::string> keyForValues() const;

    Hive m_hive;
    std::optional<std::vector<std::string>> m_currentKey;
};

} // namespace platform
