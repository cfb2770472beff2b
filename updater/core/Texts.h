#pragma once

#include "app/Error.h"

#include <QString>
#include <QStringList>

// The updater's user-facing texts, exactly as the users know them (blanks included).
namespace texts {

inline QString mainCaption()
{
    return QStringLiteral("  Güncelleme Modülü");
}
inline QString localGroup()
{
    return QStringLiteral(" Yerel Güncelleme  ");
}
inline QString terminalMode()
{
    return QStringLiteral("Ana  Bilgisayardan  Güncelle");
}
inline QString remoteGroup()
{
    return QStringLiteral(" Uzak Güncelleme  ");
}
inline QString centralMode()
{
    return QStringLiteral("Merkez'den Güncelle");
}
inline QString webMode()
{
    return QStringLiteral("İnternet'ten  Güncelle");
}
inline QString next()
{
    return QStringLiteral("&İleri");
}
inline QString help()
{
    return QStringLiteral("  &Yardım");
}
inline QString settings()
{
    return QStringLiteral("  &Ayarlar");
}
inline QString pleaseWait()
{
    return QStringLiteral("Güncellemeler Kontrol Ediliyor. Lütfen Bekleyiniz...");
}
inline QString fixedDate()
{
    return QStringLiteral("28.12.2009");
}
inline QString exitQuestion()
{
    return QStringLiteral("Programdan Çıkmak İstediğinizden Emin misiniz?");
}
inline QString noServerName()
{
    return QStringLiteral(" dosyasında Server Adı Mevcut Değil...");
}

inline QString logCaption()
{
    return QStringLiteral("FormLog");
}
inline QString logClose()
{
    return QStringLiteral("Kapat");
}
inline QString clearAll()
{
    return QStringLiteral("__clear_all");
}

inline QString helpCaption()
{
    return QStringLiteral("Yardım");
}
inline QString versionLabel()
{
    return QStringLiteral("Versiyon : 2.0");
}
inline QString close()
{
    return QStringLiteral("&Kapat");
}

inline QString maintenanceCaption()
{
    return QStringLiteral("Internet Ayarları");
}
inline QString maintenanceTab()
{
    return QStringLiteral("Bakım");
}
inline QString cleanHeading()
{
    return QStringLiteral(" Seçili Modülleri Temizle");
}
inline QString cleanOnTerminal()
{
    return QStringLiteral("Terminal' de");
}
inline QString cleanOnServer()
{
    return QStringLiteral("Server' da");
}
inline QString cleanEverywhere()
{
    return QStringLiteral("Tümünde");
}
inline QString explanation()
{
    return QStringLiteral(" &Açıklama");
}
inline QString cleanUp()
{
    return QStringLiteral(" &Temizle");
}
inline QString checkAllHint()
{
    return QStringLiteral("Tümünü Seç");
}
inline QString uncheckAllHint()
{
    return QStringLiteral("Seçimi Kaldır");
}
inline QString cleanQuestion()
{
    return QStringLiteral("Modülleri Temizlemek İstediğinizden Emin misiniz?");
}
inline QString cleanDone()
{
    return QStringLiteral("Silme İşlemi Başarıyla Tamamlandı!");
}
inline QString cleanFailed()
{
    return QStringLiteral("En Az Bir Modülün Silme İşleminde Hata Oluştu!");
}
inline QString cleanExplanation()
{
    return QStringLiteral(
        "Bu İşlem Program Modüllerini Silmez!!\r\rModüller İnternetten İndirilirken Bir Sorunla "
        "Karşılaşılmışsa, \r\rModülleri Tekrar İnternetten İndirmek Amacıyla Kullanılır!!");
}

inline QString localDbUnreachable()
{
    return QStringLiteral(
        "       Yerel Veritabanına Bağlanılamıyor.\r\rLütfen Ana Bilgisayar Bağlantınızı Kontrol Ediniz...");
}

inline QString listCaption()
{
    return QStringLiteral("  Güncellenen Modüller");
}
inline QString listHeading()
{
    return QStringLiteral("Güncellenen Modüller :");
}
inline QString cancel()
{
    return QStringLiteral("&Vazgeç");
}
inline QString cancelQuestion()
{
    return QStringLiteral("Güncelleme İşleminden Vazgeçmek İstediğinizden Emin misiniz?");
}
inline QString moduleLoading()
{
    return QStringLiteral(" Modülü Yükleniyor...");
}
inline QString logCopyFailed()
{
    return QStringLiteral(" modülü local sqlden tempe yüklenemedi");
}
inline QString logDeleteFailed()
{
    return QStringLiteral(" modülü tempden silinemedi");
}
inline QString logExtractFailed()
{
    return QStringLiteral(" modülü tempden çıkartılamadı");
}

inline QString anotherUpdaterRunning()
{
    return QStringLiteral("Bu Klasörde Başka Bir Güncelleme Programı Çalışıyor.\r\rLütfen O Güncelleme "
                          "Bittikten Sonra Tekrar Deneyiniz...");
}
inline QString logSiteFileRefused()
{
    return QStringLiteral(" modülü kurulmadı: arşivi programın kendi dosyasını değiştirecekti (%1)");
}
inline QString logNotPlaced()
{
    return QStringLiteral(" modülü kurulamadı: %1");
}
inline QString logNotScheduled()
{
    return QStringLiteral(" modülü bir sonraki oturum açılışına kaydedilemedi: %1");
}
inline QString programFileMissing()
{
    return QStringLiteral("arşivde '%1' yok");
}
inline QString installIncomplete()
{
    return QStringLiteral("En Az Bir Modülün Güncelleme İşleminde Hata Oluştu!");
}
inline QString toUpdateHeading()
{
    return QStringLiteral("Güncellenecek Modüller : ");
}
inline QString rule()
{
    return QString(70, QLatin1Char('-'));
}
inline QString closeProgramsRequest()
{
    return QStringLiteral("Lütfen Son Düğmesine Tıklamadan Önce Güncellenecek Programlarınız Kapatınız...");
}
inline QString resultCaption()
{
    return QStringLiteral("  Sonuç");
}
inline QString install()
{
    return QStringLiteral("&Güncelle");
}
inline QString moduleInstalling()
{
    return QStringLiteral(" Modülü Güncelleniyor...");
}
inline QString installed()
{
    return QStringLiteral("Güncelleme İşlemi Başarıyla Tamamlandı!");
}
inline QString restartQuestion()
{
    return QStringLiteral("Değişikliğin Aktif Olması İçin Bilgisayar Yeniden Başlatılsın mı?");
}
inline QString successWord()
{
    return QStringLiteral("Tamam");
}

inline QString fileNotWritten()
{
    return QStringLiteral("'%1' dosyası yazılamıyor: %2");
}
inline QString fileNotRead()
{
    return QStringLiteral("'%1' dosyası okunamıyor: %2");
}
inline QString logStoreFailed()
{
    return QStringLiteral(" modülü local sqle yazılamadı");
}
// The same with the engine's reason.
inline QString logStoreFailedBecause()
{
    return logStoreFailed() + QStringLiteral(": %1");
}
inline QString moduleStoring()
{
    return QStringLiteral(" Modülü Ana Bilgisayar'a Yükleniyor...");
}
inline QString logDownloadFailed()
{
    return QStringLiteral(" modülü indirilemedi");
}
inline QString webPageNotFound()
{
    return QStringLiteral("Web Sayfası Bulunamıyor.") + QLatin1Char('\r') +
           QStringLiteral("İnternete Bağlı Olduğunuzdan Emin Olunuz..");
}
inline QString noUpdate()
{
    return QStringLiteral("Herhangi bir güncelleme yok.");
}

inline QString webCaption()
{
    return QStringLiteral("   Web Versiyon Güncellemeleri");
}
inline QString webModule()
{
    return QStringLiteral("Modul");
}
inline QString webOverall()
{
    return QStringLiteral("Genel Durum :");
}
inline QString details()
{
    return QStringLiteral("&Detaylar");
}
inline QString detailsCaption()
{
    return QStringLiteral("Versiyon Detayları");
}
inline QString saveDetails()
{
    return QStringLiteral("&Sakla");
}
inline QString detailsFilter()
{
    return QStringLiteral("Metin Dosyası ( *.txt)|*.txt");
}
inline QString webLoading()
{
    return QStringLiteral("Bilgiler Yükleniyor Lütfen Bekleyiniz...");
}
inline QString logNotVerified()
{
    return QStringLiteral(" modülü doğrulanamadı. Lütfen güncellemeyi tekrar çalıştırınız");
}
inline QString logArchiveNotVerified()
{
    return QStringLiteral(" modülü doğrulanamadı(rar). Lütfen güncellemeyi tekrar çalıştırınız");
}
inline QString retryQuestion()
{
    return QStringLiteral("İndirilemeyen modüller mevcut indirilmeye devam edilsinmi?");
}
inline QString downloadsDone()
{
    return QStringLiteral("Yükleme İşlemi Tamamlandı. İleri Tıklayınız...");
}

inline QString centralCaption()
{
    return QStringLiteral("   Uzak Versiyon Güncellemeleri");
}
inline QString centralCopied()
{
    return QStringLiteral("Yükleme İşlemi Tamamlandı.");
}
inline QString centralNext()
{
    return QStringLiteral("Güncelleme İçin İleri Tıklayınız...");
}
inline QString logCentralRowMissing()
{
    return QStringLiteral(" modülü merkez sqlden tempe yüklenemedi");
}

inline QString folderNotCreated()
{
    return QStringLiteral("'%1' klasörü oluşturulamıyor.");
}
inline QString aliasNotDefined()
{
    return QStringLiteral(" Aliası Tanımlı Değil!");
}
inline QStringList helpLines()
{
    return {
        QStringLiteral("1- Ana Bilgisayardan Güncelle :"),
        QStringLiteral("       Yereldeki Ana Bilgisayardaki güncel versiyonlar terminal "),
        QStringLiteral("       bilgisayarınıza yüklenir."),
        QString(),
        QStringLiteral("2- Merkez'den Güncelle :"),
        QStringLiteral("       Merkez'e bağlı iken bu seçenek vasıtasıyla "),
        QStringLiteral("       merkezdeki güncel versiyonlar yereldeki ana bilgisayarınıza "),
        QStringLiteral("      yüklenir, oradanda terminal bilgisayarıza yüklenir.Güncellenen "),
        QStringLiteral("      modül sayısına bağlı olarak uzun sürebilir.Lütfen bekleyiniz."),
        QString(),
        QStringLiteral("2- Web'ten Güncelle :"),
        QStringLiteral("       Internete bağlı iken bu seçenek vasıtasıyla"),
        QStringLiteral("       webteki güncel versiyonlar yereldeki ana bilgisayarınıza"),
        QStringLiteral("       yüklenir, oradanda terminal bilgisayarınıza yüklenir."),
    };
}

// The HTTP client's and the network module's failures.
inline QString httpNoAnswer()
{
    return QStringLiteral("Sunucu %1 saniye boyunca yanıt vermedi: %2");
}
inline QString httpTooSlow()
{
    return QStringLiteral("Sunucu %1 saniye boyunca saniyede %2 bayttan az veri gönderdi: %3");
}
inline QString httpInterrupted()
{
    return QStringLiteral("İstek yarıda kesildi: %1");
}
inline QString httpUnreachable()
{
    return QStringLiteral("%1 adresine ulaşılamadı: %2");
}
inline QString httpStatus()
{
    return QStringLiteral("HTTP/1.1 %1 %2");
}
inline QString networkModuleNotLoaded()
{
    return QStringLiteral("Ağ modülü yüklenemedi: %1");
}
inline QString networkModuleMismatch()
{
    return QStringLiteral("Ağ modülü bu programa uymuyor.");
}

// The placing of a module's files.
inline QString stagingNotCreated()
{
    return QStringLiteral("'%1' klasöründe geçici klasör oluşturulamıyor: %2");
}
inline QString notMadeRunnable()
{
    return QStringLiteral("'%1' dosyası çalıştırılabilir yapılamıyor.");
}
inline QString linkNotInstalled()
{
    return QStringLiteral("'%1' bir bağlantı (link); kurulmadı.");
}

} // namespace texts
