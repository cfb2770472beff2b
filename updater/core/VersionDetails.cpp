#include "VersionDetails.h"

#include "Texts.h"
#include "VersionList.h"
#include "Versions.h"

#include "app/Codepage1254.h"
#include "app/Error.h"
#include "platform/atomicfile.h"
#include "platform/error.h"

#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

QString encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A file the user saves for reading: readable by everyone, writable by its owner.
constexpr unsigned savedFileMode = 0644;

} // namespace

QString versionDetailsAddress(const QString& detailUrl, const QString& moduleName, const QString& version)
{
    return detailUrl + u"modul="_s + encoded(moduleName) + u"&version="_s + encoded(version);
}

QStringList versionDetailTexts(const QByteArray& answer)
{
    QStringList texts;
    TStrArray parts;
    for (const QString& line : splitLines(app::fromCp1254(answer))) {
        if (line.isEmpty())
            break;
        parts.clear();
        Split(line, u'|', parts);
        texts.append(u"(v"_s + parts.value(0) + u") "_s + parts.value(1));
    }
    return texts;
}

QByteArray savedDetailsText(const QList<DetailLine>& lines)
{
    QString text;
    for (const DetailLine& line : lines)
        text += QString(line.level, u'\t') + line.text + u"\r\n"_s;
    return app::toCp1254(text);
}

QString detailsFileName(const QString& chosen)
{
    if (chosen.endsWith(u".txt"_s, Qt::CaseInsensitive))
        return chosen;
    return chosen + u".txt"_s;
}

void saveVersionDetails(const QString& chosen, const QList<DetailLine>& lines)
{
    const QString path = detailsFileName(chosen);
    const QByteArray bytes = savedDetailsText(lines);
    try {
        platform::writeFileAtomically(QFile::encodeName(path).toStdString(),
                                      std::string_view(bytes.constData(), size_t(bytes.size())),
                                      savedFileMode, platform::ExistingFile::Replace);
    } catch (const platform::Error& e) {
        throw app::Error(texts::fileNotWritten().arg(path, QString::fromStdString(e.what())));
    }
}
