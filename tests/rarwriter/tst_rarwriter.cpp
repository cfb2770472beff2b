// The fixture archive writer: checked against the archive readers installed on the machine, since a fixture
// that no reader accepts (or one whose damage goes unnoticed) would make every updater test built on it lie.

#include "rarwriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::vector<rar::Entry>)
Q_DECLARE_METATYPE(rar::Damage)

namespace {

struct ProcessResult
{
    int exitCode = -1;
    QString output; // standard output and error together, for failure messages
};

ProcessResult run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForStarted(10000))
        return {-1, program + u" did not start: "_s + p.errorString()};
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {-1, program + u" did not finish"_s};
    }
    const QString output = QString::fromLocal8Bit(p.readAll());
    if (p.exitStatus() != QProcess::NormalExit)
        return {-1, program + u" crashed: "_s + output};
    return {p.exitCode(), output};
}

QByteArray bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&f);
    return hash.result();
}

std::uint32_t u32At(const std::string& s, std::size_t at)
{
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + i])) << (8 * i);
    return v;
}

int u16At(const std::string& s, std::size_t at)
{
    return static_cast<unsigned char>(s[at]) | (static_cast<unsigned char>(s[at + 1]) << 8);
}

// Peak resident memory of this process in KiB, or nothing where /proc does not tell.
std::optional<long> peakRssKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with("VmHWM:"))
            return std::stol(line.substr(6));
    return std::nullopt;
}

// Lowers the peak to the current resident size, so that the next peak belongs to what runs after.
bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return clear.good();
}

// A file of `size` bytes of varying content, written in pieces so that the test itself stays small in memory.
void writePatternFile(const std::string& path, std::size_t size)
{
    std::ofstream out(path, std::ios::binary);
    std::string block(1 << 16, '\0');
    std::uint32_t x = 12345;
    for (std::size_t written = 0; written < size; written += block.size()) {
        for (char& c : block) {
            x = x * 1103515245u + 12345u;
            c = static_cast<char>(x >> 24);
        }
        out.write(block.data(), static_cast<std::streamsize>(std::min(block.size(), size - written)));
    }
}

} // namespace

class TestRarWriter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void crc32_data();
    void crc32();
    void crc32ContinuesOverPieces();
    void dosTime();
    void headerLayout();

    void readersAcceptArchive();
    void damageIsDetected_data();
    void damageIsDetected();
    void unsafeNamesWrittenVerbatim_data();
    void unsafeNamesWrittenVerbatim();
    void largeFileIsStreamed();

    void refused_data();
    void refused();
    void entrySizeLimit();

    void cliMatchesLibrary();
    void cliExitCodes_data();
    void cliExitCodes();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    std::string stdPath(const QString& name) const { return path(name).toStdString(); }
    void writeSource(const QString& name, const QByteArray& data) const;

    std::optional<QTemporaryDir> m_dir;
    QString m_lsar;
    QString m_unar;
    QString m_bsdtar;
};

void TestRarWriter::initTestCase()
{
    m_lsar = QStandardPaths::findExecutable(u"lsar"_s);
    m_unar = QStandardPaths::findExecutable(u"unar"_s);
    m_bsdtar = QStandardPaths::findExecutable(u"bsdtar"_s);
    QVERIFY2(!m_lsar.isEmpty() && !m_unar.isEmpty(), "lsar and unar are needed (package unar)");
    QVERIFY2(!m_bsdtar.isEmpty(), "bsdtar is needed (package libarchive-tools)");
}

void TestRarWriter::init()
{
    m_dir.emplace();
    QVERIFY2(m_dir->isValid(), qPrintable(m_dir->errorString()));
}

void TestRarWriter::writeSource(const QString& name, const QByteArray& data) const
{
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), data.size());
}

void TestRarWriter::crc32_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<uint>("expected");
    QTest::newRow("the standard check value of 123456789") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("no bytes give 0") << QByteArray() << 0u;
    QTest::newRow("a single byte") << QByteArray("a") << 0xE8B7BE43u;
    QTest::newRow("input longer than one 8-byte step, with a tail")
        << QByteArray("The quick brown fox jumps over the lazy dog") << 0x414FA339u;
    QTest::newRow("bytes above 0x7F are taken unsigned") << QByteArray("\xFF\x80\xFE", 3) << 0x205FAAAFu;
}

void TestRarWriter::crc32()
{
    QFETCH(QByteArray, input);
    QFETCH(uint, expected);
    QCOMPARE(rar::crc32(std::string_view(input.constData(), static_cast<std::size_t>(input.size()))),
             expected);
}

void TestRarWriter::crc32ContinuesOverPieces()
{
    const std::string text = "The quick brown fox jumps over the lazy dog";
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
        const std::string_view all(text);
        QCOMPARE(rar::crc32(all.substr(cut), rar::crc32(all.substr(0, cut))), rar::crc32(all));
    }
}

void TestRarWriter::dosTime()
{
    QCOMPARE(rar::dosTime(2020, 1, 1, 12, 0, 0), rar::defaultDosTime);
    // 2023-06-15 13:45:58: date 0x56CF, time 0x6DBD
    QCOMPARE(rar::dosTime(2023, 6, 15, 13, 45, 58), 0x56CF6DBDu);
    QVERIFY_THROWS_EXCEPTION(rar::Error, rar::dosTime(1979, 12, 31));
    QVERIFY_THROWS_EXCEPTION(rar::Error, rar::dosTime(2020, 13, 1));
}

// Readers differ in what they forgive; the fields are pinned so that a strict reader sees what the lenient
// ones on this machine accept.
void TestRarWriter::headerLayout()
{
    const std::string a =
        rar::archiveBytes({{.name = "d\\f.txt", .data = "123456789"}, {.name = "d", .folder = true}});
    const std::string head("Rar!\x1A\x07\x00"
                           "\xCF\x90\x73\x00\x00\x0D\x00\x00\x00\x00\x00\x00\x00",
                           20);
    QCOMPARE(bytes(a.substr(0, 20)), bytes(head));

    const std::size_t file = 20;
    QCOMPARE(a[file + 2], '\x74');
    QCOMPARE(u16At(a, file + 3), 0x8000);
    QCOMPARE(u16At(a, file + 5), 32 + 7);
    QCOMPARE(u32At(a, file + 7), 9u);  // PACK_SIZE
    QCOMPARE(u32At(a, file + 11), 9u); // UNP_SIZE
    QCOMPARE(a[file + 15], '\x02');    // Win32
    QCOMPARE(u32At(a, file + 16), 0xCBF43926u);
    QCOMPARE(u32At(a, file + 20), rar::defaultDosTime);
    QCOMPARE(a[file + 24], '\x14');
    QCOMPARE(a[file + 25], '\x30');
    QCOMPARE(u16At(a, file + 26), 7);
    QCOMPARE(u32At(a, file + 28), 0x20u);
    QCOMPARE(bytes(a.substr(file + 32, 7 + 9)), QByteArray("d\\f.txt123456789"));
    QCOMPARE(u16At(a, file), static_cast<int>(rar::crc32(std::string_view(a).substr(file + 2, 37)) & 0xFFFF));

    const std::size_t folder = file + 32 + 7 + 9;
    QCOMPARE(u16At(a, folder + 3), 0x80E0);
    QCOMPARE(u32At(a, folder + 7), 0u);
    QCOMPARE(u32At(a, folder + 28), 0x10u);
    QCOMPARE(bytes(a.substr(folder + 32)), QByteArray("d\xC4\x3D\x7B\x00\x40\x07\x00", 8));
}

void TestRarWriter::readersAcceptArchive()
{
    QByteArray binary(70000, '\0');
    for (qsizetype i = 0; i < binary.size(); ++i)
        binary[i] = static_cast<char>(i * 7 + i / 256);
    writeSource(u"source.bin"_s, binary);

    const std::vector<rar::Entry> entries{
        {.name = "readme.txt", .data = "top level\r\n"},
        {.name = "modules\\bin", .folder = true},
        {.name = "modules\\bin\\tool.bin", .sourceFile = stdPath(u"source.bin"_s)},
        {.name = "modules\\conf\\deep\\empty.ini"},
        {.name = "emptyfolder", .folder = true},
    };
    const QString archive = path(u"good.rar"_s);
    rar::writeArchive(archive.toStdString(), entries);

    const ProcessResult test = run(m_lsar, {u"-t"_s, archive});
    QVERIFY2(test.exitCode == 0, qPrintable(test.output));
    QVERIFY2(test.output.contains(u"5 passed, 0 failed"_s), qPrintable(test.output));

    const ProcessResult list = run(m_bsdtar, {u"-tf"_s, archive});
    QVERIFY2(list.exitCode == 0, qPrintable(list.output));
    QCOMPARE(list.output.split(u'\n', Qt::SkipEmptyParts),
             QStringList({u"readme.txt"_s, u"modules/bin"_s, u"modules/bin/tool.bin"_s,
                          u"modules/conf/deep/empty.ini"_s, u"emptyfolder"_s}));

    const QString out = path(u"out"_s);
    const ProcessResult extract = run(m_unar, {u"-f"_s, u"-D"_s, u"-o"_s, out, archive});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    QFile readme(out + u"/readme.txt"_s);
    QVERIFY(readme.open(QIODevice::ReadOnly));
    QCOMPARE(readme.readAll(), QByteArray("top level\r\n"));
    QCOMPARE(fileHash(out + u"/modules/bin/tool.bin"_s), fileHash(path(u"source.bin"_s)));
    QCOMPARE(QFileInfo(out + u"/modules/conf/deep/empty.ini"_s).size(), qint64(0));
    QVERIFY(QFileInfo(out + u"/modules/conf/deep/empty.ini"_s).isFile());
    QVERIFY(QFileInfo(out + u"/emptyfolder"_s).isDir());
}

void TestRarWriter::damageIsDetected_data()
{
    QTest::addColumn<rar::Damage>("damage");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QStringList>("args");

    rar::Damage flip;
    flip.flipByteOf = "dir\\data.bin";
    rar::Damage header;
    header.breakHeaderCrcOf = "dir\\data.bin";
    rar::Damage intoData;
    intoData.truncateBy = 100;
    rar::Damage intoHeader;
    intoHeader.truncateBy = 7 + 4000 + 20; // the end block, the data and 20 bytes of its header
    rar::Damage inflated;
    inflated.inflateSizeOf = "dir\\data.bin";
    QTest::newRow("a flipped data byte fails lsar's test") << flip << u"lsar"_s << QStringList{u"-t"_s};
    QTest::newRow("a size 1000 times the stored bytes fails lsar's test")
        << inflated << u"lsar"_s << QStringList{u"-t"_s};
    QTest::newRow("a flipped data byte fails unar's extraction")
        << flip << u"unar"_s << QStringList{u"-f"_s, u"-D"_s, u"-o"_s, u"out"_s};
    QTest::newRow("a broken header CRC fails bsdtar's listing")
        << header << u"bsdtar"_s << QStringList{u"-tf"_s};
    QTest::newRow("a cut into the data fails lsar's test") << intoData << u"lsar"_s << QStringList{u"-t"_s};
    QTest::newRow("a cut into the data fails bsdtar's listing")
        << intoData << u"bsdtar"_s << QStringList{u"-tf"_s};
    QTest::newRow("a cut into a file header fails lsar's test")
        << intoHeader << u"lsar"_s << QStringList{u"-t"_s};
    QTest::newRow("a cut into a file header fails bsdtar's listing")
        << intoHeader << u"bsdtar"_s << QStringList{u"-tf"_s};
}

void TestRarWriter::damageIsDetected()
{
    QFETCH(rar::Damage, damage);
    QFETCH(QString, reader);
    QFETCH(QStringList, args);

    const std::vector<rar::Entry> entries{
        {.name = "first.txt", .data = "unharmed"},
        {.name = "dir\\data.bin", .data = std::string(4000, 'x')},
    };
    const QString program = QStandardPaths::findExecutable(reader);
    if (!args.isEmpty() && args.last() == u"out"_s)
        args.last() = path(u"out"_s);

    // The same reader must accept the intact archive, so that the failure below is the damage's doing.
    const QString intact = path(u"intact.rar"_s);
    rar::writeArchive(intact.toStdString(), entries);
    const ProcessResult good = run(program, args + QStringList{intact});
    QVERIFY2(good.exitCode == 0, qPrintable(good.output));

    const QString damaged = path(u"damaged.rar"_s);
    rar::writeArchive(damaged.toStdString(), entries, damage);
    QCOMPARE(QFileInfo(damaged).size(), QFileInfo(intact).size() - static_cast<qint64>(damage.truncateBy));
    const ProcessResult bad = run(program, args + QStringList{damaged});
    QVERIFY2(bad.exitCode > 0, qPrintable(reader + u" accepted the damaged archive: "_s + bad.output));
}

void TestRarWriter::unsafeNamesWrittenVerbatim_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("listed");
    QTest::newRow("a parent-folder component") << u"..\\evil.txt"_s << u"../evil.txt"_s;
    QTest::newRow("a rooted path") << u"\\abs.txt"_s << u"/abs.txt"_s;
    QTest::newRow("a drive letter") << u"C:\\x.txt"_s << u"C:/x.txt"_s;
    QTest::newRow("climbing out from inside a folder") << u"a\\..\\..\\b"_s << u"a/../../b"_s;
}

void TestRarWriter::unsafeNamesWrittenVerbatim()
{
    QFETCH(QString, name);
    QFETCH(QString, listed);
    const std::string raw = name.toStdString();
    const QString archive = path(u"evil.rar"_s);
    rar::writeArchive(archive.toStdString(), {{.name = raw, .data = "payload"}});

    QFile f(archive);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(f.readAll().contains(bytes(raw + "payload")));
    const ProcessResult list = run(m_bsdtar, {u"-tf"_s, archive});
    QVERIFY2(list.exitCode == 0, qPrintable(list.output));
    QCOMPARE(list.output.trimmed(), listed);
}

void TestRarWriter::largeFileIsStreamed()
{
    constexpr std::size_t size = 20u << 20;
    const std::string source = stdPath(u"large.bin"_s);
    writePatternFile(source, size);
    const QString archive = path(u"large.rar"_s);

    const bool peakReset = resetPeakRss();
    const std::optional<long> before = peakRssKiB();
    rar::writeArchive(archive.toStdString(), {{.name = "big\\large.bin", .sourceFile = source}});
    const std::optional<long> after = peakRssKiB();
    if (peakReset && before && after)
        QVERIFY2(
            *after - *before < 8 * 1024,
            qPrintable(u"peak memory grew by %1 KiB while writing a 20 MiB entry"_s.arg(*after - *before)));
    else
        qWarning("the peak memory cannot be reset here; only the contents are checked");

    QCOMPARE(QFileInfo(archive).size(), qint64(7 + 13 + 32 + 13 + size + 7));
    const ProcessResult extract = run(m_unar, {u"-f"_s, u"-D"_s, u"-o"_s, path(u"out"_s), archive});
    QVERIFY2(extract.exitCode == 0, qPrintable(extract.output));
    QCOMPARE(fileHash(path(u"out/big/large.bin"_s)), fileHash(QString::fromStdString(source)));
}

void TestRarWriter::refused_data()
{
    QTest::addColumn<std::vector<rar::Entry>>("entries");
    QTest::addColumn<rar::Damage>("damage");
    QTest::addColumn<QString>("message");

    // Source files are named relative to the test's folder, which init() creates only after this runs.
    const std::string huge = "huge.bin";
    const std::vector<rar::Entry> one{{.name = "a.txt", .data = "abc"}};
    auto damageOf = [](std::string flip, std::string header, std::uint64_t cut) {
        rar::Damage d;
        d.flipByteOf = std::move(flip);
        d.breakHeaderCrcOf = std::move(header);
        d.truncateBy = cut;
        return d;
    };
    QTest::newRow("a source file of 4 GiB")
        << std::vector<rar::Entry>{{.name = "huge.bin", .sourceFile = huge}} << rar::Damage{} << u"4 GiB"_s;
    QTest::newRow("a missing source file")
        << std::vector<rar::Entry>{{.name = "x", .sourceFile = "nowhere"}} << rar::Damage{} << u"nowhere"_s;
    QTest::newRow("data and a source file at once")
        << std::vector<rar::Entry>{{.name = "x", .data = "d", .sourceFile = huge}} << rar::Damage{}
        << u"both"_s;
    QTest::newRow("a folder with data") << std::vector<rar::Entry>{{.name = "x", .data = "d", .folder = true}}
                                        << rar::Damage{} << u"folder"_s;
    QTest::newRow("an empty name") << std::vector<rar::Entry>{{.data = "d"}} << rar::Damage{}
                                   << u"empty name"_s;
    QTest::newRow("a name too long for the header")
        << std::vector<rar::Entry>{{.name = std::string(65504, 'n')}} << rar::Damage{} << u"longer"_s;
    QTest::newRow("flipping a byte of a missing entry") << one << damageOf("b.txt", "", 0) << u"b.txt"_s;
    QTest::newRow("flipping a byte of an empty entry")
        << std::vector<rar::Entry>{{.name = "e"}} << damageOf("e", "", 0) << u"no data byte"_s;
    QTest::newRow("breaking the header of a missing entry") << one << damageOf("", "b.txt", 0) << u"b.txt"_s;
    QTest::newRow("truncating by more than the archive") << one << damageOf("", "", 68) << u"truncate"_s;
}

void TestRarWriter::refused()
{
    QFETCH(std::vector<rar::Entry>, entries);
    QFETCH(rar::Damage, damage);
    QFETCH(QString, message);

    for (rar::Entry& e : entries)
        if (!e.sourceFile.empty())
            e.sourceFile = stdPath(QString::fromStdString(e.sourceFile));
    // Sparse, so nothing of it is on disk: the size check must come before anything is read.
    std::ofstream(stdPath(u"huge.bin"_s)).close();
    std::filesystem::resize_file(stdPath(u"huge.bin"_s), rar::entrySizeLimit);

    const QString archive = path(u"refused.rar"_s);
    try {
        rar::writeArchive(archive.toStdString(), entries, damage);
        QFAIL("the archive was written");
    } catch (const rar::Error& e) {
        QVERIFY2(QString::fromStdString(e.what()).contains(message), e.what());
    }
    QVERIFY2(!QFileInfo::exists(archive), "a refused archive left a file behind");
    QVERIFY_THROWS_EXCEPTION(rar::Error, rar::archiveBytes(entries, damage));
}

void TestRarWriter::entrySizeLimit()
{
    rar::checkEntrySize(0xFFFFFFFFu, "largest");
    QVERIFY_THROWS_EXCEPTION(rar::Error, rar::checkEntrySize(std::uint64_t{1} << 32, "too large"));
    QVERIFY_THROWS_EXCEPTION(rar::Error, rar::checkEntrySize(std::uint64_t{5} << 32, "wraps to 1 GiB"));
}

void TestRarWriter::cliMatchesLibrary()
{
    writeSource(u"payload.bin"_s, QByteArray("file payload"));
    const QString archive = path(u"cli.rar"_s);
    const ProcessResult cli =
        run(QStringLiteral(RARWRITER_EXE),
            {archive, u"--flip-byte"_s, u"sub/file.bin"_s, u"sub/"_s,
             u"sub/file.bin="_s + path(u"payload.bin"_s), u"C:\\t.txt:=a=b"_s, u"--truncate"_s, u"2"_s});
    QVERIFY2(cli.exitCode == 0, qPrintable(cli.output));

    rar::Damage damage;
    damage.flipByteOf = "sub\\file.bin";
    damage.truncateBy = 2;
    const std::string expected = rar::archiveBytes({{.name = "sub", .folder = true},
                                                    {.name = "sub\\file.bin", .data = "file payload"},
                                                    {.name = "C:\\t.txt", .data = "a=b"}},
                                                   damage);
    QFile f(archive);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes(expected));
}

void TestRarWriter::cliExitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::newRow("help is shown") << QStringList{u"--help"_s} << 0 << u"NAME:=TEXT"_s;
    QTest::newRow("no output archive") << QStringList{} << 2 << u"no output"_s;
    QTest::newRow("an entry without a form") << QStringList{u"out.rar"_s, u"plain"_s} << 2 << u"plain"_s;
    QTest::newRow("an unknown option") << QStringList{u"out.rar"_s, u"--zip"_s} << 2 << u"--zip"_s;
    QTest::newRow("an option without its value")
        << QStringList{u"out.rar"_s, u"--truncate"_s} << 2 << u"needs a value"_s;
    QTest::newRow("a byte count that is not a number")
        << QStringList{u"out.rar"_s, u"--truncate"_s, u"9x"_s} << 2 << u"9x"_s;
    QTest::newRow("damage the library refuses")
        << QStringList{u"out.rar"_s, u"--flip-byte"_s, u"gone"_s, u"a:=b"_s} << 1 << u"gone"_s;
}

void TestRarWriter::cliExitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    if (!args.isEmpty() && args.first() == u"out.rar"_s)
        args.first() = path(u"out.rar"_s);
    const ProcessResult cli = run(QStringLiteral(RARWRITER_EXE), args);
    QCOMPARE(cli.exitCode, exitCode);
    QVERIFY2(cli.output.contains(message), qPrintable(cli.output));
    if (exitCode != 0)
        QVERIFY(!QFileInfo::exists(path(u"out.rar"_s)));
}

QTEST_GUILESS_MAIN(TestRarWriter)
#include "tst_rarwriter.moc"
