#pragma once

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

// The user-facing texts of the platform layer, exactly as the users know them (blanks included). Each message
// that names a file or a reason gets it from the caller; the reason follows the text.
namespace platform::texts {

// Files and folders.
inline std::string fileNotCreated(const std::string& path)
{
    return "\"" + path + "\" dosyası oluşturulamıyor. ";
}
inline std::string fileNotSynced(const std::string& path)
{
    return "\"" + path + "\" dosyası diske yazılamıyor. ";
}
inline std::string fileNotMoved(const std::string& from, const std::string& to)
{
    return "\"" + from + "\" dosyası \"" + to + "\" olarak taşınamıyor. ";
}
inline std::string fileNotMadeRunnable(const std::string& path)
{
    return "\"" + path + "\" dosyası çalıştırılabilir yapılamıyor. ";
}
inline std::string folderNotCreated(const std::string& path)
{
    return "\"" + path + "\" klasörü oluşturulamıyor. ";
}
inline std::string folderNotRead(const std::string& folder)
{
    return "\"" + folder + "\" klasörü okunamıyor. ";
}
inline std::string tempFolderNotCreated(const std::string& base)
{
    return "\"" + base + "\" içinde geçici klasör oluşturulamıyor. ";
}
inline std::string tempFolderNotPrivate(const std::string& pattern)
{
    return "\"" + pattern + "\" geçici klasörü bu kullanıcının özel klasörü değil.";
}
inline std::string runningProgramNotFound()
{
    return "Çalışan program dosyası bulunamıyor: ";
}
inline std::string runningProgramFolderNotFound(const std::string& file)
{
    return "Çalışan program dosyasının (\"" + file + "\") klasörü bulunamıyor";
}

// The folder lock.
inline std::string fileNotLocked(const std::string& path)
{
    return "\"" + path + "\" dosyası kilitlenemiyor. ";
}
inline std::string lockFileNotOpened(const std::string& path)
{
    return "\"" + path + "\" kilit dosyası açılamıyor. ";
}

// The registry.
inline std::string registryNotFound()
{
    return "Kayıt defteri bulunamıyor: ne HOME tanımlı ne de kullanıcının ev klasörü biliniyor";
}
inline std::string registryFileNotRead(const std::string& path)
{
    return "\"" + path + "\" kayıt defteri dosyası okunamıyor. ";
}
inline std::string registryLockNotOpened(const std::string& path)
{
    return "\"" + path + "\" kayıt defteri kilidi açılamıyor. ";
}
inline std::string registryNotLocked(const std::string& path)
{
    return "\"" + path + "\" kayıt defteri kilitlenemiyor. ";
}

// The registry's value and key errors, and a damaged registry file (the reason names what is wrong in it).
inline std::string registryValueNameInvalid(const std::string& name)
{
    return "Invalid registry value name '" + name + "'";
}
inline std::string registryTextNotUtf8(const std::string& name)
{
    return "The text for '" + name + "' is not UTF-8";
}
inline std::string registryDataTypeInvalid(const std::string& name)
{
    return "Invalid data type for '" + name + "'";
}
inline std::string registryKeyNameInvalid(const std::string& part)
{
    return "Invalid registry key name '" + part + "'";
}
inline std::string registryDataNotRead(const std::string& name)
{
    return "Failed to get data for '" + name + "'";
}
inline std::string registryDataSizeInvalid(const std::string& name, std::size_t size, std::size_t bufferSize)
{
    return "Invalid data size for '" + name + "': " + std::to_string(size) + " bytes where at most " +
           std::to_string(bufferSize) + " can be read";
}
inline std::string registryFileDamaged(const std::string& fileName, std::size_t lineNumber,
                                       const std::string& reason)
{
    return "The registry file \"" + fileName + "\" is damaged (line " + std::to_string(lineNumber) +
           "): " + reason + ".";
}

// What is wrong in a damaged registry file: the reason registryFileDamaged names.
inline std::string registryDamagedNotText()
{
    return "the file is neither UTF-8 nor UTF-16 text";
}

inline std::string registryDamagedNoHeader(std::string_view header)
{
    return "it does not begin with \"" + std::string(header) + "\"";
}

inline std::string registryDamagedValueBeforeKey()
{
    return "a value stands before the first key";
}

inline std::string registryDamagedKeyLineOpen()
{
    return "a key line does not end with \"]\"";
}

inline std::string registryDamagedDeletesKey()
{
    return "it deletes a key, which a stored hive never does";
}

inline std::string registryDamagedKeyOutsideHive(const std::string& path, const std::string& hive)
{
    return "the key \"" + path + "\" is not in " + hive;
}

inline std::string registryDamagedEmptyKeyName(const std::string& path)
{
    return "the key \"" + path + "\" has an empty name in it";
}

inline std::string registryDamagedKeyNameNotUtf8()
{
    return "a key name is not UTF-8";
}

inline std::string registryDamagedBadEscape()
{
    return "a text holds a \"\\\" that is neither \"\\\\\" nor \"\\\"\"";
}

inline std::string registryDamagedTextOpen()
{
    return "a text has no closing quotation mark";
}

inline std::string registryDamagedTextNotUtf8()
{
    return "a text is not UTF-8";
}

inline std::string registryDamagedLineUnknown()
{
    return "a line is neither a key, a value nor a comment";
}

inline std::string registryDamagedValueWithoutEquals(const std::string& name)
{
    return "the value \"" + name + "\" has no \"=\"";
}

inline std::string registryDamagedDoubleWord(const std::string& name)
{
    return "the double word of \"" + name + "\" is not 1 to 8 hex digits";
}

inline std::string registryDamagedHexType(const std::string& name)
{
    return "the type of \"" + name + "\" is not hex(n)";
}

inline std::string registryDamagedTextNotUtf16(const std::string& name)
{
    return "the text of \"" + name + "\" is not UTF-16";
}

inline std::string registryDamagedDeletesValue(const std::string& name)
{
    return "it deletes the value \"" + name + "\", which a stored hive never does";
}

inline std::string registryDamagedUnknownType(const std::string& name)
{
    return "the data of \"" + name + "\" is of no known type";
}

inline std::string registryDamagedTextFollowedBy(const std::string& name, const std::string& rest)
{
    return "the text of \"" + name + "\" is followed by \"" + rest + "\"";
}

inline std::string registryDamagedHexItem(std::string_view item)
{
    // Built by append: GCC 12 at -O3 warns falsely about overlap in the chained operator+ form.
    std::string message(1, '"');
    message.append(item).append("\" in a hex list is not a byte");
    return message;
}

// The next-logon entries.
inline std::string autostartFolderNotFound()
{
    return "Cannot find the autostart folder: neither XDG_CONFIG_HOME nor HOME is set";
}
inline std::string nextLogonEntryNameInvalid(const std::string& entryName)
{
    return "Invalid name for a next-logon entry: \"" + entryName + "\"";
}
inline std::string nextLogonScriptNotAbsolute(const std::string& scriptPath)
{
    return "The script to run at the next logon needs an absolute path: \"" + scriptPath + "\"";
}

// The system actions; the action is "restart the computer" or "end the session".
inline std::string restartTheComputer()
{
    return "restart the computer";
}
inline std::string endTheSession()
{
    return "end the session";
}
inline std::string systemActionNotStarted(const std::string& action, const std::string& program,
                                          const std::string& reason)
{
    return "Cannot " + action + ": " + program + ": " + reason;
}
inline std::string systemActionNotAwaited(const std::string& action, const std::string& reason)
{
    return "Cannot " + action + ": " + reason;
}
inline std::string systemActionFailed(const std::string& action, const std::string& program)
{
    return "Cannot " + action + ": \"" + program + "\" failed";
}
inline std::string systemActionSettingInvalid(const std::string& action, const std::string& setting)
{
    return "Refused to " + action + ": VELKA_SYSTEM_ACTIONS is \"" + setting +
           "\"; the only value it takes is \"print\"";
}
inline std::string systemActionInTestRun(const std::string& action)
{
    return "Refused to " + action + " during a test run (VELKA_TEST is set)";
}
inline std::string sessionNotKnown()
{
    return "Cannot end the session: XDG_SESSION_ID is not set";
}
inline std::string systemActionPrinted(const std::string& action, const std::string& command)
{
    return "VELKA_SYSTEM_ACTIONS=print: would " + action + " now (" + command + "); nothing was done\n";
}

// The process layer's messages, headed by the function that gave them.
inline std::string processArgumentTooLong(const std::string& function, const std::string& what,
                                          std::size_t limit, std::size_t length)
{
    return "[function: " + function + " ]\n\nThe " + what + " is longer than " + std::to_string(limit) +
           " characters (" + std::to_string(length) + ")";
}
inline std::string processOutputFileNotCreated(const std::string& function, const std::string& outputPath,
                                               const std::string& errorText)
{
    return "[function: " + function + " ]\n\nWinApi function CreateFile returned aninvalid handle value\n" +
           "for the output file * " + outputPath + " *\n\n" + errorText;
}
inline std::string processFunctionFailed(const std::string& function, const std::string& errorText)
{
    return "[function: " + function + " ]\n\nFunction failure\n\n" + errorText;
}

// Carried modules.
inline std::string moduleNotLoaded(const std::string& path)
{
    return "\"" + path + "\" modülü yüklenemiyor. ";
}
inline std::string moduleEntryPointMissing(const std::string& symbol)
{
    return "Modülün \"" + symbol + "\" giriş noktası yok.";
}

// The system's reasons the users meet most; what the C library says about the rest stays as it says it.
inline constexpr std::array<std::pair<int, const char*>, 14> commonReasons{{
    {ENOENT, "Böyle bir dosya ya da klasör yok"},
    {EACCES, "Erişim izni yok"},
    {EPERM, "İşleme izin verilmiyor"},
    {EROFS, "Salt okunur dosya sistemi"},
    {ENOSPC, "Diskte yer kalmadı"},
    {EDQUOT, "Disk kotası doldu"},
    {EEXIST, "Dosya zaten var"},
    {ENOTDIR, "Bir klasör değil"},
    {EISDIR, "Bir klasör"},
    {ECONNREFUSED, "Bağlantı reddedildi"},
    {ETIMEDOUT, "Bağlantı zaman aşımına uğradı"},
    {EHOSTUNREACH, "Sunucuya ulaşılamıyor"},
    {ENETUNREACH, "Ağa ulaşılamıyor"},
    {ECONNRESET, "Bağlantı karşı taraftan kesildi"},
}};

} // namespace platform::texts
