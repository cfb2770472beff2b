#pragma once

// Every text the extractor prints, in one place. The closing line of a run without errors is the success
// word the updater looks for; each file's line ends in it too.

#include <string>

namespace unrar::text {

inline const std::string success = "Tamam";
inline const std::string archiveLine = "Arşiv: ";
inline const std::string errorPrefix = "HATA: ";
inline const std::string errorCount = " hata"; // after the number of errors, as the closing line

inline std::string unknownCommand(const std::string& command)
{
    return "bilinmeyen komut: '" + command + "' (x veya t)";
}
inline const std::string archiveMissing = "arşiv bulunamadı: ";
inline const std::string notRar = "RAR arşivi değil: ";
inline const std::string unreadable = "arşiv okunamadı: ";
inline const std::string cutShort = " (arşivin sonu kesik)";
inline const std::string noEndBlock = " (arşivin sonu kesik: bitiş bloğu yok)";
inline const std::string brokenHeaders = "arşiv başlıkları bozuk";
inline const std::string encryptedHeaders = "şifreli arşiv desteklenmiyor";
inline const std::string volume = "çok parçalı arşiv desteklenmiyor";
inline const std::string decoderFailed = "arşiv çözücüsü (unar) başlatılamadı: ";
inline const std::string decoderStatus = "arşiv çözücüsü (unar) hata verdi";
inline const std::string decodedTooLong = "çözülen veri başlıklarda yazandan uzun";

// Refusals: the whole archive is refused before anything is written.
inline const std::string outside = "hedef klasörün dışına çıkan dosya: ";
inline const std::string link = "arşivde bağlantı (link) var";
inline const std::string encrypted = "şifreli dosya desteklenmiyor: ";
inline const std::string split = "başka bir parçada devam eden dosya desteklenmiyor: ";
inline const std::string noCrc = "sağlama toplamı olmayan dosya desteklenmiyor: ";
inline const std::string sizeUnknown = "boyutu belirtilmemiş dosya desteklenmiyor: ";
inline const std::string controlCharacter = "dosya adında denetim karakteri var: ";
inline const std::string unreadableName = "dosya adının kodlaması tanınmıyor: ";
inline const std::string stagingName = "dosya adı geçici klasörün adıyla başlıyor: ";
inline const std::string longName = "dosya adının bir parçası 255 bayttan uzun: ";
inline const std::string folderAndFile = "aynı ad hem klasörün hem dosyanın: ";
inline const std::string twoFiles = "aynı adla iki dosya var: ";
inline const std::string noName = "adı olmayan dosya: ";

// A file's verdict, after its name.
inline const std::string crcMismatch = "sağlama toplamı tutmuyor";
inline std::string sizeMismatch(unsigned long long declared, unsigned long long found)
{
    return "boyutu tutmuyor (başlıkta " + std::to_string(declared) + " B, çıkan " + std::to_string(found) +
           " B)";
}
inline const std::string entryCut = "okunamadı (arşivin sonu kesik)";
inline const std::string notWritten = "yazılamadı: ";
inline const std::string entryUnreadable = "okunamadı: ";

// The target folder.
inline const std::string targetFolder = "hedef klasör oluşturulamadı: ";
inline const std::string stagingFolder = "geçici klasör oluşturulamadı: ";
inline const std::string folderInTheWay = "yerinde aynı adla bir klasör var: ";
inline const std::string fileInTheWay = "yolunda klasör olmayan bir dosya var: ";
inline const std::string notPlaced = "dosyalar yerine konamadı: ";
inline const std::string notSynced = "dosyalar diske yazılamadı: ";

// The closing lines before the error count.
inline const std::string refused = "Arşiv reddedildi, hiçbir dosya çıkartılmadı: ";
inline const std::string damaged = "Arşiv bozuk, hiçbir dosya çıkartılmadı: ";
inline const std::string writeFailed = "Dosyalar yazılamadı, hiçbir dosya çıkartılmadı: ";
inline const std::string placeFailed = "Dosyalar yerine konamadı, hedef klasör olduğu gibi bırakıldı: ";

} // namespace unrar::text
