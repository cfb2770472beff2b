#pragma once

#include <QByteArray>
#include <QString>

namespace app {

// The Windows Turkish code page, in which the programs' ini files are stored.
// Characters the code page cannot hold become '?', as the Windows conversion does.
QByteArray toCp1254(const QString& text);
QString fromCp1254(const QByteArray& bytes);

} // namespace app
