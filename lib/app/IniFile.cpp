#include "app/IniFile.h"

#include "app/AppTexts.h"
#include "app/Codepage1254.h"
#include "app/Error.h"
#include "app/TextLines.h"

#include "platform/atomicfile.h"
#include "platform/error.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

// A line as read, with its kind and name parsed once: a look-up compares names only.
struct Line
{
    QString text;
    ParsedLine::Kind kind = ParsedLine::Other;
    QString name;

    explicit Line(QString raw) : text(std::move(raw))
    {
        ParsedLine p = parse(text);
        kind = p.kind;
        name = std::move(p.name);
    }
};
using Lines = std::vector<Line>;

std::optional<SectionRange> findSection(const Lines& lines, const QString& section)
{
    const auto count = static_cast<qsizetype>(lines.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (lines[i].kind != ParsedLine::Section || !sameName(lines[i].name, section))
            continue;
        qsizetype end = i + 1;
        while (end < count && lines[end].kind != ParsedLine::Section)
            ++end;
        return SectionRange{i, end};
    }
    return std::nullopt;
}

std::optional<qsizetype> findKey(const Lines& lines, const SectionRange& range, const QString& key)
{
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        if (lines[i].kind == ParsedLine::Key && sameName(lines[i].name, key))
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

constexpr char utf8Mark[] = "\xEF\xBB\xBF";

// What tells a file on disk from the one read: a rename over it, a rewrite or a change of size moves one of
// these.
struct Stamp
{
    bool exists = false;
    qint64 size = 0;
    qint64 modified = 0; // ms since the epoch
    qint64 changed = 0;  // the metadata change time, ms since the epoch

    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return Stamp{true, info.size(), info.lastModified().toMSecsSinceEpoch(),
                 info.metadataChangeTime().toMSecsSinceEpoch()};
}

// The file times have a coarse grain (two seconds on some file systems): a file changed within that much of
// being read could change again unseen, so it is read again at the next call.
constexpr qint64 timeGrainMs = 2000;

struct Document
{
    Lines lines;
    bool mark = false; // a UTF-8 byte-order mark stood in front
    bool utf8 = false; // the lines are UTF-8; otherwise code page 1254
    Stamp stamp;
    bool settled = false; // the stamp alone tells whether the file changed since
};

// Valid UTF-8 throughout (no stray or cut sequence, no overlong form, no surrogate): only then does the mark
// say the truth about the rest.
bool validUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;
        int follow = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
            minimum = 0x80;
            code = lead & 0x1FU;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            minimum = 0x800;
            code = lead & 0x0FU;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            minimum = 0x10000;
            code = lead & 0x07U;
        } else {
            return false;
        }
        if (end - p < follow)
            return false;
        for (int i = 0; i < follow; ++i, ++p) {
            if ((*p & 0xC0) != 0x80)
                return false;
            code = code << 6 | (*p & 0x3FU);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
    }
    return true;
}

Document readDocument(const QString& path)
{
    Document document;
    const qint64 readAt = QDateTime::currentMSecsSinceEpoch();
    document.stamp = stampOf(path);
    if (!document.stamp.exists) {
        document.settled = true;
        return document;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(texts::fileUnreadable().arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    document.mark = bytes.startsWith(utf8Mark);
    const QByteArray body = document.mark ? bytes.mid(3) : bytes;
    document.utf8 = document.mark && validUtf8(body);
    const QStringList texts = splitLines(document.utf8 ? QString::fromUtf8(body) : fromCp1254(body));
    bytes.clear();
    document.lines.reserve(static_cast<std::size_t>(texts.size()));
    for (const QString& text : texts)
        document.lines.emplace_back(text);
    // Read while it was written: the stamp may not tell the next change.
    document.settled = stampOf(path) == document.stamp && document.stamp.modified < readAt - timeGrainMs;
    return document;
}

// The files read in this process, by path.
std::mutex keptMutex;
std::map<QString, std::shared_ptr<Document>> kept;

QString keyOf(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The file as it is on disk now: the kept copy when the file has not changed since. keptMutex is held.
Document& currentDocument(const QString& path)
{
    std::shared_ptr<Document>& entry = kept[keyOf(path)];
    if (!entry || !entry->settled || stampOf(path) != entry->stamp) {
        entry.reset();
        entry = std::make_shared<Document>(readDocument(path));
    }
    return *entry;
}

void saveDocument(const QString& path, Document& document)
{
    QByteArray bytes;
    if (document.mark)
        bytes.append(utf8Mark);
    for (const Line& line : document.lines) {
        bytes.append(document.utf8 ? line.text.toUtf8() : toCp1254(line.text));
        bytes.append("\r\n");
    }
    try {
        platform::writeFileAtomically(path.toStdString(), std::string_view(bytes.constData(), bytes.size()),
                                      modeOf(path), platform::ExistingFile::Replace);
    } catch (const platform::Error& e) {
        // The kept copy is ahead of the file: the next call reads the file again.
        document.settled = false;
        throw Error(texts::fileUnwritable().arg(path, QString::fromStdString(e.what())));
    }
    // The kept copy is what was just written: it stays good until the file changes again.
    document.stamp = stampOf(path);
    document.settled = true;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const std::lock_guard lock(keptMutex);
    const Lines& lines = currentDocument(m_path).lines;
    const auto range = findSection(lines, section);
    if (!range)
        return defaultValue;
    const auto at = findKey(lines, *range, key);
    return at ? parse(lines[static_cast<std::size_t>(*at)].text).value : defaultValue;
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
    const std::lock_guard lock(keptMutex);
    return findSection(currentDocument(m_path).lines, section).has_value();
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const std::lock_guard lock(keptMutex);
    const Lines& lines = currentDocument(m_path).lines;
    const auto range = findSection(lines, section);
    return range && findKey(lines, *range, key).has_value();
}

QStringList IniFile::readSection(const QString& section) const
{
    const std::lock_guard lock(keptMutex);
    const Lines& lines = currentDocument(m_path).lines;
    QStringList keys;
    if (const auto range = findSection(lines, section)) {
        for (qsizetype i = range->header + 1; i < range->end; ++i) {
            const Line& line = lines[static_cast<std::size_t>(i)];
            if (line.kind == ParsedLine::Key)
                keys.append(line.name);
        }
    }
    return keys;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    const std::lock_guard lock(keptMutex);
    Document& document = currentDocument(m_path);
    Lines& lines = document.lines;
    Line entry(key + u'=' + value);
    if (const auto range = findSection(lines, section)) {
        if (const auto at = findKey(lines, *range, key)) {
            lines[static_cast<std::size_t>(*at)] = std::move(entry);
        } else {
            // New keys go after the section's last non-blank line, so blank separators stay between sections.
            qsizetype insertAt = range->end;
            while (insertAt > range->header + 1 &&
                   trimBlanks(lines[static_cast<std::size_t>(insertAt - 1)].text).isEmpty())
                --insertAt;
            lines.insert(lines.begin() + insertAt, std::move(entry));
        }
    } else {
        lines.emplace_back(u'[' + section + u']');
        lines.push_back(std::move(entry));
    }
    saveDocument(m_path, document);
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    const std::lock_guard lock(keptMutex);
    Document& document = currentDocument(m_path);
    Lines& lines = document.lines;
    const auto range = findSection(lines, section);
    if (!range)
        return;
    if (const auto at = findKey(lines, *range, key)) {
        lines.erase(lines.begin() + *at);
        saveDocument(m_path, document);
    }
}

void IniFile::eraseSection(const QString& section)
{
    const std::lock_guard lock(keptMutex);
    Document& document = currentDocument(m_path);
    Lines& lines = document.lines;
    const auto range = findSection(lines, section);
    if (!range)
        return;
    lines.erase(lines.begin() + range->header, lines.begin() + range->end);
    saveDocument(m_path, document);
}

} // namespace app
