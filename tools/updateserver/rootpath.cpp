#include "rootpath.h"

#include <QFileInfo>
#include <QStringList>

using namespace Qt::StringLiterals;

namespace updateserver {

RootPath resolveBelowRoot(const QString& canonicalRoot, const QString& urlPath)
{
    const QStringList segments = urlPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& segment : segments) {
        if (segment == ".."_L1 || segment.contains(QLatin1Char('\\')) || segment.contains(QChar(0)))
            return {RootPath::Kind::Outside, {}};
    }
    const QFileInfo info(canonicalRoot + QLatin1Char('/') + segments.join(QLatin1Char('/')));
    if (!info.exists())
        return {RootPath::Kind::Missing, {}};
    // A symbolic link below the root may still point elsewhere: judge where it really leads.
    const QString canonical = info.canonicalFilePath();
    if (!canonical.startsWith(canonicalRoot + QLatin1Char('/')))
        return {RootPath::Kind::Outside, {}};
    if (!QFileInfo(canonical).isFile())
        return {RootPath::Kind::Missing, {}};
    return {RootPath::Kind::File, canonical};
}

} // namespace updateserver
