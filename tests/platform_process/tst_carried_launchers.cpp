#include "app/CarriedResources.h"
#include "platform/process.h"
#include "rarwriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

std::string str(const QString& s)
{
    return s.toStdString();
}

// Minimal store-method RAR 1.5-4 archives for the extractor's tests.
std::uint32_t crc32(const QByteArray& data)
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFU;
    for (const char byte : data)
        crc = table[(crc ^ static_cast<std::uint8_t>(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFU;
}

void putLe(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A block: its CRC (the low 16 bits of the CRC-32 from HEAD_TYPE on) and the header itself.
QByteArray block(const QByteArray& header)
{
    QByteArray out;
    putLe(out, crc32(header) & 0xFFFF, 2);
    return out + header;
}

struct RarEntry
{
    QByteArray name; // stored with "\" separators
    QByteArray data;
    std::uint8_t hostOs = 2;         // Windows
    std::uint32_t attributes = 0x20; // archive bit
};

QByteArray rarArchive(const QList<RarEntry>& entries)
{
    QByteArray out("Rar!\x1A\x07\x00", 7);
    QByteArray main;
    putLe(main, 0x73, 1);
    putLe(main, 0, 2);
    putLe(main, 13, 2);
    putLe(main, 0, 2);
    putLe(main, 0, 4);
    out += block(main);
    for (const RarEntry& entry : entries) {
        QByteArray header;
        putLe(header, 0x74, 1);
        putLe(header, 0x8000, 2);
        putLe(header, 32 + entry.name.size(), 2);
        putLe(header, entry.data.size(), 4); // packed size: stored
        putLe(header, entry.data.size(), 4);
        putLe(header, entry.hostOs, 1);
        putLe(header, crc32(entry.data), 4);
        putLe(header, 0x5A210000, 4); // 2025-01-01 00:00 in DOS form
        putLe(header, 20, 1);
        putLe(header, 0x30, 1); // store
        putLe(header, entry.name.size(), 2);
        putLe(header, entry.attributes, 4);
        out += block(header + entry.name) + entry.data;
    }
    return out + QByteArray("\xC4\x3D\x7B\x00\x40\x07\x00", 7);
}

const QList<RarEntry> goodEntries = {
    {"readme.txt", "hello\r\n"},
    {"sub\\dir\\data.bin", QByteArray("binary\0data", 11)},
    {"my docs\\a  b.txt", "blanks"},
};

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The lines the updater sees: a line ends at CR LF, CR or LF; a break at the very end starts none.
QStringList outputLines(const QString& path)
{
    QString text = QString::fromUtf8(readFile(path));
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.isEmpty() ? QStringList{} : text.split(u'\n');
}

bool succeeded(const QStringList& lines)
{
    return !lines.isEmpty() && lines.last().contains(u"Tamam"_s);
}

// Every entry below the folder, hidden ones too (a staging folder left behind would be one).
QStringList entriesBelow(const QString& folder)
{
    QStringList found;
    const QDir root(folder);
    const auto filters = QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden | QDir::System;
    for (const QString& name : root.entryList(filters, QDir::Name)) {
        found.append(name);
        if (QFileInfo(root.filePath(name)).isDir())
            for (const QString& below : entriesBelow(root.filePath(name)))
                found.append(name + u'/' + below);
    }
    return found;
}

// Points this process's standard error, which the children inherit, at a terminal or at a file while it
// lives.
class StandardErrorScope
{
public:
    explicit StandardErrorScope(bool terminal, const QString& file)
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        int target = -1;
        if (terminal) {
            m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
            if (m_master >= 0 && ::grantpt(m_master) == 0 && ::unlockpt(m_master) == 0)
                target = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        } else {
            target = ::open(file.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        m_ok = m_saved >= 0 && target >= 0 && ::dup2(target, STDERR_FILENO) >= 0;
        if (target >= 0)
            ::close(target);
    }
    ~StandardErrorScope()
    {
        std::fflush(stderr);
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
        if (m_master >= 0)
            ::close(m_master);
    }
    StandardErrorScope(const StandardErrorScope&) = delete;
    StandardErrorScope& operator=(const StandardErrorScope&) = delete;
    bool ok() const { return m_ok; }

private:
    int m_saved = -1;
    int m_master = -1;
    bool m_ok = false;
};

quint16 closedLoopbackPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

} // namespace

class TestCarriedLaunchers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void extractorTestsAGoodArchive();
    void extractorTestFailsOnDamage_data();
    void extractorTestFailsOnDamage();
    void extractorExtractsNothingFromADamagedArchive_data();
    void extractorExtractsNothingFromADamagedArchive();
    void extractorExtractsWithStoredFolders_data();
    void extractorExtractsWithStoredFolders();
    void extractorRefusesEntriesOutsideTheFolder_data();
    void extractorRefusesEntriesOutsideTheFolder();

    void extractorChecksTheWholeArchiveFirst_data();
    void extractorChecksTheWholeArchiveFirst();

    void downloaderPassesArgumentsAndProxyFile_data();
    void downloaderPassesArgumentsAndProxyFile();
    void downloaderOptionsAcceptedByWget_data();
    void downloaderOptionsAcceptedByWget();

private:
    QStringList runExtractor(const QString& command, const QString& archive, const QString& folder);
    bool installLauncher(const QString& resource, const QString& name);
    bool installExtractor();

    std::optional<QTemporaryDir> m_dir;
    QString m_programFolder;
    QString m_outputFile;
};

void TestCarriedLaunchers::initTestCase()
{
    // The downloader would get a terminal window on a real display.
    qunsetenv("DISPLAY");
}

void TestCarriedLaunchers::init()
{
    m_dir.emplace();
    QVERIFY(m_dir->isValid());
    m_programFolder = m_dir->filePath(u"program folder"_s);
    QVERIFY(QDir().mkpath(m_programFolder + u"/TEMP"_s));
    m_outputFile = m_dir->filePath(u"unrar.txt"_s);
    QVERIFY(installExtractor());
    QVERIFY(installLauncher(u"WGET.EXE"_s, u"WGET.EXE"_s));
}

// Writes a carried program into the program folder under the name the updater gives it.
bool TestCarriedLaunchers::installLauncher(const QString& resource, const QString& name)
{
    const QString target = m_programFolder + u'/' + name;
    return QFile::copy(QStringLiteral(VELKA_CARRIED_DIR) + u'/' + resource, target) &&
           QFile::setPermissions(target,
                                 QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Writes the extractor the programs carry into the program folder, as the updater does when it is missing.
bool TestCarriedLaunchers::installExtractor()
{
    const QString target = m_programFolder + u"/unrar.exe"_s;
    QFile file(target);
    const QByteArray bytes = app::carriedResource(u"UNRAR.EXE"_s);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Runs the extractor the way the updater does: by its bare name, output redirected into a file.
QStringList TestCarriedLaunchers::runExtractor(const QString& command, const QString& archive,
                                               const QString& folder)
{
    const QString line = u"unrar.exe "_s + command + u" -y \""_s + archive + u"\" \""_s + folder + u'"';
    platform::createDosProcessRedirected(str(line), str(m_outputFile), "", str(m_programFolder));
    return outputLines(m_outputFile);
}

void TestCarriedLaunchers::extractorTestsAGoodArchive()
{
    const QString archive = m_programFolder + u"/TEMP/Modul Bir.tmp"_s;
    QVERIFY(writeFile(archive, rarArchive(goodEntries)));
    const QStringList lines = runExtractor(u"t"_s, archive, QString());
    QVERIFY2(succeeded(lines), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.filter(u"readme.txt"_s).size() == 1 && lines.filter(u"sub/dir/data.bin"_s).size() == 1,
             "each file has its line");
    QVERIFY2(QDir(m_programFolder + u"/TEMP"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size() ==
                 1,
             "testing writes nothing");
}

void TestCarriedLaunchers::extractorTestFailsOnDamage_data()
{
    QTest::addColumn<QByteArray>("archive");
    const QByteArray good = rarArchive(goodEntries);
    QByteArray damagedData = good;
    damagedData[damagedData.indexOf("hello")] = 'j';
    QByteArray brokenHeader = good;
    const qsizetype fileHeader = good.indexOf("\x74\x00\x80", 20) - 2;
    brokenHeader[fileHeader] = static_cast<char>(brokenHeader[fileHeader] ^ 0x5A); // its header CRC
    QTest::newRow("a damaged data byte fails the data checksum") << damagedData;
    QTest::newRow("a broken header checksum fails") << brokenHeader;
    QTest::newRow("an archive cut short fails") << good.left(good.indexOf("binary") + 3);
    QTest::newRow("a file that is no archive fails") << QByteArray("not an archive at all\n");
    QTest::newRow("a missing archive fails") << QByteArray();
}

void TestCarriedLaunchers::extractorTestFailsOnDamage()
{
    QFETCH(QByteArray, archive);
    const QString path = m_programFolder + u"/TEMP/modul.tmp"_s;
    if (!archive.isEmpty())
        QVERIFY(writeFile(path, archive));
    const QStringList lines = runExtractor(u"t"_s, path, QString());
    QVERIFY2(!lines.isEmpty() && !succeeded(lines), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.last().contains(u"hata"_s), "the closing line counts the errors");
}

void TestCarriedLaunchers::extractorExtractsNothingFromADamagedArchive_data()
{
    QTest::addColumn<QByteArray>("archive");
    // The files come out in the archive's order: damage late in it finds the earlier files unpacked already.
    const QByteArray good = rarArchive(goodEntries);
    QByteArray middleData = good;
    middleData[middleData.indexOf("binary")] = 'B';
    QByteArray lastData = good;
    lastData[lastData.indexOf("blanks")] = 'B';
    QByteArray lastHeader = good;
    // The last file's block starts where an archive of the files before it would end.
    const qsizetype lastFileHeader = rarArchive(goodEntries.mid(0, goodEntries.size() - 1)).size() - 7;
    lastHeader[lastFileHeader] = static_cast<char>(lastHeader[lastFileHeader] ^ 0x5A); // its header CRC
    QTest::newRow("a damaged data byte in a middle file") << middleData;
    QTest::newRow("a damaged data byte in the last file") << lastData;
    QTest::newRow("a broken header checksum of the last file") << lastHeader;
    QTest::newRow("an archive cut short in its last file") << good.left(good.indexOf("blanks") + 3);
}

void TestCarriedLaunchers::extractorExtractsNothingFromADamagedArchive()
{
    QFETCH(QByteArray, archive);
    const QString path = m_programFolder + u"/TEMP/modul.tmp"_s;
    QVERIFY(writeFile(path, archive));
    const QString target = m_dir->filePath(u"target"_s);
    QVERIFY(QDir().mkpath(target + u"/sub/dir"_s));
    QVERIFY(QDir().mkpath(target + u"/my docs"_s));
    const QStringList installed{u"readme.txt"_s, u"sub/dir/data.bin"_s, u"my docs/a  b.txt"_s};
    for (const QString& file : installed)
        QVERIFY(writeFile(target + u'/' + file, "the installed, working version of " + file.toUtf8()));
    const QStringList before = entriesBelow(target);

    const QStringList lines = runExtractor(u"x"_s, path, target);
    QVERIFY2(!lines.isEmpty() && !succeeded(lines), qPrintable(lines.join(u'\n')));
    for (const QString& file : installed)
        QCOMPARE(readFile(target + u'/' + file), "the installed, working version of " + file.toUtf8());
    QCOMPARE(entriesBelow(target), before);
}

void TestCarriedLaunchers::extractorExtractsWithStoredFolders_data()
{
    QTest::addColumn<QString>("separator");
    QTest::newRow("a folder without trailing separator") << QString();
    QTest::newRow("a folder with trailing separator") << u"/"_s;
}

void TestCarriedLaunchers::extractorExtractsWithStoredFolders()
{
    QFETCH(QString, separator);
    const QString archive = m_programFolder + u"/TEMP/modul.tmp"_s;
    QVERIFY(writeFile(archive, rarArchive(goodEntries)));
    const QString target = m_dir->filePath(u"target with blanks"_s);
    QVERIFY(QDir().mkpath(target + u"/sub/dir"_s));
    QVERIFY(writeFile(target + u"/sub/dir/data.bin"_s, "an older, longer version of the file"));
    // A running module keeps reading its old file: the new one takes its place, it is not written into it.
    const QString openedByAReader = m_dir->filePath(u"opened by a reader"_s);
    QVERIFY(::link(QFile::encodeName(target + u"/sub/dir/data.bin"_s).constData(),
                   QFile::encodeName(openedByAReader).constData()) == 0);
    // What an extraction that was cut off left behind.
    QVERIFY(QDir().mkpath(target + u"/.unrar-Ab12Cd/sub"_s));
    QVERIFY(writeFile(target + u"/.unrar-Ab12Cd/sub/half.bin"_s, "half"));

    const QStringList lines = runExtractor(u"x"_s, archive, target + separator);
    QVERIFY2(succeeded(lines), qPrintable(lines.join(u'\n')));
    QCOMPARE(readFile(target + u"/readme.txt"_s), QByteArray("hello\r\n"));
    QCOMPARE(readFile(target + u"/sub/dir/data.bin"_s), QByteArray("binary\0data", 11));
    QCOMPARE(readFile(target + u"/my docs/a  b.txt"_s), QByteArray("blanks"));
    QCOMPARE(readFile(openedByAReader), QByteArray("an older, longer version of the file"));
    QCOMPARE(entriesBelow(target), (QStringList{u"my docs"_s, u"my docs/a  b.txt"_s, u"readme.txt"_s,
                                                u"sub"_s, u"sub/dir"_s, u"sub/dir/data.bin"_s}));
}

void TestCarriedLaunchers::extractorRefusesEntriesOutsideTheFolder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("landing"); // where the entry would land, relative to the temporary folder
    QTest::addColumn<bool>("link");
    QTest::addColumn<QString>("command");
    // Testing refuses such an archive as extracting does.
    const auto row = [](const char* rule, const QByteArray& name, const QString& landing, bool link) {
        for (const QString& command : {u"x"_s, u"t"_s})
            QTest::addRow("%s: %s", qPrintable(command), rule) << name << landing << link << command;
    };

    row("a leading .. component", QByteArray("..\\evil.txt"), u"evil.txt"_s, false);
    row("a .. component further in", QByteArray("sub\\..\\..\\evil.txt"), u"evil.txt"_s, false);
    row("a .. component with / separators", QByteArray("sub/../../evil.txt"), u"evil.txt"_s, false);
    row("a name starting with \\ is absolute", QByteArray("\\ABSOLUTE\\evil.txt"), QString(), false);
    row("a drive letter", QByteArray("C:\\evil.txt"), QString(), false);
    row("a link could carry later entries anywhere", QByteArray("link"), QString(), true);
}

void TestCarriedLaunchers::extractorRefusesEntriesOutsideTheFolder()
{
    QFETCH(QByteArray, name);
    QFETCH(QString, landing);
    QFETCH(bool, link);
    QFETCH(QString, command);

    const QString target = m_dir->filePath(u"target"_s);
    QVERIFY(QDir().mkpath(target));
    QByteArray storedName = name;
    if (name.startsWith("\\ABSOLUTE"))
        storedName = QDir::toNativeSeparators(m_dir->path()).toUtf8().replace('/', '\\') + "\\evil.txt";
    RarEntry escaping{storedName, "evil"};
    if (link) {
        escaping = RarEntry{"link", m_dir->path().toUtf8(), 3, 0120777};
    }
    const QString archive = m_programFolder + u"/TEMP/modul.tmp"_s;
    QVERIFY(writeFile(archive, rarArchive({{"ok.txt", "fine"}, escaping, {"link\\evil.txt", "evil"}})));

    const QStringList lines = runExtractor(command, archive, command == u"x"_s ? target : QString());
    QVERIFY2(!lines.isEmpty() && !succeeded(lines), qPrintable(lines.join(u'\n')));
    QVERIFY2(lines.contains(u"Arşiv reddedildi, hiçbir dosya çıkartılmadı: "_s + archive),
             qPrintable(lines.join(u'\n')));
    QVERIFY2(QDir(target).isEmpty(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System | QDir::Hidden),
             "the archive is refused before anything is extracted");
    QVERIFY(!QFile::exists(m_dir->filePath(u"evil.txt"_s)));
    if (!landing.isEmpty())
        QVERIFY(!QFile::exists(m_dir->filePath(landing)));
}

namespace {

// The module of the table below: three files, the middle one larger than the extractor's read chunk.
std::vector<rar::Entry> moduleEntries(const std::string& lastName = "son.txt")
{
    std::string large(2621440, '\0');
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<char>((i * 7919) >> 5);
    return {{.name = "readme.txt", .data = "hello\r\n"},
            {.name = "sub", .folder = true},
            {.name = "sub\\dir\\data.bin", .data = large},
            {.name = lastName, .data = "the last file"}};
}

QByteArray bytes(const std::vector<rar::Entry>& entries, const rar::Damage& damage = {})
{
    const std::string archive = rar::archiveBytes(entries, damage);
    return QByteArray(archive.data(), static_cast<qsizetype>(archive.size()));
}

QByteArray fileBytes(const std::string& data)
{
    return QByteArray(data.data(), static_cast<qsizetype>(data.size()));
}

} // namespace

void TestCarriedLaunchers::extractorChecksTheWholeArchiveFirst_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("archive");
    QTest::addColumn<QByteArray>("lastName"); // the last file's name, as it is installed
    QTest::addColumn<bool>("good");
    QTest::addColumn<bool>("withFiles"); // a good archive's files are the module's
    QTest::addColumn<QString>("line");   // a line the output must have, if any

    const QByteArray good = bytes(moduleEntries());
    // A name outside ASCII, stored in UTF-8.
    const std::string handedOn = "son dosya \xC3\xBC.txt";
    const QByteArray last = "son.txt";
    const QByteArray handedOnLast = fileBytes(handedOn);
    struct Row
    {
        const char* rule;
        QByteArray archive;
        QByteArray lastName;
        bool good;
        bool withFiles;
        QString line;
    };
    const QList<Row> rows = {
        {"a good archive succeeds", good, last, true, true, QString()},
        {"a damaged byte in the first file fails", bytes(moduleEntries(), {.flipByteOf = "readme.txt"}), last,
         false, true, u"readme.txt  HATA: sağlama toplamı tutmuyor"_s},
        {"a damaged byte in a middle file fails",
         bytes(moduleEntries(), {.flipByteOf = "sub\\dir\\data.bin"}), last, false, true,
         u"sub/dir/data.bin  HATA: sağlama toplamı tutmuyor"_s},
        {"a damaged byte in the last file fails", bytes(moduleEntries(), {.flipByteOf = "son.txt"}), last,
         false, true, u"son.txt  HATA: sağlama toplamı tutmuyor"_s},
        {"a broken header checksum fails", bytes(moduleEntries(), {.breakHeaderCrcOf = "sub\\dir\\data.bin"}),
         last, false, true, u"HATA: arşiv başlıkları bozuk"_s},
        {"an archive cut short in a file fails", good.left(good.indexOf("hello") + 1000000), last, false,
         true, u"HATA: arşiv okunamadı: TEMP/modul.tmp (arşivin sonu kesik)"_s},
        {"an archive cut short in a header fails", good.left(good.lastIndexOf("son.txt") - 4), last, false,
         true, u"HATA: arşiv okunamadı: TEMP/modul.tmp (arşivin sonu kesik)"_s},
        {"a file that is no RAR archive fails", QByteArray("PK\x03\x04 not a RAR archive", 22), last, false,
         true, u"HATA: RAR arşivi değil: TEMP/modul.tmp"_s},
        {"an empty file is no RAR archive", QByteArray(), last, false, true,
         u"HATA: RAR arşivi değil: TEMP/modul.tmp"_s},
        {"an archive without files succeeds", bytes({}), last, true, false, u"Arşiv: TEMP/modul.tmp"_s},
        {"an archive with a name outside ASCII succeeds", bytes(moduleEntries(handedOn)), handedOnLast, true,
         true, QString()},
        {"an archive with a name outside ASCII fails on a damaged byte",
         bytes(moduleEntries(handedOn), {.flipByteOf = "sub\\dir\\data.bin"}), handedOnLast, false, true,
         QString()},
        {"an archive with a name outside ASCII fails on a broken header checksum",
         bytes(moduleEntries(handedOn), {.breakHeaderCrcOf = "readme.txt"}), handedOnLast, false, true,
         u"HATA: arşiv başlıkları bozuk"_s},
    };
    for (const QString& command : {u"t"_s, u"x"_s})
        for (const Row& row : rows)
            QTest::addRow("%s: %s", qPrintable(command), row.rule)
                << command << row.archive << row.lastName << row.good << row.withFiles << row.line;
}

// Runs the program itself on a module archive over an installed module: the verdict, its lines and exit
// status, and the installed files either all old or all new, each whole, with nothing left beside them.
void TestCarriedLaunchers::extractorChecksTheWholeArchiveFirst()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, archive);
    QFETCH(QByteArray, lastName);
    QFETCH(bool, good);
    QFETCH(bool, withFiles);
    QFETCH(QString, line);

    QVERIFY(writeFile(m_programFolder + u"/TEMP/modul.tmp"_s, archive));
    const QString target = m_programFolder + u"/module"_s;
    QVERIFY(QDir().mkpath(target + u"/sub/dir"_s));
    const QStringList files{u"readme.txt"_s, u"sub/dir/data.bin"_s, QString::fromUtf8(lastName)};
    const std::vector<rar::Entry> module = moduleEntries(lastName.toStdString());
    const QList<QByteArray> newContents{fileBytes(module[0].data), fileBytes(module[2].data),
                                        fileBytes(module[3].data)};
    for (const QString& file : files)
        QVERIFY(writeFile(target + u'/' + file, "the installed version of " + file.toUtf8()));
    const QStringList before = entriesBelow(target);

    QProcess extractor;
    extractor.setWorkingDirectory(m_programFolder);
    extractor.start(m_programFolder + u"/unrar.exe"_s,
                    {command, u"-y"_s, u"TEMP/modul.tmp"_s, command == u"x"_s ? u"module"_s : QString()});
    QVERIFY(extractor.waitForFinished(60000));
    QString text = QString::fromUtf8(extractor.readAllStandardOutput());
    if (text.endsWith(u'\n'))
        text.chop(1);
    const QStringList lines = text.split(u'\n');
    const QString shown = lines.join(u'\n');

    QVERIFY2(lines.first() == u"Arşiv: TEMP/modul.tmp"_s, qPrintable(shown));
    // A file's line: "x" puts its size between the name and the verdict.
    const qsizetype verdictAt = line.indexOf(u"  HATA: "_s);
    const auto matches = [&](const QString& l) {
        return verdictAt > 0 ? l.startsWith(line.left(verdictAt) + u"  "_s) && l.endsWith(line.mid(verdictAt))
                             : l == line;
    };
    QVERIFY2(line.isEmpty() || std::any_of(lines.begin(), lines.end(), matches), qPrintable(shown));
    QCOMPARE(extractor.exitCode(), good ? 0 : 1);
    QVERIFY2(good ? lines.last() == u"Tamam"_s : lines.last().endsWith(u" hata"_s), qPrintable(shown));
    if (good && withFiles)
        for (const QString& file : files.first(2))
            QVERIFY2(lines.contains(file + u"  Tamam"_s) ||
                         lines.contains(
                             u"%1  (%2 B)  Tamam"_s.arg(file).arg(newContents[files.indexOf(file)].size())),
                     qPrintable(shown));

    const bool installed = command == u"x"_s && good && withFiles;
    for (qsizetype i = 0; i < files.size(); ++i)
        QCOMPARE(readFile(target + u'/' + files[i]),
                 installed ? newContents[i] : "the installed version of " + files[i].toUtf8());
    QCOMPARE(entriesBelow(target), before);
    QCOMPARE(
        QDir(m_programFolder + u"/TEMP"_s).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden),
        QStringList{u"modul.tmp"_s});
}

void TestCarriedLaunchers::downloaderPassesArgumentsAndProxyFile_data()
{
    QTest::addColumn<QString>("iniName"); // empty: no file
    QTest::addColumn<bool>("terminal");   // the caller's standard error is a terminal, else a file
    QTest::newRow("wget.ini beside the launcher is wget's configuration") << u"wget.ini"_s << false;
    QTest::newRow("its name is found whatever its letter case") << u"WGET.INI"_s << false;
    QTest::newRow("without wget.ini WGETRC stays unset") << QString() << false;
    QTest::newRow("on a terminal wget shows its progress") << u"wget.ini"_s << true;
}

void TestCarriedLaunchers::downloaderPassesArgumentsAndProxyFile()
{
    QFETCH(QString, iniName);
    QFETCH(bool, terminal);
    const bool withIni = !iniName.isEmpty();
    // A stand-in wget that notes its arguments and WGETRC.
    const QString bin = m_dir->filePath(u"bin"_s);
    QVERIFY(QDir().mkpath(bin));
    const QString log = m_dir->filePath(u"wget.log"_s);
    const char* const fakeWget = "#!/bin/sh\n"
                                 "{ printf '%s\\n' \"$@\"; echo \"WGETRC=${WGETRC-unset}\"; "
                                 "echo \"https_proxy=${https_proxy-unset}\"; } > \"$FAKE_WGET_LOG\"\n";
    QVERIFY(writeFile(bin + u"/wget"_s, fakeWget));
    QVERIFY(QFile::setPermissions(bin + u"/wget"_s,
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    if (withIni)
        QVERIFY(writeFile(m_programFolder + u'/' + iniName, "http_proxy = 127.0.0.1:3128"));

    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
    qputenv("FAKE_WGET_LOG", log.toLocal8Bit());
    qunsetenv("WGETRC");
    qunsetenv("https_proxy");
    const QString target = m_programFolder + u"/TEMP/Modul Bir.tmp"_s;
    const QString line =
        u"wget.exe http://127.0.0.1:1/a?b=1&c=%20 -O \""_s + target + u"\" -t20 -T10 -N -Y on"_s;
    int result = -1;
    {
        const StandardErrorScope standardError(terminal, m_dir->filePath(u"stderr.txt"_s));
        QVERIFY(standardError.ok());
        result = platform::runAndWait(str(line), platform::showStateShow, str(m_programFolder));
    }
    qputenv("PATH", oldPath);
    qunsetenv("FAKE_WGET_LOG");

    QCOMPARE(result, 0);
    const QByteArray wgetrc =
        withIni ? (m_programFolder + u'/' + iniName).toLocal8Bit() : QByteArray("unset");
    // The file's http proxy serves an https update server too.
    const QByteArray httpsProxy = withIni ? QByteArray("127.0.0.1:3128") : QByteArray("unset");
    // Where nobody reads it, writing the progress meter only costs time; wget's messages stay. -N does
    // nothing beside -O but warn, so it is not passed on.
    const QByteArray quiet = terminal ? QByteArray() : QByteArray("--no-show-progress\n");
    QCOMPARE(readFile(log), quiet + "http://127.0.0.1:1/a?b=1&c=%20\n-O\n" + target.toLocal8Bit() +
                                "\n-t20\n-T10\n-Y\non\nWGETRC=" + wgetrc + "\nhttps_proxy=" + httpsProxy +
                                "\n");
}

void TestCarriedLaunchers::downloaderOptionsAcceptedByWget_data()
{
    QTest::addColumn<QString>("proxySwitch");
    QTest::addColumn<bool>("viaProxy");
    QTest::newRow("-Y on takes the proxy from a wget.ini without line end") << u"on"_s << true;
    QTest::newRow("-Y off goes direct whatever wget.ini holds") << u"off"_s << false;
}

void TestCarriedLaunchers::downloaderOptionsAcceptedByWget()
{
    QFETCH(QString, proxySwitch);
    QFETCH(bool, viaProxy);
    const quint16 proxyPort = closedLoopbackPort();
    const quint16 serverPort = closedLoopbackPort();
    QVERIFY(proxyPort != 0 && serverPort != 0);
    QVERIFY(writeFile(m_programFolder + u"/wget.ini"_s,
                      "http_proxy = 127.0.0.1:" + QByteArray::number(proxyPort)));

    QProcess wget;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name :
         {u"http_proxy"_s, u"https_proxy"_s, u"HTTP_PROXY"_s, u"no_proxy"_s, u"WGETRC"_s})
        environment.remove(name);
    environment.insert(u"HOME"_s, m_dir->path());
    // wget's own messages in English, which the check below reads, whatever the caller's locale translates.
    for (const QString& name : {u"LC_ALL"_s, u"LANGUAGE"_s})
        environment.remove(name);
    environment.insert(u"LC_MESSAGES"_s, u"C"_s);
    wget.setProcessEnvironment(environment);
    wget.setWorkingDirectory(m_dir->path());
    const QString url = u"http://127.0.0.1:"_s + QString::number(serverPort) + u"/modul.rar"_s;
    wget.start(m_programFolder + u"/WGET.EXE"_s, {url, u"-O"_s, m_programFolder + u"/TEMP/modul.tmp"_s,
                                                  u"-t1"_s, u"-T10"_s, u"-N"_s, u"-Y"_s, proxySwitch});
    QVERIFY(wget.waitForFinished(30000));
    const QString errors = QString::fromLocal8Bit(wget.readAllStandardError());
    QVERIFY2(
        wget.exitCode() == 4,
        qPrintable(u"exit code %1 (4 is a network failure, 2 an option error):\n"_s.arg(wget.exitCode()) +
                   errors));
    const quint16 contacted = viaProxy ? proxyPort : serverPort;
    QVERIFY2(errors.contains(u"127.0.0.1:%1"_s.arg(contacted)) && errors.contains(u"Connection refused"_s),
             qPrintable(errors));
    QVERIFY2(!errors.contains(u"timestamping"_s), qPrintable(errors));
}

QTEST_GUILESS_MAIN(TestCarriedLaunchers)
#include "tst_carried_launchers.moc"
