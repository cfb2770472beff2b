#pragma once

#include <array>
#include <cerrno>
#include <string>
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
