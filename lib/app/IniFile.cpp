#include "app/IniFile.h"

#include "app/AppTexts.h"
#include "app/Codepage1254.h"
#include "app/Error.h"
#include "app/TextLines.h"

#include "platform/atomicfile.h"
#include "platform/error.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace app {
namespace {

struct ParsedLine
{
    enum Kind
    {
        Other,
        Section,
        Key
    } kind = Other;
    QString name;  // section or key name, trimmed
    QString value; // key value, trimmed
};

// Only blanks and tabs count as white space around names and values, as in the profile API.
QString trimBlanks(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

ParsedLine parse(const QString& raw)
{
    ParsedLine p;
    const QString line = trimBlanks(raw);
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        if (close > 0) {
            p.kind = ParsedLine::Section;
            p.name = trimBlanks(line.mid(1, close - 1));
        }
        return p;
    }
    if (line.startsWith(u';'))
        return p;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
        return p;
    p.kind = ParsedLine::Key;
    p.name = trimBlanks(line.left(eq));
    QString value = trimBlanks(line.mid(eq + 1));
    if (value.size() >= 2 && ((value.startsWith(u'"') && value.endsWith(u'"')) ||
                              (value.startsWith(u'\'') && value.endsWith(u'\''))))
        value = value.mid(1, value.size() - 2);
    p.value = value;
    return p;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Index range [begin, end) of the lines that belong to a section (after its header); nullopt when absent.
struct SectionRange
{
    qsizetype header;
    qsizetype end;
};

std::optional<SectionRange> findSection(const QStringList& lines, const QString& section)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const ParsedLine p = parse(lines[i]);
        if (p.kind != ParsedLine::Section || !sameName(p.name, section))
            continue;
        qsizetype end = i + 1;
        while (end < lines.size() && parse(lines[end]).kind != ParsedLine::Section)
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> findKey(const QStringList& lines, const SectionRange& range, const QString& key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        const ParsedLine p = parse(lines[i]);
        if (p.kind == ParsedLine::Key && sameName(p.name, key))
            return i;
    }
    return std::nullopt;
}

// The permission bits of the file being replaced, so that a rewrite changes nothing but the content; a new
// file may be read by everyone and written by its owner.
unsigned modeOf(const QString& path)
{
    if (!QFile::exists(path))
        return 0644;
    const auto p = static_cast<unsigned>(QFile::permissions(path));
    return ((p >> 12) & 7U) << 6 | ((p >> 4) & 7U) << 3 | (p & 7U);
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

namespace {
constexpr char utf8Mark[] = "\xEF\xBB\xBF";
} // namespace

// A file saved by an editor that puts a UTF-8 byte-order mark in front is UTF-8 throughout: it is read as
// such, without the mark, and written back the same way, so that neither its first line nor its letters
// change under the next write.
IniFile::Content IniFile::loadLines() const
{
    QFile file(m_path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw Error(texts::fileUnreadable().arg(m_path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (bytes.startsWith(utf8Mark))
        return Content{splitLines(QString::fromUtf8(bytes.mid(3))), true};
    return Content{splitLines(fromCp1254(bytes)), false};
}

void IniFile::saveLines(const Content& content)
{
    QByteArray bytes;
    if (content.utf8)
        bytes.append(utf8Mark);
    for (const QString& line : content.lines) {
        bytes.append(content.utf8 ? line.toUtf8() : toCp1254(line));
        bytes.append("\r\n");
    }
    try {
        platform::writeFileAtomically(m_path.toStdString(), std::string_view(bytes.constData(), bytes.size()),
                                      modeOf(m_path), platform::ExistingFile::Replace);
    } catch (const platform::Error& e) {
        throw Error(texts::fileUnwritable().arg(m_path, QString::fromStdString(e.what())));
    }
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const QStringList lines = loadLines().lines;
    const auto range = findSection(lines, section);
    if (!range)
        return defaultValue;
    const auto at = findKey(lines, *range, key);
    return at ? parse(lines[*at]).value : defaultValue;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = readString(section, key, QString());
    bool ok = false;
    const int value =
        text.startsWith(u"0x"_s, Qt::CaseInsensitive) ? text.mid(2).toInt(&ok, 16) : text.toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(loadLines().lines, section).has_value();
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const QStringList lines = loadLines().lines;
    const auto range = findSection(lines, section);
    return range && findKey(lines, *range, key).has_value();
}

QStringList IniFile::readSection(const QString& section) const
{
    const QStringList lines = loadLines().lines;
    QStringList keys;
    if (const auto range = findSection(lines, section)) {
        for (qsizetype i = range->header + 1; i < range->end; ++i) {
            const ParsedLine p = parse(lines[i]);
            if (p.kind == ParsedLine::Key)
                keys.append(p.name);
        }
    }
    return keys;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    Content content = loadLines();
    QStringList& lines = content.lines;
    const QString entry = key + u'=' + value;
    if (const auto range = findSection(lines, section)) {
        if (const auto at = findKey(lines, *range, key)) {
            lines[*at] = entry;
        } else {
            // New keys go after the section's last non-blank line, so blank separators stay between sections.
            qsizetype insertAt = range->end;
            while (insertAt > range->header + 1 && trimBlanks(lines[insertAt - 1]).isEmpty())
                --insertAt;
            lines.insert(insertAt, entry);
        }
    } else {
        lines.append(u'[' + section + u']');
        lines.append(entry);
    }
    saveLines(content);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Content content = loadLines();
    QStringList& lines = content.lines;
    const auto range = findSection(lines, section);
    if (!range)
        return;
    if (const auto at = findKey(lines, *range, key)) {
        lines.removeAt(*at);
        saveLines(content);
    }
}

void IniFile::eraseSection(const QString& section)
{
    Content content = loadLines();
    QStringList& lines = content.lines;
    const auto range = findSection(lines, section);
    if (!range)
        return;
    lines.remove(range->header, range->end - range->header);
    saveLines(content);
}

} // namespace app
