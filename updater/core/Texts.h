#pragma once

#include <QString>

// The updater's user-facing texts, exactly as the users know them (blanks included).
namespace texts {

inline QString mainCaption() { return QStringLiteral("  Güncelleme Modülü"); }
inline QString localGroup() { return QStringLiteral(" Yerel Güncelleme  "); }
inline QString terminalMode() { return QStringLiteral("Ana  Bilgisayardan  Güncelle"); }
inline QString remoteGroup() { return QStringLiteral(" Uzak Güncelleme  "); }
inline QString centralMode() { return QStringLiteral("Merkez'den Güncelle"); }
inline QString webMode() { return QStringLiteral("İnternet'ten  Güncelle"); }
inline QString next() { return QStringLiteral("&İleri"); }
inline QString help() { return QStringLiteral("  &Yardım"); }
inline QString settings() { return QStringLiteral("  &Ayarlar"); }
inline QString pleaseWait() { return QStringLiteral("Güncellemeler Kontrol Ediliyor. Lütfen Bekleyiniz..."); }
inline QString fixedDate() { return QStringLiteral("28.12.2009"); }
inline QString exitQuestion() { return QStringLiteral("Programdan Çıkmak İstediğinizden Emin misiniz?"); }
inline QString noServerName() { return QStringLiteral(" dosyasında Server Adı Mevcut Değil..."); }

inline QString logCaption() { return QStringLiteral("FormLog"); }
inline QString logClose() { return QStringLiteral("Kapat"); }
inline QString clearAll() { return QStringLiteral("__clear_all"); }

inline QString helpCaption() { return QStringLiteral("Yardım"); }
inline QString versionLabel() { return QStringLiteral("Versiyon : 2.0"); }
inline QString close() { return QStringLiteral("&Kapat"); }

} // namespace texts
