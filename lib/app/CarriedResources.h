#pragma once

#include <QByteArray>
#include <QString>

namespace app {

// The programs and launchers the programs carry inside them ("WGET.EXE", "UNRAR.EXE"): their bytes, or
// app::Error when the program holds no such resource.
QByteArray carriedResource(const QString& name);

} // namespace app
