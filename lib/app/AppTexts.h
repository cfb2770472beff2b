#pragma once

#include <QString>

// The texts the shared application layer shows, exactly as the users know them (blanks included).
namespace app::texts {

// The command lines the programs hand the downloader and the extractor carry paths in the program folder
// between double quotes, which a quote in the folder's name would break. The message that refuses such a
// folder at start ("%1" the folder).
inline QString quoteInProgramFolder()
{
    return QStringLiteral("Program Klasörünün Adında Çift Tırnak (\") Var:\r\r%1\r\rLütfen Programı Adında "
                          "Çift Tırnak Olmayan Bir Klasöre Taşıyınız...");
}
// "%1" the resource.
inline QString resourceUnreadable()
{
    return QStringLiteral("Programın içindeki '%1' kaynağı okunamıyor.");
}
// "%1" the file, "%2" the cause.
inline QString fileUnreadable()
{
    return QStringLiteral("'%1' dosyası okunamıyor: %2");
}
// "%1" the file, "%2" the cause.
inline QString fileUnwritable()
{
    return QStringLiteral("'%1' dosyasına yazılamıyor: %2");
}
// "%1" the site settings file.
inline QString siteSettingsReadableByOthers()
{
    return QStringLiteral("'%1' dosyasını başkaları da okuyabiliyor; site ayarları bu yüzden kullanılmadı. "
                          "Dosyayı yalnız sahibi okuyabilmeli (chmod 600).");
}
// "%1" the setting, "%2" the file, "%3" its section.
inline QString siteSettingMissing()
{
    return QStringLiteral("Site ayarı '%1' bulunamadı. Lütfen '%2' dosyasının [%3] bölümüne ekleyiniz.");
}

// The captions of the dialogs and their buttons.
inline QString warningCaption()
{
    return QStringLiteral("Uyarı");
}
inline QString confirmationCaption()
{
    return QStringLiteral("Onay");
}
inline QString informationCaption()
{
    return QStringLiteral("Bilgi");
}
inline QString errorCaption()
{
    return QStringLiteral("Hata");
}
inline QString okButton()
{
    return QStringLiteral("&Tamam");
}
inline QString cancelButton()
{
    return QStringLiteral("&İptal");
}
inline QString yesButton()
{
    return QStringLiteral("&Evet");
}
inline QString noButton()
{
    return QStringLiteral("&Hayır");
}
inline QString saveAsCaption()
{
    return QStringLiteral("Farklı Kaydet");
}
// The save dialog's file types, which Qt's own Turkish translation lacks: a folder, and a file by its suffix
// as Windows names it.
inline QString folderType()
{
    return QStringLiteral("Klasör");
}
inline QString fileType()
{
    return QStringLiteral("Dosya");
}
inline QString fileTypeOfSuffix()
{
    return QStringLiteral("%1 Dosyası");
}

// A program started without a graphical display, on its standard error after its name.
inline QString displayNotOpened()
{
    return QStringLiteral(": Bu program grafik bir ekran gerektirir; ekran açılamadı.");
}
inline QString noDisplayNamed()
{
    return QStringLiteral(
        ": Bu program grafik bir ekran gerektirir; DISPLAY ve WAYLAND_DISPLAY tanımlı değil.");
}

} // namespace app::texts
