/*
 * Each user-facing string of the wizard is an inline function that returns a new QString.
 * Functions with arguments concatenate them into fixed Turkish text, with blanks kept exactly as
 * shown. The groups cover form captions, report lines, lines for creating the company database,
 * link names, a placeholder template, questions, and set-up verification messages.
 */
#pragma once

#include <QString>
#include <QStringList>

// The wizard's user-facing texts, exactly as the users know them (blanks included).
namespace texts {

inline QString formCaption()
{
    return QStringLiteral("KARVEXA Veritabanı Kurulumu");
}
inline QString title(const QString& brand)
{
    // The brand goes between the fixed prefix and suffix. Their own blanks separate it, so the
    // brand needs no padding.
    return QStringLiteral("KARVEXA ") + brand + QStringLiteral(" VERİTABANI KURULUMU");
}
inline QString pageConnect()
{
    return QStringLiteral("Bağlan");
}
inline QString pageUpdate()
{
    return QStringLiteral("Güncelle");
}
inline QString pageFinish()
{
    return QStringLiteral("Bitir");
}
inline QString pageReport()
{
    return QStringLiteral("Rapor");
}

inline QString installPlace()
{
    // The leading and trailing blanks are part of the caption and must stay.
    return QStringLiteral(" Kurulum Yeri ");
}
inline QString mainComputer()
{
    return QStringLiteral("Ana Makine");
}
inline QString terminal()
{
    return QStringLiteral("Terminal");
}
inline QString serverLabel()
{
    // The trailing blank is part of the label as shown.
    return QStringLiteral("Server Adı ");
}
inline QString userLabel()
{
    return QStringLiteral("Kullanıcı Adı");
}
inline QString passwordLabel()
{
    return QStringLiteral("Şifre");
}
inline QString saveParameters()
{
    return QStringLiteral("Bağlantı Parametrelerini Kaydet");
}
inline QString createCompanyDatabase()
{
    return QStringLiteral("Firmalar Veri Tabanı Kur");
}
inline QString next()
{
    return QStringLiteral("İleri");
}
inline QString fixedDate()
{
    return QStringLiteral("03.06.2010");
}
inline QString saveParametersButton()
{
    return QStringLiteral("Bağlantı Param. Kaydet");
}
inline QString createAndRecheckButton()
{
    return QStringLiteral("Firmalar V.T. Kur");
}
inline QString checkUpdates()
{
    return QStringLiteral("Güncellemeleri Kontrol Et");
}
inline QString createShortcuts()
{
    return QStringLiteral("Kısayolları Oluştur");
}
inline QString openNewCompany()
{
    return QStringLiteral("Yeni Firma Aç");
}
inline QString openCompany()
{
    return QStringLiteral("Firma Aç");
}
inline QString finish()
{
    // The ampersand makes the next letter the button's keyboard accelerator in Qt. The letter is
    // shown underlined and the ampersand itself is not displayed.
    return QStringLiteral("&Son");
}
inline QString defaultUser()
{
    return QStringLiteral("sa");
}
// The updater's argument for the terminal update at start-up.
inline QString terminalUpdateArgument()
{
    return QStringLiteral("1");
}

// Report lines.
inline QString noServerParameter()
{
    return QStringLiteral("Server Bağlantı Parametresi mevcut değil!");
}
inline QString connected()
{
    return QStringLiteral("Server a bağlantı kuruldu.");
}
inline QString parametersSaved()
{
    return QStringLiteral("Server Bağlantı parametresi kaydedildi");
}
inline QString databaseExists(const QString& database)
{
    // With database "X" this reads "Firmalar (X) Veritabanı mevcut.". databaseMissing and
    // databaseIncomplete start with the same prefix.
    return QStringLiteral("Firmalar (") + database + QStringLiteral(") Veritabanı mevcut.");
}
inline QString databaseMissing(const QString& database)
{
    return QStringLiteral("Firmalar (") + database + QStringLiteral(") Veritabanı mevcut değil !!!");
}
// A database whose creation was cut off: what it still lacks, then the creation finishes it when ticked.
inline QString databaseIncomplete(const QString& database, const QStringList& missing)
{
    // Missing parts are joined by a comma and a blank, so ["A", "B"] ends the line with "eksik: A,
    // B". An empty list leaves nothing after the colon.
    return QStringLiteral("Firmalar (") + database + QStringLiteral(") Veritabanı eksik: ") +
           missing.join(QStringLiteral(", "));
}
inline QString engineVersion(quint16 version)
{
    // The version is written in decimal, so a version of 0x500 appears as 1280.
    return QStringLiteral("BDE Versiyon: ") + QString::number(version);
}
inline QString engineMissing()
{
    return QStringLiteral("BDE Kurulu değil!");
}
inline QString downloadFailed(const QString& fileName)
{
    // The file name starts the sentence, and the caller passes the bare name from
    // QFileInfo::fileName.
    return fileName + QStringLiteral(" modülü indirilemedi");
}
inline QString shortcutsCreated()
{
    return QStringLiteral("Kısayollar oluşturuldu.");
}
inline QString caughtError(const QString& message)
{
    // There is no blank after the colon, so the message follows it directly.
    return QStringLiteral("Hata:") + message;
}

// The creation of the company database, line by line.
inline QString tableCreated(const QString& table)
{
    return table + QStringLiteral(" tablosu oluşturuldu.");
}
inline QString tablesCreated()
{
    return QStringLiteral("Tablolar oluşturuldu.");
}
inline QString tablesError(const QString& message)
{
    // Like caughtError, the message follows the colon with no blank.
    return QStringLiteral("Tablolar Hata:") + message;
}
inline QString sqlLoginExists(const QString& login)
{
    // The blank comes before the colon, not after, and the login name follows the colon directly.
    return QStringLiteral("Sql Kullanıcısı Mevcut :") + login;
}
inline QString sqlLoginOpened(const QString& login)
{
    return QStringLiteral("Sql Kullanıcısı Açıldı :") + login;
}
inline QString roleGranted(const QString& login, const QString& role)
{
    // The login name starts the sentence and the role sits between two fixed parts, for example "u
    // kullanıcısına r rolü verildi".
    return login + QStringLiteral(" kullanıcısına ") + role + QStringLiteral(" rolü verildi");
}

// The names of the links to the modules.
inline QString desktopSalesLink()
{
    return QStringLiteral("Karvexa Satış");
}
inline QString desktopServiceLink()
{
    return QStringLiteral("Karvexa Servis");
}
inline QString startMenuSalesLink()
{
    return QStringLiteral("Satış");
}
inline QString startMenuServiceLink()
{
    return QStringLiteral("Servis");
}
inline QString startMenuMaintenanceLink()
{
    return QStringLiteral("Bakım Destek");
}
inline QString startMenuReportsLink()
{
    return QStringLiteral("Liste Raporlar");
}

// "%1" the row asked for, "%2" the number of rows.
inline QString editionRowMissing()
{
    // This is a template for QString::arg, which fills %1 first and %2 second. Callers therefore
    // pass the requested row first and then the row count.
    return QStringLiteral("Sürüm tablosunda %1 numaralı satır yok (1 ile %2 arası olmalı).");
}

// Questions.
inline QString askDownloadSetup()
{
    return QStringLiteral("BDE Kurulumu indirilsin mi?");
}
inline QString askRunSetup()
{
    return QStringLiteral("BDE Kurulum çalıştırılsın mı?");
}

// The set-up file is run only when it is the one the site expects.
inline QString setupNotVerifiedNoSetting(const QString& fileName, const QString& key,
                                         const QString& settingsFile)
{
    // The file name comes first. The settings file path and the missing key follow, each in single
    // quotes.
    return fileName + QStringLiteral(" çalıştırılmadı: dosyanın SHA-256 özeti denetlenemedi, '") +
           settingsFile + QStringLiteral("' dosyasında '") + key + QStringLiteral("' site ayarı yok.");
}
inline QString setupNotVerifiedMismatch(const QString& fileName, const QString& key)
{
    // Only the key is quoted. Neither digest value appears, so the line names the setting to
    // compare without showing either digest.
    return fileName + QStringLiteral(" çalıştırılmadı: dosyanın SHA-256 özeti '") + key +
           QStringLiteral("' site ayarındaki değerle uyuşmuyor.");
}

} // namespace texts
