#include "platform/error.h"
#include "platform/registry.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "platform/shelllink.h"
#include <QTest>

#include <thread>

#include <functional>

using namespace Qt::StringLiterals;
using platform::Hive;
using platform::Registry;
using platform::ValueType;

namespace {

const std::string internetSettings = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

QByteArray fileBytes(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeFileBytes(const std::string& path, const QByteArray& bytes)
{
    QFile file(QString::fromStdString(path));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

std::vector<uint8_t> bytesOf(const QByteArray& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

// The message of the Error that `call` throws, or an empty text when it throws none.
QString errorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const platform::Error& error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

} // namespace

class TestPlatformRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void userDirsValue_data();
    void userDirsValue();
    void shellFoldersReadAsTheUsersOwn();
    void valuesRoundTrip_data();
    void valuesRoundTrip();
    void fileIsWindowsExportFormat();
    void keyAndValueNamesIgnoreCase();
    void openKeyCreatesOnlyWhenAsked();
    void pathsRelativeToOpenKey();
    void readingWrongTypeThrows_data();
    void readingWrongTypeThrows();
    void readBinaryWithinBuffer();
    void deleteValue();
    void otherKeysAndValuesSurviveWrite();
    void hivesAreSeparateFiles();
    void concurrentWritersLoseNothing();
    void damagedFileGivesClearError_data();
    void damagedFileGivesClearError();
    void defaultRootFollowsEnvironment();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestPlatformRegistry::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    Registry::setRoot(m_dir->path().toStdString());
}

void TestPlatformRegistry::userDirsValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("folder"); // empty: none
    QTest::newRow("under the home folder")
        << u"XDG_DESKTOP_DIR=\"$HOME/Masaüstü\"\n"_s << u"/home/u/Masaüstü"_s;
    QTest::newRow("an absolute path") << u"XDG_DESKTOP_DIR=\"/srv/desk\"\n"_s << u"/srv/desk"_s;
    QTest::newRow("comments and other keys pass")
        << u"# XDG_DESKTOP_DIR=\"/no\"\nXDG_DOWNLOAD_DIR=\"$HOME/İndir\"\n  XDG_DESKTOP_DIR=\"$HOME/D\"\n"_s
        << u"/home/u/D"_s;
    QTest::newRow("the last line of the key counts")
        << u"XDG_DESKTOP_DIR=\"/a\"\nXDG_DESKTOP_DIR=\"/b\"\n"_s << u"/b"_s;
    QTest::newRow("a relative value is none") << u"XDG_DESKTOP_DIR=\"Desktop\"\n"_s << QString();
    QTest::newRow("unquoted is none") << u"XDG_DESKTOP_DIR=$HOME/Desktop\n"_s << QString();
    QTest::newRow("a longer key is another key") << u"XDG_DESKTOP_DIRX=\"/a\"\n"_s << QString();
}

void TestPlatformRegistry::userDirsValue()
{
    QFETCH(QString, text);
    QFETCH(QString, folder);
    const auto value = platform::userDirsValue(text.toStdString(), "XDG_DESKTOP_DIR", "/home/u");
    QCOMPARE(value ? QString::fromStdString(*value) : QString(), folder);
}

// The current user's Shell Folders read as the XDG folders while the hive has none; a stored value wins, and
// reading writes nothing.
void TestPlatformRegistry::shellFoldersReadAsTheUsersOwn()
{
    const QString home = m_dir->filePath(u"home"_s);
    QVERIFY(QDir().mkpath(home + u"/config"_s));
    QFile dirs(home + u"/config/user-dirs.dirs"_s);
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Masa\xc3\xbcst\xc3\xbc\"\n");
    dirs.close();
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home + u"/config"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home + u"/data"_s).toLocal8Bit());
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qunsetenv("XDG_CONFIG_HOME");
        qunsetenv("XDG_DATA_HOME");
    });
    Registry user(Hive::CurrentUser);
    QVERIFY(user.openKey("\\Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", false));
    QCOMPARE(QString::fromStdString(user.readString("Desktop")), home + u"/Masaüstü"_s);
    QCOMPARE(QString::fromStdString(user.readString("Programs")), home + u"/data/applications"_s);
    QCOMPARE(QString::fromStdString(user.readString("Start Menu")), home + u"/data/applications"_s);
    QVERIFY(user.readString("SendTo").empty());
    QVERIFY(!QFile::exists(QString::fromStdString(Registry::hiveFile(Hive::CurrentUser))));
    user.writeString("Desktop", "/srv/desk");
    QCOMPARE(user.readString("Desktop"), std::string("/srv/desk"));
    Registry machine(Hive::LocalMachine);
    QVERIFY(!machine.keyExists("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"));
}

void TestPlatformRegistry::cleanup()
{
    Registry::setRoot({});
    m_dir.reset();
}

void TestPlatformRegistry::valuesRoundTrip_data()
{
    QTest::addColumn<ValueType>("type");
    QTest::addColumn<QByteArray>("data"); // texts as UTF-8, numbers in decimal, binary as bytes

    QTest::newRow("plain text") << ValueType::String << "proxy.example:8080"_ba;
    QTest::newRow("quotes and backslashes in a text")
        << ValueType::String << R"("C:\Program Files\" \\ "x\")"_ba;
    QTest::newRow("a text ending in a backslash") << ValueType::String << R"(C:\TEMP\)"_ba;
    QTest::newRow("Turkish letters") << ValueType::String << u"Güncelleme İşlemi ğüşıöçĞÜŞIÖÇ"_s.toUtf8();
    QTest::newRow("empty text") << ValueType::String << QByteArray();
    QTest::newRow("a text with line breaks") << ValueType::String << "first\r\nsecond\nthird"_ba;
    QTest::newRow("expandable text") << ValueType::ExpandString << R"(%TEMP%\ş "q")"_ba;
    QTest::newRow("empty expandable text") << ValueType::ExpandString << QByteArray();
    QTest::newRow("text outside the basic plane") << ValueType::ExpandString << u"\U0001F600"_s.toUtf8();
    QTest::newRow("double word 0") << ValueType::Integer << "0"_ba;
    QTest::newRow("double word 1") << ValueType::Integer << "1"_ba;
    QTest::newRow("largest double word") << ValueType::Integer << "4294967295"_ba;
    QTest::newRow("empty binary") << ValueType::Binary << QByteArray();
    QTest::newRow("one zero byte") << ValueType::Binary << QByteArray(1, '\0');
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(static_cast<char>(i));
    QTest::newRow("every byte value, longer than a line") << ValueType::Binary << everyByte;
}

void TestPlatformRegistry::valuesRoundTrip()
{
    QFETCH(ValueType, type);
    QFETCH(QByteArray, data);
    {
        Registry writer(Hive::CurrentUser);
        QVERIFY(writer.openKey(internetSettings, true));
        switch (type) {
        case ValueType::String:
            writer.writeString("Value", data.toStdString());
            break;
        case ValueType::ExpandString:
            writer.writeExpandString("Value", data.toStdString());
            break;
        case ValueType::Integer:
            writer.writeInteger("Value", data.toUInt());
            break;
        default:
            writer.writeBinary("Value", bytesOf(data));
            break;
        }
        writer.writeString("Neighbour", "stays");
    }
    Registry reader(Hive::CurrentUser);
    QVERIFY(reader.openKey(internetSettings, false));
    QCOMPARE(reader.valueType("Value"), std::optional<ValueType>(type));
    switch (type) {
    case ValueType::String:
    case ValueType::ExpandString:
        QCOMPARE(QByteArray::fromStdString(reader.readString("Value")), data);
        break;
    case ValueType::Integer:
        QCOMPARE(reader.readInteger("Value"), data.toUInt());
        break;
    default:
        QCOMPARE(reader.readBinary("Value", 1024), bytesOf(data));
        break;
    }
    QCOMPARE(reader.readString("Neighbour"), std::string("stays"));
}

void TestPlatformRegistry::fileIsWindowsExportFormat()
{
    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey("\\Software\\Test", true));
    registry.writeString("", "default");
    registry.writeString("Path", R"(C:\a "b")");
    registry.writeInteger("ProxyEnable", 1);
    registry.writeBinary("Bytes", {0x01, 0xab});
    registry.writeExpandString("Expand", "%A%");
    QVERIFY(registry.openKey("\\Software\\Test\\Sub", true));

    const QByteArray expected = "Windows Registry Editor Version 5.00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software]\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Test]\r\n"
                                "@=\"default\"\r\n"
                                "\"Path\"=\"C:\\\\a \\\"b\\\"\"\r\n"
                                "\"ProxyEnable\"=dword:00000001\r\n"
                                "\"Bytes\"=hex:01,ab\r\n"
                                "\"Expand\"=hex(2):25,00,41,00,25,00,00,00\r\n\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Test\\Sub]\r\n\r\n";
    QCOMPARE(fileBytes(Registry::hiveFile(Hive::CurrentUser)), expected);
}

void TestPlatformRegistry::keyAndValueNamesIgnoreCase()
{
    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey("\\Software\\Microsoft\\Internet Settings", true));
    registry.writeString("ProxyServer", "first");
    registry.closeKey();

    QVERIFY(registry.keyExists("\\SOFTWARE\\microsoft\\INTERNET settings"));
    QVERIFY(registry.openKey("\\software\\MICROSOFT\\internet SETTINGS", true));
    QCOMPARE(registry.currentPath(), std::string("\\Software\\Microsoft\\Internet Settings"));
    QCOMPARE(registry.readString("PROXYSERVER"), std::string("first"));
    registry.writeString("proxyserver", "second");

    const QByteArray file = fileBytes(Registry::hiveFile(Hive::CurrentUser));
    QVERIFY2(file.contains("\"ProxyServer\"=\"second\""), file.constData());
    QCOMPARE(file.count("Internet Settings]"), 1);
    QVERIFY2(!file.contains("proxyserver") && !file.contains("SETTINGS"), "a second spelling was stored");
}

void TestPlatformRegistry::openKeyCreatesOnlyWhenAsked()
{
    Registry registry(Hive::LocalMachine);
    QVERIFY(!registry.openKey("\\Software\\Zorvalin\\HadrusSoft\\", false));
    QVERIFY(!registry.hasCurrentKey());
    QVERIFY(!registry.keyExists("\\Software\\Zorvalin"));
    QVERIFY2(!QFile::exists(QString::fromStdString(Registry::hiveFile(Hive::LocalMachine))),
             "opening without create wrote the hive");

    QVERIFY(registry.openKey("\\Software\\Zorvalin\\HadrusSoft\\", true));
    QCOMPARE(registry.currentPath(), std::string("\\Software\\Zorvalin\\HadrusSoft"));
    QVERIFY(registry.keyExists("\\Software\\Zorvalin"));
    QVERIFY(Registry(Hive::LocalMachine).openKey("\\Software\\Zorvalin\\HadrusSoft", false));

    // A failed open keeps the key that was open.
    QVERIFY(!registry.openKey("\\Software\\Missing", false));
    QCOMPARE(registry.currentPath(), std::string("\\Software\\Zorvalin\\HadrusSoft"));
}

void TestPlatformRegistry::pathsRelativeToOpenKey()
{
    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey("Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer", true));
    QVERIFY(registry.openKey("Shell Folders", true));
    QCOMPARE(registry.currentPath(),
             std::string("\\Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"));
    QVERIFY(registry.openKey("\\Software", false));
    QCOMPARE(registry.currentPath(), std::string("\\Software"));
    QVERIFY(!registry.keyExists("Shell Folders"));
    QVERIFY(registry.keyExists("MicroSoft\\Windows"));
}

void TestPlatformRegistry::readingWrongTypeThrows_data()
{
    QTest::addColumn<QString>("read");  // which read
    QTest::addColumn<QString>("value"); // which stored value
    QTest::addColumn<QString>("message");

    QTest::newRow("a double word is no text")
        << u"string"_s << u"Dword"_s << u"Invalid data type for 'Dword'"_s;
    QTest::newRow("binary data is no text")
        << u"string"_s << u"Binary"_s << u"Invalid data type for 'Binary'"_s;
    QTest::newRow("a text is no double word")
        << u"integer"_s << u"Text"_s << u"Invalid data type for 'Text'"_s;
    QTest::newRow("an expandable text is no double word")
        << u"integer"_s << u"Expand"_s << u"Invalid data type for 'Expand'"_s;
    QTest::newRow("a text is no binary data")
        << u"binary"_s << u"Text"_s << u"Invalid data type for 'Text'"_s;
    QTest::newRow("two bytes do not fit a one-byte buffer") << u"binary"_s << u"Binary"_s << u"'Binary'"_s;
    QTest::newRow("a missing double word cannot be read") << u"integer"_s << u"Missing"_s << u"'Missing'"_s;
    QTest::newRow("missing binary data cannot be read") << u"binary"_s << u"Missing"_s << u"'Missing'"_s;
}

void TestPlatformRegistry::readingWrongTypeThrows()
{
    QFETCH(QString, read);
    QFETCH(QString, value);
    QFETCH(QString, message);

    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey(internetSettings, true));
    registry.writeInteger("Dword", 1);
    registry.writeBinary("Binary", {1, 2});
    registry.writeString("Text", "1");
    registry.writeExpandString("Expand", "1");

    const std::string name = value.toStdString();
    const QString error = errorOf([&] {
        if (read == "string"_L1)
            registry.readString(name);
        else if (read == "integer"_L1)
            registry.readInteger(name);
        else
            registry.readBinary(name, 1);
    });
    QVERIFY2(error.contains(message), qPrintable(u"got \""_s + error + u"\""_s));
}

void TestPlatformRegistry::readBinaryWithinBuffer()
{
    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey(internetSettings, true));
    registry.writeBinary("One", {7});
    registry.writeBinary("None", {});
    QCOMPARE(registry.readBinary("One", 1), std::vector<uint8_t>{7});
    QCOMPARE(registry.readBinary("None", 1), std::vector<uint8_t>{});
    QCOMPARE(registry.readString("Missing"), std::string()); // a missing text reads as empty
    QVERIFY(!registry.valueExists("Missing"));
    QVERIFY(!registry.valueType("Missing"));
}

void TestPlatformRegistry::deleteValue()
{
    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey("\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce", true));
    registry.writeString("GuncelVelka", "\"/opt/velka/Guncel.bat\"");
    QVERIFY(registry.deleteValue("guncelvelka"));
    QVERIFY(!registry.valueExists("GuncelVelka"));
    QVERIFY(!registry.deleteValue("GuncelVelka"));
    QVERIFY(registry.keyExists("\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"));
}

void TestPlatformRegistry::otherKeysAndValuesSurviveWrite()
{
    // As regedit writes it: comments, a long list wrapped over lines, kinds this layer does not read.
    const QByteArray original =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n"
        "\n"
        "; written by hand\n"
        "[HKEY_CURRENT_USER\\Software\\Other]\n"
        "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,\\\n"
        "  00,00\n"
        "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\n"
        "; a comment ending in a path: C:\\\n"
        "\"AfterComment\"=\"kept\"\n"
        "\"Wrapped\"=hex:01,02,\\\n"
        "  03\n"
        "\n"
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings]\n"
        "\"ProxyServer\"=\"proxy:3128\"\n"
        "\"ProxyEnable\"=dword:00000001\n";
    writeFileBytes(Registry::hiveFile(Hive::CurrentUser), original);

    {
        Registry registry(Hive::CurrentUser);
        QVERIFY(registry.openKey(internetSettings, true));
        registry.writeString("ProxyOverride", "<local>");
    }

    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey(internetSettings, false));
    QCOMPARE(registry.readString("ProxyServer"), std::string("proxy:3128"));
    QCOMPARE(registry.readInteger("ProxyEnable"), 1u);
    QCOMPARE(registry.readString("ProxyOverride"), std::string("<local>"));
    QVERIFY(registry.openKey("\\Software\\Other", false));
    QCOMPARE(registry.readBinary("Wrapped", 3), (std::vector<uint8_t>{1, 2, 3}));
    QCOMPARE(registry.readString("AfterComment"), std::string("kept"));
    QCOMPARE(registry.valueType("Multi"), std::optional<ValueType>(ValueType::Other));
    QCOMPARE(registry.readBinary("Multi", 10), (std::vector<uint8_t>{0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}));

    const QByteArray file = fileBytes(Registry::hiveFile(Hive::CurrentUser));
    QVERIFY2(file.contains("\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"), file.constData());
    QVERIFY2(file.contains("\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"), file.constData());
}

void TestPlatformRegistry::concurrentWritersLoseNothing()
{
    // Two writers at once, as the updater and the wizard may be: each change survives the other's.
    const auto writer = [](const std::string& prefix) {
        Registry registry(Hive::CurrentUser);
        if (!registry.openKey("\\Software\\Shared", true))
            return;
        for (int i = 0; i < 40; ++i)
            registry.writeString(prefix + std::to_string(i), "v");
    };
    std::thread first(writer, "a");
    std::thread second(writer, "b");
    first.join();
    second.join();
    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey("\\Software\\Shared", false));
    for (int i = 0; i < 40; ++i) {
        QVERIFY2(registry.valueExists("a" + std::to_string(i)), qPrintable(QString::number(i)));
        QVERIFY2(registry.valueExists("b" + std::to_string(i)), qPrintable(QString::number(i)));
    }
}

void TestPlatformRegistry::hivesAreSeparateFiles()
{
    Registry machine(Hive::LocalMachine);
    QVERIFY(machine.openKey("\\SOFTWARE\\Borland\\Database Engine", true));
    machine.writeString("CONFIGFILE01", "/srv/engine.cfg");
    Registry user(Hive::CurrentUser);
    QVERIFY(!user.keyExists("\\SOFTWARE\\Borland"));
    QVERIFY(fileBytes(Registry::hiveFile(Hive::LocalMachine))
                .contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Borland]"));
    QCOMPARE(Registry::hiveFile(Hive::LocalMachine),
             m_dir->filePath(u"HKEY_LOCAL_MACHINE.reg"_s).toStdString());
}

void TestPlatformRegistry::damagedFileGivesClearError_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray header = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software]\r\n";

    QTest::newRow("no header") << "[HKEY_CURRENT_USER\\Software]\r\n\"A\"=\"x\"\r\n"_ba;
    QTest::newRow("binary garbage") << QByteArray("\x00\x01\x02garbage", 10);
    QTest::newRow("a text without its closing quote") << header + "\"A\"=\"x\r\n";
    QTest::newRow("a double word of nine digits") << header + "\"A\"=dword:000000001\r\n";
    QTest::newRow("a hex list with a bad byte") << header + "\"A\"=hex:01,zz\r\n";
    QTest::newRow("an unknown escape in a text") << header + "\"A\"=\"C:\\Temp\"\r\n";
    QTest::newRow("a value before any key") << "Windows Registry Editor Version 5.00\r\n\"A\"=\"x\"\r\n"_ba;
    QTest::newRow("a key of another hive") << header + "[HKEY_LOCAL_MACHINE\\Software]\r\n";
    QTest::newRow("a key line without its bracket") << header + "[HKEY_CURRENT_USER\\Software\r\n";
    QTest::newRow("a text that is not UTF-8") << header + "\"A\"=\"\xC7ok\"\r\n";
    QTest::newRow("a deletion line") << header + "\"A\"=-\r\n";
    QTest::newRow("an expandable text of odd length") << header + "\"A\"=hex(2):41,00,42\r\n";
}

void TestPlatformRegistry::damagedFileGivesClearError()
{
    QFETCH(QByteArray, content);
    const std::string path = Registry::hiveFile(Hive::CurrentUser);
    writeFileBytes(path, content);

    Registry registry(Hive::CurrentUser);
    const QString readError = errorOf([&] { registry.openKey("\\Software", false); });
    QVERIFY2(readError.contains(QString::fromStdString(path)) && readError.contains("damaged"_L1),
             qPrintable(u"got \""_s + readError + u"\""_s));
    QVERIFY2(!errorOf([&] { registry.writeString("A", "new"); }).isEmpty(), "a write went through");
    QCOMPARE(fileBytes(path), content); // never overwritten
}

void TestPlatformRegistry::defaultRootFollowsEnvironment()
{
    const QByteArray savedRoot = qgetenv("VELKA_REGISTRY_ROOT");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    Registry::setRoot({});

    qputenv("VELKA_REGISTRY_ROOT", m_dir->filePath(u"explicit"_s).toUtf8());
    QCOMPARE(Registry::root(), m_dir->filePath(u"explicit"_s).toStdString());
    qunsetenv("VELKA_REGISTRY_ROOT");
    qputenv("XDG_CONFIG_HOME", m_dir->path().toUtf8());
    QCOMPARE(Registry::root(), m_dir->filePath(u"velka/registry"_s).toStdString());

    Registry registry(Hive::CurrentUser);
    QVERIFY(registry.openKey("\\Software", true));
    QVERIFY(QFile::exists(m_dir->filePath(u"velka/registry/HKEY_CURRENT_USER.reg"_s)));

    if (savedRoot.isNull())
        qunsetenv("VELKA_REGISTRY_ROOT");
    else
        qputenv("VELKA_REGISTRY_ROOT", savedRoot);
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

QTEST_GUILESS_MAIN(TestPlatformRegistry)
#include "tst_platform_registry.moc"
