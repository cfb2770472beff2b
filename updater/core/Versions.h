#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

using TStrArray = QStringList;

struct TVersionTarih
{
    QString Version;
    QDateTime Tarih;
};

// Appends the pieces of S between separators to Parts. An empty S gives one empty piece, a separator at the
// end gives no empty last piece.
void Split(QString S, QChar Separator, TStrArray& Parts);

// True when Candidate is strictly newer than Current on their first three dot-separated components; a missing
// or non-numeric component (anything but decimal digits, or above 2147483647) counts as 0.
bool VersiyonKarsilastir(const QString& Current, const QString& Candidate);
