// The carried extractor run as the program itself: one verdict for "t" and "x" on every archive, real ones
// the RAR tool wrote (compressed, decoded through unar) and written ones (stored, read by the extractor
// itself), and "x" placing every file or none.

#include "rarwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

using Files = QMap<QString, QByteArray>; // path below the folder -> contents; folders map to "<dir>"

QByteArray fixture(const QString& name)
{
    QFile file(QStringLiteral(VELKA_FIXTURES) + u'/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray bytes(const std::vector<rar::Entry>& entries, const rar::Damage& damage = {})
{
    const std::string archive = rar::archiveBytes(entries, damage);
    return QByteArray(archive.data(), qsizetype(archive.size()));
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// Every entry below the folder with its contents, hidden ones too (a staging folder left behind is one).
Files filesBelow(const QString& folder, const QString& prefix = QString())
{
    Files found;
    const QDir root(folder);
    const auto filters = QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System;
    for (const QString& name : root.entryList(filters, QDir::Name)) {
        const QString path = root.filePath(name);
        if (QFileInfo(path).isDir()) {
            found.insert(prefix + name, "<dir>");
            found.insert(filesBelow(path, prefix + name + u'/'));
        } else {
            QFile file(path);
            found.insert(prefix + name, file.open(QIODevice::ReadOnly) ? file.readAll() : "<unreadable>");
        }
    }
    return found;
}

struct Block
{
    qsizetype start;
    qsizetype headerEnd;
    qsizetype end; // after its data
};

std::uint64_t number(const QByteArray& data, qsizetype& at)
{
    std::uint64_t value = 0;
    for (int shift = 0; at < data.size(); shift += 7) {
        const auto byte = std::uint8_t(data[at++]);
        value |= std::uint64_t(byte & 0x7F) << shift;
        if (!(byte & 0x80))
            break;
    }
    return value;
}

std::uint32_t le(const QByteArray& data, qsizetype at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | std::uint8_t(data[at + i]);
    return value;
}

bool isRar5(const QByteArray& archive)
{
    return archive.startsWith(QByteArray("Rar!\x1A\x07\x01\x00", 8));
}

// The blocks of a whole archive after its marker, in either layout.
QList<Block> blocks(const QByteArray& archive)
{
    QList<Block> found;
    qsizetype at = isRar5(archive) ? 8 : 7;
    while (at < archive.size()) {
        Block block{at, 0, 0};
        if (isRar5(archive)) {
            qsizetype field = at + 4;
            const auto size = qsizetype(number(archive, field));
            block.headerEnd = field + size;
            number(archive, field); // type
            const std::uint64_t flags = number(archive, field);
            if (flags & 1)
                number(archive, field);
            block.end = block.headerEnd + ((flags & 2) ? qsizetype(number(archive, field)) : 0);
        } else {
            const std::uint32_t flags = le(archive, at + 3, 2);
            block.headerEnd = at + le(archive, at + 5, 2);
            block.end = block.headerEnd + ((flags & 0x8000) ? qsizetype(le(archive, at + 7, 4)) : 0);
        }
        found.append(block);
        at = block.end;
    }
    return found;
}

// The archive with a name in one header replaced by another of the same length, the header's CRC made right
// again: what the RAR tool would have written for that name.
QByteArray renamed(QByteArray archive, const QByteArray& from, const QByteArray& to)
{
    const qsizetype at = archive.indexOf(from);
    if (at < 0 || from.size() != to.size())
        return {};
    archive.replace(at, to.size(), to);
    for (const Block& block : blocks(archive)) {
        if (at < block.start || at >= block.headerEnd)
            continue;
        const int crcSize = isRar5(archive) ? 4 : 2;
        const QByteArray header = archive.mid(block.start + crcSize, block.headerEnd - block.start - crcSize);
        std::uint32_t crc = rar::crc32(std::string_view(header.constData(), std::size_t(header.size())));
        for (int i = 0; i < crcSize; ++i, crc >>= 8)
            archive[block.start + i] = char(crc & 0xFF);
    }
    return archive;
}

QByteArray flipped(QByteArray archive, qsizetype at)
{
    archive[at] = char(archive[at] ^ 0x55);
    return archive;
}

struct Outcome
{
    QStringList lines;
    int exitCode = -1;
    QString shown() const { return lines.join(u'\n'); }
};

Outcome runProgram(const QString& program, const QStringList& arguments, const QString& folder,
                   const QString& searchPath = QString())
{
    QProcess process;
    process.setWorkingDirectory(folder);
    if (!searchPath.isNull()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PATH"_s, searchPath);
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return outcome;
    QString text = QString::fromUtf8(process.readAllStandardOutput());
    if (text.endsWith(u'\n'))
        text.chop(1);
    outcome.lines = text.split(u'\n');
    outcome.exitCode = process.exitCode();
    return outcome;
}

// A module as a site ships it: files in folders, one larger than the extractor's read piece.
std::vector<rar::Entry> moduleEntries()
{
    std::string large(1500000, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = char((i * 7919) >> 5);
    return {{.name = "readme.txt", .data = "hello\r\n"},
            {.name = "sub", .folder = true},
            {.name = "sub\\data.bin", .data = large},
            {.name = "z.txt", .data = "the last file"}};
}

// A folder in which nothing may be created, renamed or removed while this lives: read-only for a plain user,
// immutable for root (whom permissions do not stop).
class LockedFolder
{
public:
    explicit LockedFolder(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_locked = ::chmod(m_path.constData(), 0555) == 0 && (::geteuid() != 0 || setImmutable(true));
    }
    ~LockedFolder()
    {
        setImmutable(false);
        ::chmod(m_path.constData(), 0755);
    }
    LockedFolder(const LockedFolder&) = delete;
    LockedFolder& operator=(const LockedFolder&) = delete;
    bool locked() const { return m_locked; }

private:
    bool setImmutable(bool on)
    {
        const int fd = ::open(m_path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray m_path;
    bool m_locked = false;
};

const Files installed{{u"readme.txt"_s, "the installed readme"}, {u"keep.txt"_s, "a file of the site"}};

} // namespace

class TestExtractor : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void oneVerdictForTestAndExtract_data();
    void oneVerdictForTestAndExtract();
    void namesAreNormalisedOnBothRoads_data();
    void namesAreNormalisedOnBothRoads();
    void aBlockedFileLeavesTheFolderAsItWas_data();
    void aBlockedFileLeavesTheFolderAsItWas();
    void onlyCompressedFilesNeedTheDecoder_data();
    void onlyCompressedFilesNeedTheDecoder();

private:
    Outcome extract(const QString& command, const QByteArray& archive, const QString& folder,
                    const QString& searchPath = QString());
    Files unarFiles(const QByteArray& archive);

    std::optional<QTemporaryDir> m_dir;
};

void TestExtractor::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    QVERIFY2(!QStandardPaths::findExecutable(u"unar"_s).isEmpty(), "unar is needed (package unar)");
}

Outcome TestExtractor::extract(const QString& command, const QByteArray& archive, const QString& folder,
                               const QString& searchPath)
{
    QDir().mkpath(m_dir->filePath(u"TEMP"_s));
    writeFile(m_dir->filePath(u"TEMP/modul.tmp"_s), archive);
    return runProgram(QStringLiteral(VELKA_EXTRACTOR), {command, u"-y"_s, u"TEMP/modul.tmp"_s, folder},
                      m_dir->path(), searchPath);
}

// What unar itself writes from the archive: the contents a good extraction must give.
Files TestExtractor::unarFiles(const QByteArray& archive)
{
    const QString path = m_dir->filePath(u"reference.rar"_s);
    const QString folder = m_dir->filePath(u"reference"_s);
    if (!writeFile(path, archive))
        return {};
    runProgram(QStandardPaths::findExecutable(u"unar"_s), {u"-q"_s, u"-D"_s, u"-o"_s, folder, path},
               m_dir->path());
    return filesBelow(folder);
}

void TestExtractor::oneVerdictForTestAndExtract_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("line"); // a line of the output must hold this, when given

    struct Row
    {
        QString rule;
        QByteArray archive;
        bool good;
        QString line;
    };
    QList<Row> rows;
    for (const char* name :
         {"test_read_format_rar3_lowdist_reset.rar", "test_read_format_rar5_compressed.rar",
          "test_read_format_rar5_multiple_files.rar", "test_read_format_rar5_stored.rar"})
        rows.append({u"the real archive %1 unpacks as unar unpacks it"_s.arg(QLatin1StringView(name)),
                     fixture(QLatin1StringView(name)), true, QString()});
    rows.append({u"a real archive with encrypted files is refused"_s,
                 fixture(u"test_read_format_rar4_encrypted.rar"_s), false,
                 u"HATA: şifreli dosya desteklenmiyor: b.txt"_s});
    rows.append({u"a real archive with a symbolic link is refused"_s, fixture(u"test_read_format_rar.rar"_s),
                 false, u"HATA: arşivde bağlantı (link) var"_s});
    rows.append({u"a real RAR 5 archive with links is refused"_s,
                 fixture(u"test_read_format_rar5_unicode.rar"_s), false,
                 u"HATA: arşivde bağlantı (link) var"_s});
    rows.append({u"a written archive of stored files unpacks"_s, bytes(moduleEntries()), true, QString()});

    // Cut at each block boundary: what is left is whole blocks without the end block.
    const QList<std::pair<QString, QByteArray>> cuttable{
        {u"written"_s, bytes(moduleEntries())},
        {u"RAR 3 compressed"_s, fixture(u"test_read_format_rar3_lowdist_reset.rar"_s)},
        {u"RAR 5 stored"_s, fixture(u"test_read_format_rar5_stored.rar"_s)},
        {u"RAR 5 of four files"_s, fixture(u"test_read_format_rar5_multiple_files.rar"_s)},
    };
    for (const auto& [kind, archive] : cuttable) {
        const QList<Block> found = blocks(archive);
        for (qsizetype i = 0; i + 1 < found.size(); ++i)
            rows.append(
                {u"a %1 archive cut after block %2 of %3 is refused as cut off"_s.arg(kind).arg(i + 1).arg(
                     found.size()),
                 archive.left(found[i].end), false, u"(arşivin sonu kesik: bitiş bloğu yok)"_s});
        rows.append({u"a %1 archive cut inside its last file's data is refused as cut off"_s.arg(kind),
                     archive.left(found[found.size() - 2].end - 1), false, u"arşivin sonu kesik"_s});
    }

    rows.append({u"a stored file declaring 1000 times its bytes is refused"_s,
                 bytes(moduleEntries(), {.inflateSizeOf = "z.txt"}), false,
                 u"HATA: boyutu tutmuyor (başlıkta 13000 B, çıkan 13 B)"_s});
    const QByteArray compressed = fixture(u"test_read_format_rar3_lowdist_reset.rar"_s);
    const QList<Block> compressedBlocks = blocks(compressed);
    rows.append({u"a compressed file with a damaged data byte is refused"_s,
                 flipped(compressed, compressedBlocks[1].headerEnd + 10), false, u"lowdist-reset.bin  "_s});
    const QByteArray rar5 = fixture(u"test_read_format_rar5_stored.rar"_s);
    rows.append({u"a RAR 5 stored file with a damaged data byte fails its CRC"_s,
                 flipped(rar5, blocks(rar5)[1].headerEnd + 3), false, u"HATA: sağlama toplamı tutmuyor"_s});
    rows.append({u"a RAR 5 header with a damaged byte is a damaged header"_s,
                 flipped(rar5, blocks(rar5)[1].headerEnd - 3), false, u"HATA: arşiv başlıkları bozuk"_s});

    // Names that cannot be written as they stand, refused before anything is written.
    rows.append({u"control characters in names are refused"_s,
                 bytes({{.name = "a\x01", .data = "one"}, {.name = "a\x02", .data = "two"}}), false,
                 u"HATA: dosya adında denetim karakteri var: a?"_s});
    rows.append({u"a name under the staging folder's prefix is refused"_s,
                 bytes({{.name = ".unrar-abcdef\\x.txt", .data = "x"}}), false,
                 u"HATA: dosya adı geçici klasörün adıyla başlıyor: .unrar-abcdef/x.txt"_s});
    rows.append({u"a name component of 256 bytes is refused"_s,
                 bytes({{.name = "sub\\" + std::string(256, 'n'), .data = "x"}}), false,
                 u"HATA: dosya adının bir parçası 255 bayttan uzun: sub/"_s});
    rows.append({u"a component of 255 bytes is written"_s,
                 bytes({{.name = "sub\\" + std::string(255, 'n'), .data = "x"}}), true, QString()});
    rows.append({u"a file and a folder of one name are refused"_s,
                 bytes({{.name = "cfg", .data = "x"}, {.name = "cfg\\a.txt", .data = "y"}}), false,
                 u"HATA: aynı ad hem klasörün hem dosyanın: cfg"_s});
    rows.append({u"two files of one name are refused"_s,
                 bytes({{.name = "a.txt", .data = "x"}, {.name = ".\\a.txt", .data = "y"}}), false,
                 u"HATA: aynı adla iki dosya var: ./a.txt"_s});

    for (const QString& command : {u"t"_s, u"x"_s})
        for (const Row& row : rows)
            QTest::addRow("%s: %s", qPrintable(command), qPrintable(row.rule))
                << command << row.archive << row.good << row.line;
}

// The verdict, its lines and exit status; with "x" the folder holds exactly what unar writes from a good
// archive beside the site's own files, and is as it was after any other.
void TestExtractor::oneVerdictForTestAndExtract()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, archive);
    QFETCH(bool, good);
    QFETCH(QString, line);
    QVERIFY(!archive.isEmpty());

    const QString target = m_dir->filePath(u"module"_s);
    QVERIFY(QDir().mkpath(target));
    for (auto it = installed.begin(); it != installed.end(); ++it)
        QVERIFY(writeFile(target + u'/' + it.key(), it.value()));
    const Outcome outcome = extract(command, archive, command == u"x"_s ? u"module"_s : QString());

    QVERIFY2(!outcome.lines.isEmpty() && outcome.lines.first() == u"Arşiv: TEMP/modul.tmp"_s,
             qPrintable(outcome.shown()));
    QVERIFY2(line.isEmpty() || std::any_of(outcome.lines.begin(), outcome.lines.end(),
                                           [&line](const QString& l) { return l.contains(line); }),
             qPrintable(outcome.shown()));
    QCOMPARE(outcome.exitCode, good ? 0 : 1);
    QVERIFY2(good ? outcome.lines.last() == u"Tamam"_s : outcome.lines.last().endsWith(u" hata"_s),
             qPrintable(outcome.shown()));
    Files expected = installed;
    if (good && command == u"x"_s)
        expected.insert(unarFiles(archive));
    QCOMPARE(filesBelow(target), expected);
    QCOMPARE(filesBelow(m_dir->filePath(u"TEMP"_s)), (Files{{u"modul.tmp"_s, archive}}));
}

void TestExtractor::namesAreNormalisedOnBothRoads_data()
{
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QByteArray>("original"); // a file placed as "<unar>" holds what unar writes from it
    QTest::addColumn<Files>("placed");

    const std::string turkish = "ayarlar \xC4\x9F\xC3\xBC\xC5\x9F\xC4\xB1\xC3\xB6\xC3\xA7.txt";
    QTest::newRow("stored: ./ is dropped, beside a name with Turkish letters")
        << bytes({{.name = ".\\Karvexa.INI", .data = "[SERVER]"}, {.name = turkish, .data = "t"}})
        << QByteArray() << Files{{u"Karvexa.INI"_s, "[SERVER]"}, {QString::fromStdString(turkish), "t"}};
    QTest::newRow("stored: sub/../ and ./ inside are dropped")
        << bytes({{.name = "sub\\..\\data.cfg", .data = "cfg"}, {.name = "./sub/./b.txt", .data = "b"}})
        << QByteArray() << Files{{u"data.cfg"_s, "cfg"}, {u"sub"_s, "<dir>"}, {u"sub/b.txt"_s, "b"}};
    const QByteArray rar3 = fixture(u"test_read_format_rar3_lowdist_reset.rar"_s);
    QTest::newRow("compressed RAR 3: ./ is dropped")
        << renamed(rar3, "lowdist-reset.bin", "./wdist-reset.bin") << rar3
        << Files{{u"wdist-reset.bin"_s, "<unar>"}};
    const QByteArray rar5 = fixture(u"test_read_format_rar5_compressed.rar"_s);
    QTest::newRow("compressed RAR 5: ./ is dropped")
        << renamed(rar5, "test.bin", "./te.bin") << rar5 << Files{{u"te.bin"_s, "<unar>"}};
    QTest::newRow("compressed RAR 5: sub/../ is dropped")
        << renamed(rar5, "test.bin", "s/../t.b") << rar5 << Files{{u"t.b"_s, "<unar>"}};
}

// "./" and "sub/../" lead nowhere: the file lands where the rest of its name says, whoever decoded it, and
// "t" passes the archive as well.
void TestExtractor::namesAreNormalisedOnBothRoads()
{
    QFETCH(QByteArray, archive);
    QFETCH(QByteArray, original);
    QFETCH(Files, placed);
    QVERIFY(!archive.isEmpty());
    if (!original.isEmpty()) {
        const Files reference = unarFiles(original);
        QCOMPARE(reference.size(), 1);
        for (QByteArray& contents : placed)
            if (contents == "<unar>")
                contents = reference.first();
    }
    const Outcome test = extract(u"t"_s, archive, QString());
    QVERIFY2(test.exitCode == 0 && test.lines.last() == u"Tamam"_s, qPrintable(test.shown()));
    const Outcome outcome = extract(u"x"_s, archive, u"module"_s);
    QVERIFY2(outcome.exitCode == 0 && outcome.lines.last() == u"Tamam"_s, qPrintable(outcome.shown()));
    QCOMPARE(filesBelow(m_dir->filePath(u"module"_s)), placed);
}

void TestExtractor::aBlockedFileLeavesTheFolderAsItWas_data()
{
    QTest::addColumn<Files>("before");   // the folder's state beside the installed files
    QTest::addColumn<QString>("locked"); // a folder no one may change, found only when its file is moved
    QTest::addColumn<QString>("line");

    QTest::newRow("a non-empty folder where the last file goes")
        << Files{{u"z.txt"_s, "<dir>"}, {u"z.txt/inside"_s, "x"}} << QString()
        << u"HATA: yerinde aynı adla bir klasör var: z.txt"_s;
    // Found only when its file is moved, after the files before it were: those are put back.
    QTest::newRow("a folder no one may write into, after a file already replaced")
        << Files{{u"sub"_s, "<dir>"}, {u"sub/data.bin"_s, "the installed data"}} << u"sub"_s
        << u"HATA: dosyalar yerine konamadı: module"_s;
    QTest::newRow("a file where a folder goes") << Files{{u"sub"_s, "a file, not a folder"}} << QString()
                                                << u"HATA: yolunda klasör olmayan bir dosya var: sub"_s;
}

// The archive is whole, so "t" passes it; "x" cannot place one of its files and places none.
void TestExtractor::aBlockedFileLeavesTheFolderAsItWas()
{
    QFETCH(Files, before);
    QFETCH(QString, locked);
    QFETCH(QString, line);
    const QString target = m_dir->filePath(u"module"_s);
    Files expected = installed;
    expected.insert(before);
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        if (it.value() == "<dir>")
            QVERIFY(QDir().mkpath(target + u'/' + it.key()));
        else
            QVERIFY(QDir().mkpath(QFileInfo(target + u'/' + it.key()).path()) &&
                    writeFile(target + u'/' + it.key(), it.value()));
    }
    std::optional<LockedFolder> lock;
    if (!locked.isEmpty()) {
        lock.emplace(target + u'/' + locked);
        if (!lock->locked())
            QSKIP("this user cannot lock a folder (a read-only folder does not stop root; the immutable flag "
                  "needs the right to set it)");
    }
    const QByteArray archive = bytes(moduleEntries());
    const Outcome test = extract(u"t"_s, archive, QString());
    QVERIFY2(test.exitCode == 0, qPrintable(test.shown()));
    const Outcome outcome = extract(u"x"_s, archive, u"module"_s);
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY2(outcome.lines.contains(line), qPrintable(outcome.shown()));
    QVERIFY2(outcome.lines.last().endsWith(u" hata"_s), qPrintable(outcome.shown()));
    QCOMPARE(filesBelow(target), expected);
}

void TestExtractor::onlyCompressedFilesNeedTheDecoder_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<bool>("good");
    for (const QString& command : {u"t"_s, u"x"_s}) {
        QTest::addRow("%s: stored files are read without unar", qPrintable(command))
            << command << bytes(moduleEntries()) << true;
        QTest::addRow("%s: RAR 5 stored files are read without unar", qPrintable(command))
            << command << fixture(u"test_read_format_rar5_stored.rar"_s) << true;
        QTest::addRow("%s: compressed files without unar fail with the reason", qPrintable(command))
            << command << fixture(u"test_read_format_rar5_compressed.rar"_s) << false;
    }
}

// A site without unar still installs stored modules; a compressed one fails, saying why, and places nothing.
void TestExtractor::onlyCompressedFilesNeedTheDecoder()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, archive);
    QFETCH(bool, good);
    const QString empty = m_dir->filePath(u"no programs"_s);
    QVERIFY(QDir().mkpath(empty));
    const Outcome outcome = extract(command, archive, command == u"x"_s ? u"module"_s : QString(), empty);
    QCOMPARE(outcome.exitCode, good ? 0 : 1);
    if (!good) {
        QVERIFY2(
            outcome.lines.contains(u"HATA: arşiv çözücüsü (unar) başlatılamadı: Böyle bir dosya ya da klasör "
                                   "yok"_s) ||
                outcome.lines.filter(u"HATA: arşiv çözücüsü (unar) başlatılamadı: "_s).size() == 1,
            qPrintable(outcome.shown()));
        QVERIFY(filesBelow(m_dir->filePath(u"module"_s)).isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestExtractor)
#include "tst_extractor.moc"
