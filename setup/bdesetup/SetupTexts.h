#pragma once

#include <QString>

// The engine set-up program's user-facing texts, in one place.
namespace setuptexts {

inline QString programName()
{
    return QStringLiteral("BDE Kurulum");
}
inline QString serverDialogCaption()
{
    return QStringLiteral("SQL Server Kurulumu");
}
inline QString serverDialogIntro()
{
    return QStringLiteral("Bu bilgisayarda SQL Server yok. Kurulacak server'ın adını ve sa kullanıcısının "
                          "şifresini giriniz.");
}
inline QString serverNameLabel()
{
    return QStringLiteral("Server Adı");
}
inline QString saPasswordLabel()
{
    return QStringLiteral("sa Şifresi");
}
inline QString saPasswordAgainLabel()
{
    return QStringLiteral("sa Şifresi (tekrar)");
}
inline QString cancelButton()
{
    return QStringLiteral("&Vazgeç");
}
inline QString serverNameMissing()
{
    return QStringLiteral("Server adını giriniz.");
}
inline QString saPasswordMissing()
{
    return QStringLiteral("sa şifresini giriniz.");
}
inline QString passwordsDiffer()
{
    return QStringLiteral("İki şifre aynı değil.");
}
inline QString engineInstalled()
{
    return QStringLiteral("Veritabanı motoru kuruldu.");
}

} // namespace setuptexts
