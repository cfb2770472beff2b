// The proxy read from the Internet settings, the downloader's command line and proxy file, and the release
// dates of the version list.
#include "Proxy.h"
#include "RegionalDate.h"
#include "app/DownloadCommand.h"

#include "platform/error.h"
#include "platform/registry.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// A registry value as a test writes it.
struct Value
{
    platform::ValueType type = platform::ValueType::String;
    QString text;
    uint32_t number = 0;
    QByteArray bytes;
};

Value text(const QString& t)
{
    return {platform::ValueType::String, t, 0, {}};
}
Value expandText(const QString& t)
{
    return {platform::ValueType::ExpandString, t, 0, {}};
}
Value number(uint32_t n)
{
    return {platform::ValueType::Integer, {}, n, {}};
}
Value binary(const QByteArray& b)
{
    return {platform::ValueType::Binary, {}, 0, b};
}

void write(platform::Registry& registry, const std::string& name, const std::optional<Value>& value)
{
    if (!value)
        return;
    switch (value->type) {
    case platform::ValueType::String:
        registry.writeString(name, value->text.toStdString());
        break;
    case platform::ValueType::ExpandString:
        registry.writeExpandString(name, value->text.toStdString());
        break;
    case platform::ValueType::Integer:
        registry.writeInteger(name, value->number);
        break;
    default:
        registry.writeBinary(name, std::vector<uint8_t>(value->bytes.begin(), value->bytes.end()));
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(std::optional<Value>)

class TestProxy : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_registryRoot;

private slots:
    void init()
    {
        m_registryRoot = std::make_unique<QTemporaryDir>();
        platform::Registry::setRoot(m_registryRoot->path().toStdString());
    }
    void cleanup() { m_registryRoot.reset(); }

    void getProxy_data()
    {
        QTest::addColumn<std::optional<Value>>("server");
        QTest::addColumn<std::optional<Value>>("enable");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("enabled");
        const std::optional<Value> none;
        const auto hp = text(u"proxy.local:3128"_s);
        QTest::newRow("host and port are taken apart")
            << std::optional(hp) << std::optional(number(1)) << true << u"proxy.local"_s << 3128 << true;
        QTest::newRow("a host without ':' gets port 80")
            << std::optional(text(u"proxy.local"_s)) << std::optional(number(1)) << true << u"proxy.local"_s
            << 80 << true;
        QTest::newRow("a host with ':' and nothing gets port 80")
            << std::optional(text(u"proxy.local:"_s)) << std::optional(number(1)) << true << u"proxy.local"_s
            << 80 << true;
        QTest::newRow("a port that is no integer is 80")
            << std::optional(text(u"proxy.local:80a"_s)) << none << true << u"proxy.local"_s << 80 << false;
        QTest::newRow("a per-protocol list keeps the protocol in the host and gets port 80")
            << std::optional(text(u"http=p1:8080;https=p2:8443"_s)) << std::optional(number(1)) << true
            << u"http=p1"_s << 80 << true;
        QTest::newRow("a port of six digits is read whole")
            << std::optional(text(u"h:123456"_s)) << none << true << u"h"_s << 123456 << false;
        QTest::newRow("double word 2 is off")
            << std::optional(hp) << std::optional(number(2)) << true << u"proxy.local"_s << 3128 << false;
        QTest::newRow("double word 0 is off")
            << std::optional(hp) << std::optional(number(0)) << true << u"proxy.local"_s << 3128 << false;
        QTest::newRow("text 1 is on")
            << std::optional(hp) << std::optional(text(u"1"_s)) << true << u"proxy.local"_s << 3128 << true;
        QTest::newRow("text True is on, whatever its case")
            << std::optional(hp) << std::optional(text(u"True"_s)) << true << u"proxy.local"_s << 3128
            << true;
        for (const QString& on : {u"yes"_s, u"t"_s, u"ENABLE"_s})
            QTest::addRow("text %s is on", qPrintable(on))
                << std::optional(hp) << std::optional(expandText(on)) << true << u"proxy.local"_s << 3128
                << true;
        for (const QString& off :
             {u""_s, u"0"_s, u"no"_s, u"false"_s, u"off"_s, u"on"_s, u"disable"_s, u"tr"_s})
            QTest::addRow("text '%s' is off", qPrintable(off))
                << std::optional(hp) << std::optional(text(off)) << true << u"proxy.local"_s << 3128 << false;
        QTest::newRow("one binary byte other than 0 is on")
            << std::optional(hp) << std::optional(binary(QByteArray(1, '\x02'))) << true << u"proxy.local"_s
            << 3128 << true;
        QTest::newRow("one binary byte 0 is off")
            << std::optional(hp) << std::optional(binary(QByteArray(1, '\0'))) << true << u"proxy.local"_s
            << 3128 << false;
        QTest::newRow("binary data of no bytes is on")
            << std::optional(hp) << std::optional(binary(QByteArray())) << true << u"proxy.local"_s << 3128
            << true;
        QTest::newRow("no ProxyServer but ProxyEnable 1 is no proxy")
            << none << std::optional(number(1)) << false << QString() << -1 << true;
        QTest::newRow("an empty ProxyServer is no proxy")
            << std::optional(text(QString())) << std::optional(number(1)) << false << QString() << -1 << true;
        QTest::newRow("nothing set") << none << none << false << QString() << -1 << false;
    }
    void getProxy()
    {
        QFETCH(std::optional<Value>, server);
        QFETCH(std::optional<Value>, enable);
        QFETCH(bool, found);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, enabled);
        {
            platform::Registry registry(platform::Hive::CurrentUser);
            registry.openKey(proxy::internetSettingsKey(), true);
            write(registry, "ProxyServer", server);
            write(registry, "ProxyEnable", enable);
        }
        QString readHost = u"untouched"_s;
        int readPort = -1;
        bool readEnabled = true;
        QCOMPARE(proxy::readInternetSettings(readHost, readPort, readEnabled), found);
        QCOMPARE(readHost, found ? host : u"untouched"_s);
        QCOMPARE(readPort, port);
        QCOMPARE(readEnabled, enabled);
    }

    void getProxyCreatesAMissingKeyAndChangesNothingElse()
    {
        QString host;
        int port = 0;
        bool enabled = true;
        QVERIFY(!proxy::readInternetSettings(host, port, enabled));
        QVERIFY(!enabled);
        platform::Registry registry(platform::Hive::CurrentUser);
        QVERIFY(registry.keyExists(proxy::internetSettingsKey()));
        QVERIFY(registry.openKey(proxy::internetSettingsKey(), false));
        QVERIFY(!registry.valueExists("ProxyServer"));
        QVERIFY(!registry.valueExists("ProxyEnable"));
    }

    void unreadableValuesRaise_data()
    {
        QTest::addColumn<std::optional<Value>>("server");
        QTest::addColumn<std::optional<Value>>("enable");
        QTest::newRow("ProxyServer as a double word") << std::optional(number(1)) << std::optional<Value>();
        QTest::newRow("ProxyServer as binary") << std::optional(binary("h:1")) << std::optional<Value>();
        QTest::newRow("ProxyEnable as binary of two bytes")
            << std::optional(text(u"h:1"_s)) << std::optional(binary(QByteArray(2, '\x01')));
    }
    void unreadableValuesRaise()
    {
        QFETCH(std::optional<Value>, server);
        QFETCH(std::optional<Value>, enable);
        {
            platform::Registry registry(platform::Hive::CurrentUser);
            registry.openKey(proxy::internetSettingsKey(), true);
            write(registry, "ProxyServer", server);
            write(registry, "ProxyEnable", enable);
        }
        QString host;
        int port = 0;
        bool enabled = false;
        QVERIFY_THROWS_EXCEPTION(platform::Error, proxy::readInternetSettings(host, port, enabled));
    }

    void proxyState_data()
    {
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<QString>("stateHost");
        QTest::addColumn<QString>("portText");
        QTest::addColumn<QString>("wgetSwitch");
        QTest::newRow("enabled proxy is used")
            << true << u"p"_s << 8080 << true << true << u"p"_s << u"8080"_s << u"-Y on"_s;
        QTest::newRow("configured but disabled keeps host and port")
            << true << u"p"_s << 8080 << false << false << u"p"_s << u"8080"_s << u"-Y off"_s;
        QTest::newRow("no proxy server: empty host and port 0")
            << false << u"ignored"_s << 1 << true << false << QString() << u"0"_s << u"-Y off"_s;
        QTest::newRow("a host of more than 30 characters is cut to 30")
            << true << QString(35, u'h') << 80 << true << true << QString(30, u'h') << u"80"_s << u"-Y on"_s;
        QTest::newRow("a port of six digits keeps its first five")
            << true << u"p"_s << 123456 << true << true << u"p"_s << u"12345"_s << u"-Y on"_s;
    }
    void proxyState()
    {
        QFETCH(bool, found);
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(bool, enabled);
        const proxy::State state = proxy::stateFrom(found, host, port, enabled);
        QTEST(state.inUse, "inUse");
        QTEST(state.host, "stateHost");
        QTEST(state.portText, "portText");
        QTEST(state.wgetSwitch, "wgetSwitch");
    }

    void wgetIniHoldsOneLineWithoutLineEnd()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"wget.ini"_s);
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("http_proxy = old.host:1\r\nsomething else\r\n");
        old.close();
        proxy::writeWgetIni(path, proxy::stateFrom(true, QString(35, u'h'), 123456, true));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "http_proxy = " + QByteArray(30, 'h') + ":12345");
    }

    void downloaderCommandLineIsExact_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("proxySwitch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("address unchanged, target quoted, proxy switch last")
            << u"http://h/K/V/B/MORDELAN.rar"_s << u"/p/TEMP/MORDELAN.tmp"_s << u"-Y off"_s
            << u"wget.exe http://h/K/V/B/MORDELAN.rar -O \"/p/TEMP/MORDELAN.tmp\" -t20 -T10 -N -Y off"_s;
        QTest::newRow("neither quoted nor encoded, blanks in the target kept")
            << u"http://h/a b?x=1&y=%20"_s << u"/my folder/T.tmp"_s << u"-Y on"_s
            << u"wget.exe http://h/a b?x=1&y=%20 -O \"/my folder/T.tmp\" -t20 -T10 -N -Y on"_s;
    }
    void downloaderCommandLineIsExact()
    {
        QFETCH(QString, url);
        QFETCH(QString, file);
        QFETCH(QString, proxySwitch);
        QTEST(downloaderCommandLine(url, file, proxySwitch), "expected");
    }

    void releaseDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("day.month.year") << u"01.02.2024"_s << u"dd.MM.yyyy"_s << QDate(2024, 2, 1);
        QTest::newRow("month/day/year") << u"2/1/2024"_s << u"M/d/yyyy"_s << QDate(2024, 2, 1);
        QTest::newRow("year-month-day") << u"2024-02-01"_s << u"yyyy-MM-dd"_s << QDate(2024, 2, 1);
        QTest::newRow("two-digit year within 50 years of today")
            << u"1.2.24"_s << u"d.M.yy"_s << QDate(2024, 2, 1);
        QTest::newRow("another separator fails") << u"01/02/2024"_s << u"dd.MM.yyyy"_s << QDate();
        QTest::newRow("an impossible date fails") << u"31.02.2024"_s << u"dd.MM.yyyy"_s << QDate();
        QTest::newRow("an empty value fails") << QString() << u"dd.MM.yyyy"_s << QDate();
        QTest::newRow("text fails") << u"bir.iki.2024"_s << u"dd.MM.yyyy"_s << QDate();
    }
    void releaseDates()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QDate, expected);
        const QDateTime parsed = shortDateWithFormat(text, format);
        QCOMPARE(parsed.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(parsed.date(), expected);
    }

    void releaseDatesFollowTheRegionalSettings_data()
    {
        // A null text: the variable is unset.
        QTest::addColumn<QString>("lcAll");
        QTest::addColumn<QString>("lcTime");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("expected");
        const QString none;
        const QDate release(2024, 2, 1);
        // No regional settings chosen: the Turkish ones hold, so the update server's day.month.year reads.
        QTest::newRow("nothing set: Turkish") << none << none << none << u"01.02.2024"_s << release;
        QTest::newRow("LANG=C: Turkish") << none << none << u"C"_s << u"1.02.2024"_s << release;
        QTest::newRow("LC_ALL=POSIX: Turkish")
            << u"POSIX"_s << none << u"en_US.UTF-8"_s << u"01.02.2024"_s << release;
        QTest::newRow("LANG=C.UTF-8: Turkish") << none << none << u"C.UTF-8"_s << u"01.02.2024"_s << release;
        QTest::newRow("LC_TIME=C under another LANG: Turkish")
            << none << u"C"_s << u"en_US.UTF-8"_s << u"01.02.2024"_s << release;
        QTest::newRow("Turkish chosen") << none << none << u"tr_TR.UTF-8"_s << u"1.02.2024"_s << release;
        // A chosen locale is honoured: its order and separator, as the regional settings say; a list in
        // another form than the chosen one gives the zero date.
        QTest::newRow("en_US chosen: month/day/year")
            << none << none << u"en_US.UTF-8"_s << u"2/1/24"_s << release;
        QTest::newRow("en_US chosen: a day.month.year list gives the zero date")
            << none << none << u"en_US.UTF-8"_s << u"01.02.2024"_s << QDate();
        QTest::newRow("LC_TIME chooses before LANG")
            << none << u"tr_TR.UTF-8"_s << u"en_US.UTF-8"_s << u"01.02.2024"_s << release;
        QTest::newRow("LC_ALL chooses before LC_TIME")
            << u"en_US.UTF-8"_s << u"tr_TR.UTF-8"_s << none << u"2/1/2024"_s << release;
        QTest::newRow("no date under the Turkish settings")
            << none << none << none << u"2/1/2024"_s << QDate();
    }
    void releaseDatesFollowTheRegionalSettings()
    {
        QFETCH(QString, lcAll);
        QFETCH(QString, lcTime);
        QFETCH(QString, lang);
        QFETCH(QString, text);
        QFETCH(QDate, expected);
        const std::pair<const char*, QString> settings[] = {
            {"LC_ALL", lcAll}, {"LC_TIME", lcTime}, {"LANG", lang}};
        QList<std::pair<const char*, std::optional<QByteArray>>> saved;
        for (const auto& [name, value] : settings) {
            saved.append(
                {name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt});
            value.isNull() ? qunsetenv(name) : qputenv(name, value.toLatin1());
        }
        const auto restore = qScopeGuard([&saved] {
            for (const auto& [name, value] : saved)
                value ? qputenv(name, *value) : qunsetenv(name);
        });
        QCOMPARE(regionalShortDate(text).date(), expected);
    }
};

QTEST_GUILESS_MAIN(TestProxy)
#include "tst_proxy.moc"
