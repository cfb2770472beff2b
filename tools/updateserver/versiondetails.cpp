#include "versiondetails.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace updateserver {

int compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const qsizetype count = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < count; ++i) {
        const qlonglong l = i < left.size() ? left.at(i).trimmed().toLongLong() : 0;
        const qlonglong r = i < right.size() ? right.at(i).trimmed().toLongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

QByteArray versionDetailsAnswer(const QByteArray& detailsFile, const QString& module,
                                const QString& sinceVersion)
{
    const QByteArray moduleBytes = module.toUtf8();
    QByteArray answer;
    for (QByteArray line : detailsFile.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype firstBar = line.indexOf('|');
        if (firstBar < 0 || line.left(firstBar) != moduleBytes)
            continue;
        const QByteArray versionAndText = line.mid(firstBar + 1);
        const qsizetype secondBar = versionAndText.indexOf('|');
        const QString version =
            QString::fromLatin1(secondBar < 0 ? versionAndText : versionAndText.left(secondBar));
        // An empty line would end the list at the client, so a line without content is left out.
        if (versionAndText.isEmpty())
            continue;
        if (!sinceVersion.isEmpty() && compareVersions(version, sinceVersion) <= 0)
            continue;
        answer += versionAndText + "\r\n";
    }
    return answer;
}

} // namespace updateserver
