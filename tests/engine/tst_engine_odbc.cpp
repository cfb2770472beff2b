#include "enginecalls.h"
#include "odbcfixture.h"
#include "tdspeer.h"

#include "engine/backend.h"
#include "engine/config.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/odbc/connectionstring.h"
#include "engine/odbc/markers.h"
#include "engine/odbc/odbcbackend.h"
#include "engine/odbc/odbchandles.h"
#include "engine/query.h"
#include "engine/table.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;
using engine::Database;
using engine::EngineError;
using engine::Query;
using engine::Table;
using engine::odbc::DiagnosticRecord;

namespace {

// SQLite's driver knows no 'image'; longvarbinary is what a server's image column reports.
const QString createModuleTable =
    u"CREATE TABLE MODUL1 (VERSION varchar(10) primary key not null, TARIH datetime, DATA longvarbinary)"_s;

// A TCP listener on loopback that accepts every connection and never sends a byte.
class SilentListener
{
public:
    SilentListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_socket < 0 || ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(m_socket, 4) != 0 ||
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~SilentListener()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : m_accepted)
            ::close(fd);
        if (m_socket >= 0)
            ::close(m_socket);
    }

    int port() const { return m_port; }
    int acceptedCount() const { return m_acceptedCount; }

private:
    void run()
    {
        while (!m_stop) {
            pollfd waiting{m_socket, POLLIN, 0};
            if (::poll(&waiting, 1, 50) > 0) {
                const int fd = ::accept(m_socket, nullptr, nullptr);
                if (fd >= 0) {
                    m_accepted.push_back(fd);
                    ++m_acceptedCount;
                }
            }
        }
    }

    int m_socket = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_acceptedCount{0};
    std::vector<int> m_accepted;
    std::thread m_thread;
};

bool driverManagerMapped()
{
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/libodbc.so");
}

// An engine whose server PEER is the TDS peer on loopback, reached through FreeTDS.
QByteArray peerServer(const TdsPeer& peer, const QByteArray& extra = {})
{
    return QByteArray("[Server:PEER]\nBackend=odbc\nDriver=") + OdbcFixture::tdsDriver +
           "\nHost=127.0.0.1\nPort=" + QByteArray::number(peer.port()) + "\nLoginTimeout=5\n" + extra;
}

QStringList peerParams(const QString& database, const QString& user, const QString& password)
{
    return {u"SERVER NAME=PEER"_s,  u"DATABASE NAME="_s + database,
            u"USER NAME="_s + user, u"PASSWORD="_s + password,
            u"LANGDRIVER="_s,       u"DATE MODE=1"_s};
}

} // namespace

class tst_EngineOdbc : public QObject
{
    Q_OBJECT

private slots:
    // First: nothing before it may have made an ODBC connection.
    void driverManagerLoadedOnFirstConnection();

    void connectionValue_data();
    void connectionValue();
    void connectionValueRefused_data();
    void connectionValueRefused();
    void connectionStringForServer_data();
    void connectionStringForServer();
    void driverPrefixesRemoved_data();
    void driverPrefixesRemoved();
    void diagnosticTextFromRecords_data();
    void diagnosticTextFromRecords();
    void serverConfiguration_data();
    void serverConfiguration();
    void procedureCallText_data();
    void procedureCallText();
    void namedParametersBecomeMarkers_data();
    void namedParametersBecomeMarkers();

    void connectFailsWithDriverText();
    void silentServerEndsWithinLoginTimeout();
    void otherDriverGetsValueAsTyped_data();
    void otherDriverGetsValueAsTyped();
    void tableRoundTripThroughDriver();
    void tableWithoutPrimaryKey();
    void queryFieldsAndErrors();
    void namedParametersBoundInOrder();
    void failedReplacementRollsBack();
    void committedReplacementHoldsOneRow();
    void failingBlobSourceLeavesNoRow();

    // Through FreeTDS to the tests' TDS peer: what a SQL Server would receive.
    void loginReachesServerAsTyped_data();
    void loginReachesServerAsTyped();
    void loginValueRefusedBeforeConnecting_data();
    void loginValueRefusedBeforeConnecting();
    void loginFailureShowsServerText();
    void connectBoundedForEveryTdsVersion_data();
    void connectBoundedForEveryTdsVersion();
    void useHoldsForLaterBatches_data();
    void useHoldsForLaterBatches();
    void parametersReachServerTyped_data();
    void parametersReachServerTyped();
    void serverErrorWithoutDriverPrefixes();
};

void tst_EngineOdbc::connectionValue_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain value as it is") << u"Karvexa-pw-2"_s << u"Karvexa-pw-2"_s;
    QTest::newRow("Turkish letters need no braces") << u"Şifre-İığüöç"_s << u"Şifre-İığüöç"_s;
    QTest::newRow("semicolon cannot end the value") << u"a;DATABASE=master"_s << u"{a;DATABASE=master}"_s;
    QTest::newRow("equals sign and brackets need no braces") << u"x=y]["_s << u"x=y]["_s;
    QTest::newRow("closing brace without braces, never doubled") << u"a}}b"_s << u"a}}b"_s;
    QTest::newRow("opening brace inside needs none") << u"a{b"_s << u"a{b"_s;
    QTest::newRow("leading opening brace braced") << u"{pw"_s << u"{{pw}"_s;
    QTest::newRow("inner blank stays plain") << u"iki kelime"_s << u"iki kelime"_s;
    QTest::newRow("leading blank kept") << u" pw"_s << u"{ pw}"_s;
    QTest::newRow("trailing blank kept") << u"pw "_s << u"{pw }"_s;
    QTest::newRow("empty value braced") << QString() << u"{}"_s;
}

void tst_EngineOdbc::connectionValue()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    QCOMPARE(engine::odbc::connectionValue(u"password"_s, value), expected);
}

void tst_EngineOdbc::connectionValueRefused_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("closing brace with a semicolon") << u"x};DATABASE=master;{"_s;
    QTest::newRow("closing brace in a value that begins with one") << u"{p};UID=sa"_s;
    QTest::newRow("closing brace with a leading blank") << u" a}"_s;
    QTest::newRow("closing brace with a trailing blank") << u"a} "_s;
    QTest::newRow("NUL character") << (u"a"_s + QChar(u'\0') + u"b"_s);
}

void tst_EngineOdbc::connectionValueRefused()
{
    QFETCH(QString, value);
    try {
        engine::odbc::connectionValue(u"password"_s, value);
        QFAIL("accepted");
    } catch (const engine::EngineError& e) {
        QVERIFY2(e.message().startsWith(u"The password "_s), qPrintable(e.message()));
        QVERIFY(!e.message().contains(value));
    }
}

void tst_EngineOdbc::connectionStringForServer_data()
{
    QTest::addColumn<QString>("instance");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("tdsVersion");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");
    const QString head = u"DRIVER=FreeTDS;SERVER="_s;
    QTest::newRow("host and port")
        << QString() << 1433 << u"7.4"_s << u"KARVEXA"_s << u"p;w"_s
        << head +
               u"ANAHOST;PORT=1433;DATABASE=FIRMAVELKA;UID=KARVEXA;PWD={p;w};TDS_Version=7.4;ClientCharset=UTF-8;"_s;
    QTest::newRow("named instance instead of a port")
        << u"SQLEXPRESS"_s << 0 << QString() << u"KARVEXA"_s << u"pw"_s
        << head + u"ANAHOST\\SQLEXPRESS;DATABASE=FIRMAVELKA;UID=KARVEXA;PWD=pw;ClientCharset=UTF-8;"_s;
    QTest::newRow("empty password of a login is still sent")
        << QString() << 0 << QString() << u"sa"_s << QString()
        << head + u"ANAHOST;DATABASE=FIRMAVELKA;UID=sa;PWD={};ClientCharset=UTF-8;"_s;
    QTest::newRow("no login, no password") << QString() << 0 << QString() << QString() << u"ignored"_s
                                           << head + u"ANAHOST;DATABASE=FIRMAVELKA;ClientCharset=UTF-8;"_s;
}

void tst_EngineOdbc::connectionStringForServer()
{
    QFETCH(QString, instance);
    QFETCH(int, port);
    QFETCH(QString, tdsVersion);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, expected);
    engine::odbc::ConnectionTarget target;
    target.driver = u"FreeTDS"_s;
    target.host = u"ANAHOST"_s;
    target.instance = instance;
    target.port = port;
    target.tdsVersion = tdsVersion;
    target.database = u"FIRMAVELKA"_s;
    target.user = user;
    target.password = user.isEmpty() ? QString() : password;
    QCOMPARE(engine::odbc::connectionString(target), expected);
}

void tst_EngineOdbc::driverPrefixesRemoved_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    QTest::newRow("driver and server prefixes") << u"[FreeTDS][SQL Server]Login failed for user 'KARVEXA'."_s
                                                << u"Login failed for user 'KARVEXA'."_s;
    QTest::newRow("driver manager prefixes")
        << u"[unixODBC][Driver Manager]Can't open lib 'X' : file not found"_s
        << u"Can't open lib 'X' : file not found"_s;
    QTest::newRow("brackets inside the text stay")
        << u"[FreeTDS][SQL Server]Invalid object name '[dbo].[X]'."_s
        << u"Invalid object name '[dbo].[X]'."_s;
    QTest::newRow("no prefix") << u"no such table: NOPE (1)"_s << u"no such table: NOPE (1)"_s;
    QTest::newRow("unclosed bracket is text") << u"[broken text"_s << u"[broken text"_s;
}

void tst_EngineOdbc::driverPrefixesRemoved()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(engine::odbc::withoutDriverPrefixes(raw), expected);
}

void tst_EngineOdbc::diagnosticTextFromRecords_data()
{
    QTest::addColumn<QList<DiagnosticRecord>>("records");
    QTest::addColumn<QString>("expected");
    const DiagnosticRecord login{u"28000"_s, 18456, u"Login failed for user 'KARVEXA'."_s};
    const DiagnosticRecord unable{u"08001"_s, 0, u"Unable to connect to data source"_s};
    const DiagnosticRecord context{u"01000"_s, 5701, u"Changed database context to 'master'."_s};
    QTest::newRow("every error in order")
        << QList<DiagnosticRecord>{login, unable}
        << u"Login failed for user 'KARVEXA'.\nUnable to connect to data source"_s;
    QTest::newRow("repeated text once") << QList<DiagnosticRecord>{login, login} << login.message;
    QTest::newRow("information hidden behind errors")
        << QList<DiagnosticRecord>{context, login} << login.message;
    QTest::newRow("information when nothing else") << QList<DiagnosticRecord>{context} << context.message;
    QTest::newRow("no records") << QList<DiagnosticRecord>{} << QString();
}

void tst_EngineOdbc::diagnosticTextFromRecords()
{
    QFETCH(QList<DiagnosticRecord>, records);
    QFETCH(QString, expected);
    QCOMPARE(engine::odbc::diagnosticText(records), expected);
}

void tst_EngineOdbc::serverConfiguration_data()
{
    QTest::addColumn<QByteArray>("lines");
    QTest::addColumn<QString>(
        "expected"); // driver|host|port|instance|tds|login|query, or the corruption text
    QTest::newRow("defaults") << QByteArray("Backend=odbc\n") << u"FreeTDS||0|||15|0"_s;
    QTest::newRow("every key") << QByteArray("Backend=odbc\nDriver=ODBC Driver 18\nHost=10.0.0.5\nPort=1500\n"
                                             "TdsVersion=7.3\nLoginTimeout=30\nQueryTimeout=600\n")
                               << u"ODBC Driver 18|10.0.0.5|1500||7.3|30|600"_s;
    QTest::newRow("named instance") << QByteArray("Backend=odbc\nInstance=SQLEXPRESS\n")
                                    << u"FreeTDS||0|SQLEXPRESS||15|0"_s;
    QTest::newRow("port and instance exclude each other")
        << QByteArray("Port=1433\nInstance=SQLEXPRESS\n") << u"Port ile Instance birlikte verilemez"_s;
    QTest::newRow("port out of range") << QByteArray("Port=70000\n") << u"Port 1 ile 65535 arasında"_s;
    QTest::newRow("login timeout zero would wait forever")
        << QByteArray("LoginTimeout=0\n") << u"LoginTimeout 1 ile 3600 arasında"_s;
    QTest::newRow("query timeout not a number")
        << QByteArray("QueryTimeout=long\n") << u"QueryTimeout 0 ile 86400 arasında"_s;
    QTest::newRow("empty driver") << QByteArray("Driver=\n") << u"Driver boş olamaz"_s;
    // Versions for which FreeTDS ignores the login timeout, so a silent host would hang the connect.
    for (const char* version : {"auto", "5.0", "4.6", "8.0", "", "7"}) {
        QTest::addRow("TdsVersion '%s' without a login timer refused", version)
            << QByteArray("TdsVersion=") + version + "\n"
            << u"TdsVersion 7.4, 7.3, 7.2, 7.1, 7.0 ya da 4.2"_s;
    }
}

void tst_EngineOdbc::serverConfiguration()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, expected);
    QString actual;
    try {
        const engine::EngineConfig config =
            engine::EngineConfig::parse("[Server:ANAHOST]\n" + lines, u"engine.cfg"_s);
        const engine::ServerDefinition* s = config.server(u"anahost"_s);
        QVERIFY(s);
        actual = QStringList{s->odbcDriver,
                             s->host,
                             QString::number(s->port),
                             s->instance,
                             s->tdsVersion,
                             QString::number(s->loginTimeoutSeconds),
                             QString::number(s->queryTimeoutSeconds)}
                     .join(u'|');
        QCOMPARE(actual, expected);
    } catch (const EngineError& e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
}

void tst_EngineOdbc::procedureCallText_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("parameters");
    QTest::addColumn<QString>("expected");
    QTest::newRow("owner and name bracketed, parameters by name")
        << u"dbo.sp_addlogin"_s << QStringList{u"loginame"_s, u"passwd"_s}
        << u"EXEC [dbo].[sp_addlogin] @loginame = ?, @passwd = ?"_s;
    QTest::newRow("no parameters") << u"sp_who"_s << QStringList{} << u"EXEC [sp_who]"_s;
    QTest::newRow("closing bracket in a name doubled")
        << u"dbo.x]y"_s << QStringList{} << u"EXEC [dbo].[x]]y]"_s;
    QTest::newRow("parameter name that would change the statement")
        << u"dbo.sp_addlogin"_s << QStringList{u"a = 1; DROP TABLE X --"_s}
        << u"'a = 1; DROP TABLE X --' is not a valid parameter name for procedure 'dbo.sp_addlogin'."_s;
}

void tst_EngineOdbc::procedureCallText()
{
    QFETCH(QString, name);
    QFETCH(QStringList, parameters);
    QFETCH(QString, expected);
    QCOMPARE(errorOf([&] { throw EngineError(engine::odbc::procedureCall(name, parameters)); }), expected);
}

void tst_EngineOdbc::namedParametersBecomeMarkers_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("each parameter a marker, in order")
        << u"select * from T where a = :a and b=:Sürüm"_s << u"select * from T where a = ? and b=?"_s
        << QStringList{u"a"_s, u"Sürüm"_s};
    QTest::newRow("a parameter used twice is bound twice")
        << u"select :x + :x"_s << u"select ? + ?"_s << QStringList{u"x"_s, u"x"_s};
    QTest::newRow("inside strings it is text")
        << u"select ':x', N'a :y', :z"_s << u"select ':x', N'a :y', ?"_s << QStringList{u"z"_s};
    QTest::newRow("inside bracketed and quoted names it is text")
        << u"select [a:x], \"b:y\" from T where c = :c"_s << u"select [a:x], \"b:y\" from T where c = ?"_s
        << QStringList{u"c"_s};
    QTest::newRow("inside comments it is text")
        << u"-- :x\nselect :y /* :z */"_s << u"-- :x\nselect ? /* :z */"_s << QStringList{u"y"_s};
    QTest::newRow("no parameters, batch unchanged")
        << u"USE master\nIF NOT EXISTS (SELECT name FROM master..sysdatabases) SELECT 1"_s
        << u"USE master\nIF NOT EXISTS (SELECT name FROM master..sysdatabases) SELECT 1"_s << QStringList{};
}

void tst_EngineOdbc::namedParametersBecomeMarkers()
{
    QFETCH(QString, batch);
    QFETCH(QString, expected);
    QFETCH(QStringList, names);
    const engine::odbc::MarkedBatch marked = engine::odbc::positionalMarkers(batch);
    QCOMPARE(marked.sql, expected);
    QCOMPARE(marked.parameterNames, names);
}

void tst_EngineOdbc::connectFailsWithDriverText()
{
    OdbcFixture fixture("[Server:NODRIVER]\nBackend=odbc\nDriver=VelkaNoSuchDriver\n");
    QVERIFY(fixture.ready());
    QStringList params = fixture.params();
    params[0] = u"SERVER NAME=NODRIVER"_s;
    auto db = mssqlDatabase(u"dbYerelSQL"_s, params);
    QCOMPARE(errorOf([&] { db->open(); }), u"Can't open lib 'VelkaNoSuchDriver' : file not found"_s);
    QVERIFY(!db->isOpen());
}

void tst_EngineOdbc::silentServerEndsWithinLoginTimeout()
{
    SilentListener listener;
    QVERIFY(listener.port() > 0);
    OdbcFixture fixture(QByteArray("[Server:SILENT]\nBackend=odbc\nDriver=") + OdbcFixture::tdsDriver +
                        "\nHost=127.0.0.1\nPort=" + QByteArray::number(listener.port()) +
                        "\nTdsVersion=7.4\nLoginTimeout=2\n");
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s,
                            {u"SERVER NAME=SILENT"_s, u"DATABASE NAME=FIRMAVELKA"_s, u"USER NAME=KARVEXA"_s,
                             u"PASSWORD=pw"_s, u"LANGDRIVER="_s, u"DATE MODE=1"_s});
    QElapsedTimer timer;
    timer.start();
    const QString message = errorOf([&] { db->open(); });
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(message.contains(u"Timeout expired"_s) && !message.startsWith(u'['), qPrintable(message));
    QVERIFY(!db->isOpen());
    QVERIFY(listener.acceptedCount() >= 1); // the driver did reach the configured host and port
    // Well within the bound a hang would break; the exact time belongs to the driver.
    QVERIFY2(elapsed < 30000, qPrintable(u"connect took %1 ms"_s.arg(elapsed)));
    qInfo("silent server: \"%s\" after %lld ms", qPrintable(message), elapsed);
}

void tst_EngineOdbc::otherDriverGetsValueAsTyped_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("Turkish letters") << u"Şirket.db"_s;
    QTest::newRow("doubled closing braces") << u"a}}b.db"_s;
    QTest::newRow("equals sign, brackets and an opening brace") << u"a=b [c] {d.db"_s;
}

void tst_EngineOdbc::otherDriverGetsValueAsTyped()
{
    // SQLite's driver takes the database file's path from DATABASE: the file it creates shows what it read.
    // It knows no braces, so a value with ';' is beyond it; what needs none reaches it as typed.
    QFETCH(QString, fileName);
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    QStringList params = fixture.params();
    params[1] = u"DATABASE NAME="_s + fixture.path(fileName);
    auto db = mssqlDatabase(u"dbYerelSQL"_s, params);
    QCOMPARE(errorOf([&] { execSql(*db, createModuleTable); }), noEngineError);
    QVERIFY2(QFile::exists(fixture.path(fileName)),
             qPrintable(QDir(fixture.path(QString())).entryList().join(u'|')));
}

void tst_EngineOdbc::tableRoundTripThroughDriver()
{
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, fixture.params());
    execSql(*db, createModuleTable);
    const QByteArray archive = QByteArray(3 * 64 * 1024 + 17, 'x') + QByteArray("\0end", 4);
    const QString source = fixture.path(u"MODUL1.tmp"_s);
    {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(archive);
    }
    const QDateTime when(QDate(2024, 6, 1), QTime(12, 0, 5, 120));
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    QVERIFY(t.isEmpty());
    t.append();
    t.setField(u"VERSION"_s, u"3.0.1"_s);
    t.setField(u"TARIH"_s, when);
    t.loadBlobFromFile(u"DATA"_s, source);
    t.post();
    QCOMPARE(t.field(u"VERSION"_s).asString(), u"3.0.1"_s);
    QCOMPARE(t.field(u"TARIH"_s).asDateTime(), when);
    QVERIFY(!t.field(u"DATA"_s).isNull());
    const QString target = fixture.path(u"back.tmp"_s);
    t.saveBlobToFile(u"DATA"_s, target);
    QFile back(target);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QCOMPARE(back.readAll(), archive);

    // A second record without an archive: its BLOB reads as null and saves as an empty file.
    t.append();
    t.setField(u"VERSION"_s, u"3.0.2"_s);
    t.post();
    QCOMPARE(t.field(u"VERSION"_s).asString(), u"3.0.2"_s);
    QVERIFY(t.field(u"DATA"_s).isNull());
    t.saveBlobToFile(u"DATA"_s, fixture.path(u"empty.tmp"_s));
    QCOMPARE(QFileInfo(fixture.path(u"empty.tmp"_s)).size(), 0);

    // An empty archive is a value, not a missing one.
    t.append();
    t.setField(u"VERSION"_s, u"3.0.3"_s);
    t.loadBlobFromFile(u"DATA"_s, fixture.path(u"empty.tmp"_s));
    t.post();
    QCOMPARE(t.field(u"VERSION"_s).asString(), u"3.0.3"_s);
    QVERIFY(!t.field(u"DATA"_s).isNull());
    t.saveBlobToFile(u"DATA"_s, target);
    QCOMPARE(QFileInfo(target).size(), 0);
}

void tst_EngineOdbc::tableWithoutPrimaryKey()
{
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, fixture.params());
    // Rows are told apart by their other columns, a null one included.
    execSql(*db, u"CREATE TABLE ARSIV (NAME varchar(20), NO integer, DATA longvarbinary)"_s);
    const QStringList contents{u"first"_s, u"second"_s, u"third"_s};
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"ARSIV"_s);
    t.open();
    for (int i = 0; i < contents.size(); ++i) {
        const QString file = fixture.path(u"in%1.tmp"_s.arg(i));
        QFile in(file);
        QVERIFY(in.open(QIODevice::WriteOnly));
        in.write(contents.at(i).toUtf8());
        in.close();
        t.append();
        if (i != 1)
            t.setField(u"NAME"_s, u"arsiv"_s);
        t.setField(u"NO"_s, i);
        t.loadBlobFromFile(u"DATA"_s, file);
        t.post();
        QCOMPARE(t.field(u"NO"_s).asInteger(), i);
    }
    t.close();
    t.open();
    for (int i = 0; i < contents.size(); ++i, t.next()) {
        QVERIFY(!t.eof());
        const QString out = fixture.path(u"out%1.tmp"_s.arg(i));
        t.saveBlobToFile(u"DATA"_s, out);
        QFile back(out);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(back.readAll()), contents.at(int(t.field(u"NO"_s).asInteger())));
    }
}

void tst_EngineOdbc::queryFieldsAndErrors()
{
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, fixture.params());
    execSql(*db, createModuleTable);
    execSql(*db, u"insert into MODUL1 (VERSION, TARIH) values ('Sürüm-İ', '2024-06-01 12:00:00.000')"_s);
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"select VERSION, TARIH, 42 as N from MODUL1"_s});
    q.open();
    QVERIFY(!q.eof());
    QCOMPARE(q.field(u"version"_s).asString(), u"Sürüm-İ"_s);
    QCOMPARE(q.field(u"TARIH"_s).asDateTime(), QDateTime(QDate(2024, 6, 1), QTime(12, 0)));
    QCOMPARE(q.field(u"N"_s).asInteger(), 42);
    // The connection serves further statements while a result is open.
    QCOMPARE(rowCount(*db, u"MODUL1"_s), 1);
    q.next();
    QVERIFY(q.eof());

    QCOMPARE(errorOf([&] { execSql(*db, u"select * from NOPE"_s); }), u"no such table: NOPE (1)"_s);
    QCOMPARE(errorOf([&] { execSql(*db, u"insert into MODUL1 (VERSION) values ('Sürüm-İ')"_s); }),
             u"UNIQUE constraint failed: MODUL1.VERSION (19)"_s);
    Table missing;
    missing.setDatabase(db.get());
    missing.setTableName(u"NOPE"_s);
    QCOMPARE(errorOf([&] { missing.open(); }), u"no such table: NOPE (1)"_s);
}

void tst_EngineOdbc::namedParametersBoundInOrder()
{
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, fixture.params());
    execSql(*db, createModuleTable);
    Query insert;
    insert.setDatabase(db.get());
    insert.setSql({u"insert into MODUL1 (VERSION, TARIH) values (:Version, :tarih)"_s});
    insert.setParam(u"version"_s, u"İ;'x"_s);
    insert.setParam(u"TARIH"_s, QDateTime(QDate(2024, 6, 1), QTime(8, 30)));
    insert.execSql();

    Query q;
    q.setDatabase(db.get());
    q.setSql({u"select VERSION, TARIH, ':v' as LITERAL from MODUL1 where VERSION = :v and TARIH > :after"_s});
    q.setParam(u"v"_s, u"İ;'x"_s);
    q.setParam(u"after"_s, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    q.open();
    QVERIFY(!q.eof());
    QCOMPARE(q.field(u"VERSION"_s).asString(), u"İ;'x"_s);
    QCOMPARE(q.field(u"TARIH"_s).asDateTime(), QDateTime(QDate(2024, 6, 1), QTime(8, 30)));
    QCOMPARE(q.field(u"LITERAL"_s).asString(), u":v"_s);

    // Longer than one piece of the reading loop, with two-byte letters across the piece boundaries.
    QString longText;
    for (int i = 0; i < 50000; ++i)
        longText += i % 3 ? u"ş"_s : u"i"_s;
    Query echo;
    echo.setDatabase(db.get());
    echo.setSql({u"select :t as T"_s});
    echo.setParam(u"t"_s, longText);
    echo.open();
    QCOMPARE(echo.field(u"T"_s).asString(), longText);

    Query missing;
    missing.setDatabase(db.get());
    missing.setSql({u"select * from MODUL1 where VERSION = :Nope"_s});
    QCOMPARE(errorOf([&] { missing.open(); }), u"No value for parameter 'Nope'."_s);
}

void tst_EngineOdbc::failedReplacementRollsBack()
{
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, fixture.params());
    execSql(*db, createModuleTable);
    execSql(*db, u"insert into MODUL1 (VERSION) values ('1')"_s);
    db->startTransaction();
    execSql(*db, u"delete from MODUL1"_s);
    Table t;
    t.setDatabase(db.get());
    t.setTableName(u"MODUL1"_s);
    t.open();
    t.append();
    t.setField(u"VERSION"_s, u"2"_s);
    t.loadBlobFromFile(u"DATA"_s, fixture.path(u"engine.cfg"_s));
    t.post();
    // The second insert fails: the delete and the first insert go with it.
    t.append();
    t.setField(u"VERSION"_s, u"2"_s);
    QVERIFY(errorOf([&] { t.post(); }).contains(u"UNIQUE"_s));
    db->rollback();
    QVERIFY(!db->inTransaction());
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"select VERSION from MODUL1"_s});
    q.open();
    QCOMPARE(q.field(u"VERSION"_s).asString(), u"1"_s);
    q.next();
    QVERIFY(q.eof());
    // Back in autocommit: a statement after the rollback stays.
    execSql(*db, u"insert into MODUL1 (VERSION) values ('3')"_s);
    db->close();
    auto other = mssqlDatabase(u"other"_s, fixture.params());
    QCOMPARE(rowCount(*other, u"MODUL1"_s), 2);
}

void tst_EngineOdbc::committedReplacementHoldsOneRow()
{
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, fixture.params());
    execSql(*db, createModuleTable);
    execSql(*db, u"insert into MODUL1 (VERSION) values ('1')"_s);
    db->startTransaction();
    QCOMPARE(errorOf([&] { db->startTransaction(); }), u"A transaction is already active."_s);
    execSql(*db, u"delete from MODUL1"_s);
    execSql(*db, u"insert into MODUL1 (VERSION) values ('2')"_s);
    db->commit();
    QCOMPARE(errorOf([&] { db->commit(); }), u"No transaction is active."_s);
    auto other = mssqlDatabase(u"other"_s, fixture.params());
    QCOMPARE(rowCount(*other, u"MODUL1"_s), 1);

    // A transaction left open when the connection closes is rolled back, not committed.
    db->startTransaction();
    execSql(*db, u"delete from MODUL1"_s);
    db->close();
    QCOMPARE(rowCount(*other, u"MODUL1"_s), 1);
}

void tst_EngineOdbc::failingBlobSourceLeavesNoRow()
{
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, fixture.params());
    execSql(*db, createModuleTable);
    // The archive ends before the size it announced, in the middle of the streamed pieces.
    QBuffer source;
    source.setData(QByteArray(3 * 64 * 1024 + 5, 'a'));
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QList<engine::NewFieldValue> fields{{u"VERSION"_s, u"1"_s, nullptr, 0},
                                              {u"DATA"_s, {}, &source, 1024 * 1024}};
    QCOMPARE(errorOf([&] { db->backend().insertRecord(u"MODUL1"_s, fields); }),
             u"The BLOB source ended after 196613 of 1048576 bytes."_s);
    QCOMPARE(rowCount(*db, u"MODUL1"_s), 0);
    // The connection is usable after the cancelled statement.
    execSql(*db, u"insert into MODUL1 (VERSION) values ('2')"_s);
    QCOMPARE(rowCount(*db, u"MODUL1"_s), 1);
}

void tst_EngineOdbc::driverManagerLoadedOnFirstConnection()
{
    QVERIFY2(!driverManagerMapped(), "libodbc was loaded before any ODBC connection");
    OdbcFixture fixture;
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, fixture.params());
    db->open();
    QVERIFY(driverManagerMapped());
}

void tst_EngineOdbc::loginReachesServerAsTyped_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::newRow("plain") << u"KARVEXA"_s << u"pw"_s << u"FIRMAVELKA"_s;
    QTest::newRow("semicolon cannot add an attribute")
        << u"KARVEXA"_s << u"a;DATABASE=master"_s << u"FIRMAVELKA"_s;
    QTest::newRow("semicolon cannot add a driver")
        << u"KARVEXA"_s << u"a;DRIVER=/tmp/x.so"_s << u"FIRMAVELKA"_s;
    QTest::newRow("doubled closing braces stay doubled") << u"KARVEXA"_s << u"a}}b"_s << u"FIRMAVELKA"_s;
    QTest::newRow("closing brace at the end") << u"KARVEXA"_s << u"pw}"_s << u"FIRMAVELKA"_s;
    QTest::newRow("equals signs and brackets") << u"KAR=VEXA"_s << u"[p]=w"_s << u"FIRMA]VELKA"_s;
    QTest::newRow("leading opening brace") << u"KARVEXA"_s << u"{pw"_s << u"FIRMAVELKA"_s;
    // The engine trims the user and database lines (as the embedded backend reads them); a password never.
    QTest::newRow("blanks at either end of the password") << u"KARVEXA"_s << u"  p w  "_s << u"FIRMA VELKA"_s;
    QTest::newRow("Turkish letters") << u"KARVEXAŞ"_s << u"Şifre-İığüöç"_s << u"FİRMAŞ"_s;
    QTest::newRow("empty password") << u"sa"_s << QString() << u"FIRMAVELKA"_s;
}

void tst_EngineOdbc::loginReachesServerAsTyped()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    TdsPeer peer;
    OdbcFixture fixture(peerServer(peer));
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, peerParams(database, user, password));
    db->open();
    const QList<TdsPeer::Login> logins = peer.logins();
    QCOMPARE(logins.size(), 1);
    QCOMPARE(logins.front().user, user);
    QCOMPARE(logins.front().password, password);
    QCOMPARE(logins.front().database, database);
    QCOMPARE(logins.front().tdsVersion, 0x74000004u); // 7.4 unless the configuration says otherwise
}

void tst_EngineOdbc::loginValueRefusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("field");
    QTest::newRow("password adding an attribute past a brace")
        << u"KARVEXA"_s << u"x};DATABASE=master;{"_s << u"FIRMAVELKA"_s << u"password"_s;
    QTest::newRow("password replacing the user")
        << u"KARVEXA"_s << u"{p};UID=sa"_s << u"FIRMAVELKA"_s << u"password"_s;
    QTest::newRow("user with a brace and a semicolon")
        << u"KAR};VEXA"_s << u"pw"_s << u"FIRMAVELKA"_s << u"user name"_s;
    QTest::newRow("database with a brace and a semicolon")
        << u"KARVEXA"_s << u"pw"_s << u"FIRMA};VELKA"_s << u"database name"_s;
}

void tst_EngineOdbc::loginValueRefusedBeforeConnecting()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, database);
    QFETCH(QString, field);
    TdsPeer peer;
    OdbcFixture fixture(peerServer(peer));
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, peerParams(database, user, password));
    const QString message = errorOf([&] { db->open(); });
    QVERIFY2(message.startsWith(u"The "_s + field + u" cannot be passed to the ODBC driver"_s),
             qPrintable(message));
    QVERIFY(!message.contains(password) || password == u"pw"_s);
    QVERIFY(!db->isOpen());
    QVERIFY(peer.logins().isEmpty());
}

void tst_EngineOdbc::loginFailureShowsServerText()
{
    TdsPeer peer;
    peer.refusePassword(u"yanlış;şifre"_s);
    OdbcFixture fixture(peerServer(peer));
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, peerParams(u"FIRMAVELKA"_s, u"KARVEXAŞ"_s, u"yanlış;şifre"_s));
    const QString message = errorOf([&] { db->open(); });
    QVERIFY2(message.startsWith(u"Login failed for user 'KARVEXAŞ'."_s), qPrintable(message));
    QVERIFY(!message.contains(u"şifre"_s));
    QVERIFY(!db->isOpen());
}

void tst_EngineOdbc::connectBoundedForEveryTdsVersion_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("unset: 7.4") << QByteArray();
    for (const char* version : {"7.4", "7.3", "7.2", "7.1", "7.0", "4.2"})
        QTest::addRow("%s", version) << QByteArray("TdsVersion=") + version + "\n";
}

void tst_EngineOdbc::connectBoundedForEveryTdsVersion()
{
    QFETCH(QByteArray, line);
    TdsPeer peer(TdsPeer::Mode::Silent);
    OdbcFixture fixture(QByteArray("[Server:SILENT]\nBackend=odbc\nDriver=") + OdbcFixture::tdsDriver +
                        "\nHost=127.0.0.1\nPort=" + QByteArray::number(peer.port()) + "\nLoginTimeout=1\n" +
                        line);
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, {u"SERVER NAME=SILENT"_s, u"DATABASE NAME=FIRMAVELKA"_s,
                                              u"USER NAME=KARVEXA"_s, u"PASSWORD=pw"_s});
    QElapsedTimer timer;
    timer.start();
    const QString message = errorOf([&] { db->open(); });
    const qint64 elapsed = timer.elapsed();
    QVERIFY2(message.contains(u"Timeout expired"_s), qPrintable(message));
    // The login timeout plus a second.
    QVERIFY2(elapsed < 2000, qPrintable(u"connect took %1 ms"_s.arg(elapsed)));
}

void tst_EngineOdbc::useHoldsForLaterBatches_data()
{
    QTest::addColumn<QString>("batch");
    QTest::addColumn<QString>("database"); // the server's database when the batch has run
    QTest::addColumn<QString>("repeated"); // what the engine sends after the batch; empty for nothing
    QTest::newRow("plain batch") << u"use master select count(*) as N from syslogins"_s << u"master"_s
                                 << QString();
    QTest::newRow("batch with a parameter")
        << u"use master\nselect count(*) as N from syslogins where name = :name"_s << u"master"_s
        << u"USE [master]"_s;
    QTest::newRow("last USE of a parameterised batch, bracketed")
        << u"USE master; USE [FIRMA]] 2]; select :name as N"_s << u"FIRMA] 2"_s << u"USE [FIRMA]] 2]"_s;
    QTest::newRow("USE inside a string is no USE")
        << u"select 'use master' as N, :name as M"_s << u"FIRMAVELKA"_s << QString();
    QTest::newRow("a USE under an IF that does not hold is not repeated")
        << u"IF 1=0 USE FIRMA4 SELECT :name as N"_s << u"FIRMAVELKA"_s << u"USE [FIRMAVELKA]"_s;
}

void tst_EngineOdbc::useHoldsForLaterBatches()
{
    QFETCH(QString, batch);
    QFETCH(QString, database);
    QFETCH(QString, repeated);
    TdsPeer peer;
    peer.setResponder([database](const TdsPeer::Request& request) {
        TdsPeer::Response response;
        if (request.text.contains(u"N"_s))
            response.sets.append({{{u"N"_s, TdsPeer::ColumnType::Integer}}, {{qlonglong(3)}}});
        // The server answers DB_NAME() with the database the batch has left it in.
        if (request.text.contains(u"DB_NAME()"_s))
            response.sets.append({{{u"D"_s, TdsPeer::ColumnType::Text}}, {{database}}});
        return response;
    });
    OdbcFixture fixture(peerServer(peer));
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, peerParams(u"FIRMAVELKA"_s, u"KARVEXA"_s, u"pw"_s));
    Query q;
    q.setDatabase(db.get());
    q.setSql({batch});
    if (batch.contains(u":name"_s))
        q.setParam(u"name"_s, u"KARVEXA"_s);
    q.open();
    QCOMPARE(q.field(u"N"_s).asInteger(), 3);
    execSql(*db, u"select 1"_s);
    const QList<TdsPeer::Request> requests = peer.requests();
    QCOMPARE(requests.size(), repeated.isEmpty() ? 2 : 3);
    QCOMPARE(requests.front().database, u"FIRMAVELKA"_s);
    if (!repeated.isEmpty()) {
        QCOMPARE(requests.at(1).text, repeated);
        QVERIFY(!requests.at(1).rpc);
    }
    QCOMPARE(requests.back().text, u"select 1"_s);
    QCOMPARE(requests.back().database, database);
}

void tst_EngineOdbc::parametersReachServerTyped_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("received");
    QTest::newRow("integer") << QVariant(42) << QVariant(qlonglong(42));
    QTest::newRow("large integer") << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(1) << 40);
    QTest::newRow("boolean as a number") << QVariant(true) << QVariant(qlonglong(1));
    QTest::newRow("real") << QVariant(2.5) << QVariant(2.5);
    QTest::newRow("Turkish text as Unicode") << QVariant(u"Şifre-İığ;'x"_s) << QVariant(u"Şifre-İığ;'x"_s);
    QTest::newRow("empty text") << QVariant(QString()) << QVariant(QString());
    const QString longText = QString(5000, u'ş');
    QTest::newRow("text longer than a short string") << QVariant(longText) << QVariant(longText);
    QTest::newRow("bytes") << QVariant(QByteArray("\x00\x01\xff", 3))
                           << QVariant(QByteArray("\x00\x01\xff", 3));
    QTest::newRow("date and time to the millisecond")
        << QVariant(QDateTime(QDate(2024, 6, 1), QTime(8, 30, 15, 250)))
        << QVariant(QDateTime(QDate(2024, 6, 1), QTime(8, 30, 15, 250)));
    QTest::newRow("null") << QVariant() << QVariant();
}

void tst_EngineOdbc::parametersReachServerTyped()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, received);
    TdsPeer peer;
    OdbcFixture fixture(peerServer(peer));
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, peerParams(u"FIRMAVELKA"_s, u"KARVEXA"_s, u"pw"_s));
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"insert into T (V) values (:v)"_s});
    q.setParam(u"v"_s, value);
    q.execSql();
    const QList<TdsPeer::Request> requests = peer.requests();
    QCOMPARE(requests.size(), 1);
    const TdsPeer::Request& request = requests.front();
    QCOMPARE(request.procedure, u"sp_executesql"_s);
    QCOMPARE(request.text, u"insert into T (V) values (@P1)"_s);
    QCOMPARE(request.parameters.size(), 3); // the statement, its declarations, the value
    const QVariant actual = request.parameters.at(2).value;
    if (received.typeId() == QMetaType::QString && received.toString().isEmpty())
        QCOMPARE(actual.toString(), QString());
    else
        QCOMPARE(actual, received);
}

void tst_EngineOdbc::serverErrorWithoutDriverPrefixes()
{
    TdsPeer peer;
    peer.setResponder([](const TdsPeer::Request&) {
        TdsPeer::Response response;
        response.error = u"Invalid object name 'MODÜL1'."_s;
        response.errorNumber = 208;
        return response;
    });
    OdbcFixture fixture(peerServer(peer));
    QVERIFY(fixture.ready());
    auto db = mssqlDatabase(u"dbYerelSQL"_s, peerParams(u"FIRMAVELKA"_s, u"KARVEXA"_s, u"pw"_s));
    QCOMPARE(errorOf([&] { execSql(*db, u"select * from MODÜL1"_s); }), u"Invalid object name 'MODÜL1'."_s);
    Query q;
    q.setDatabase(db.get());
    q.setSql({u"select * from MODÜL1 where V = :v"_s});
    q.setParam(u"v"_s, 1);
    QCOMPARE(errorOf([&] { q.open(); }), u"Invalid object name 'MODÜL1'."_s);
}

QTEST_GUILESS_MAIN(tst_EngineOdbc)
#include "tst_engine_odbc.moc"
