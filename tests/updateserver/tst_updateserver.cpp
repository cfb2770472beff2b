// The update server as its clients see it: the updater's HTTP client (no redirects followed), raw
// requests that try to leave the root, and the real downloader.
#include "updateserver/updateserver.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using updateserver::Misbehaviour;
using updateserver::UpdateServer;

namespace {

const QString edition = u"/Karvexa/Velka/Bayi/"_s;
const QString archivePath = edition + u"MORDELAN.rar"_s;
constexpr qint64 archiveSize = 20000;
const QByteArray versionList = "MORDELAN=1.2.5\r\nMORDELAN_TARIH=01.02.2024\r\n";

QByteArray randomBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(4711);
    for (char& c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

bool writeFile(const QString& fileName, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct Reply
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    bool hasLength = false;
    qint64 length = -1;
    QByteArray body;
    QString location;
};

// The updater's client: no redirect is followed, no proxy, every answer fetched anew.
Reply request(QNetworkAccessManager& nam, const QByteArray& method, const QString& url)
{
    QNetworkRequest req{QUrl(url)};
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    std::unique_ptr<QNetworkReply> reply(method == "HEAD" ? nam.head(req) : nam.get(req));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    Reply r;
    if (!reply->isFinished() && !finished.wait(10000)) {
        r.error = QNetworkReply::TimeoutError;
        return r;
    }
    r.error = reply->error();
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.hasLength = reply->hasRawHeader("Content-Length");
    r.length = r.hasLength ? reply->rawHeader("Content-Length").toLongLong() : -1;
    r.body = reply->readAll();
    r.location = QString::fromLatin1(reply->rawHeader("Location"));
    return r;
}

// Connects and sends one request that asks the server to close the connection after its answer.
bool askToClose(QTcpSocket& socket, quint16 port, const QByteArray& method, const QByteArray& target)
{
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return false;
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    return true;
}

// A request written byte for byte, so that ".." and escapes reach the server unchanged.
QByteArray rawRequest(quint16 port, const QByteArray& target)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 5000) {
        const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
        if (headerEnd >= 0) {
            const qsizetype lengthAt = answer.toLower().indexOf("content-length:");
            const qint64 length =
                lengthAt >= 0 ? answer.mid(lengthAt + 15, answer.indexOf('\r', lengthAt) - lengthAt - 15)
                                    .trimmed()
                                    .toLongLong()
                              : 0;
            if (answer.size() >= headerEnd + 4 + length)
                break;
        }
        if (!socket.waitForReadyRead(500) && socket.state() != QAbstractSocket::ConnectedState)
            break;
        answer += socket.readAll();
    }
    return answer;
}

} // namespace

class TestUpdateServer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void pathOutsideRootRefused_data();
    void pathOutsideRootRefused();
    void shortBodyDetected();
    void closesWhenAskedTo_data();
    void closesWhenAskedTo();
    void slowBodyCompletes();
    void stallSendsHeadersThenNothing_data();
    void stallSendsHeadersThenNothing();
    void trickleSendsTheWholeAnswerAByteAtATime_data();
    void trickleSendsTheWholeAnswerAByteAtATime();
    void countsAndLogsRequests();
    void wgetDownloadsArchive();
    void versionDetails_data();
    void versionDetails();
    void misbehaviourConfigErrors_data();
    void misbehaviourConfigErrors();
    void listenFailures();

private:
    QString url(const QString& path) const { return m_server->rootUrl() + path; }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    QByteArray m_archive;
    std::unique_ptr<UpdateServer> m_server;
    std::unique_ptr<QNetworkAccessManager> m_nam;
};

void TestUpdateServer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_root = m_dir->filePath(u"root"_s);
    m_archive = randomBytes(archiveSize);
    QVERIFY(writeFile(m_root + archivePath, m_archive));
    QVERIFY(writeFile(m_root + edition + u"OTHER.rar"_s, "other archive"));
    QVERIFY(writeFile(m_root + edition + u"Versiyonlar.txt"_s, versionList));
    QVERIFY(writeFile(m_dir->filePath(u"outside.txt"_s), "secret outside the root"));
    m_server = std::make_unique<UpdateServer>(m_root);
    QVERIFY2(m_server->listen(), qPrintable(m_server->errorString()));
    QVERIFY(m_server->port() != 0);
    QCOMPARE(m_server->rootUrl(), u"http://127.0.0.1:%1"_s.arg(m_server->port()));
    m_nam = std::make_unique<QNetworkAccessManager>();
}

void TestUpdateServer::cleanup()
{
    m_nam.reset();
    m_server.reset();
    m_dir.reset();
}

void TestUpdateServer::answers_data()
{
    QTest::addColumn<QString>("misbehaviour"); // config words for archivePath, empty for none
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("length"); // -1: no Content-Length header
    QTest::addColumn<bool>("bodyIsArchive");
    QTest::addColumn<QString>("location");

    const QString list = edition + u"Versiyonlar.txt"_s;
    QTest::newRow("GET of a file sends its bytes")
        << u""_s << "GET"_ba << archivePath << 200 << archiveSize << true << u""_s;
    QTest::newRow("HEAD of a file announces its size and sends no body")
        << u""_s << "HEAD"_ba << archivePath << 200 << archiveSize << false << u""_s;
    QTest::newRow("GET of the version list")
        << u""_s << "GET"_ba << list << 200 << qint64(versionList.size()) << false << u""_s;
    QTest::newRow("HEAD of a missing archive is 404")
        << u""_s << "HEAD"_ba << edition + u"YOK.rar"_s << 404 << qint64(0) << false << u""_s;
    QTest::newRow("GET of a missing file is 404")
        << u""_s << "GET"_ba << edition + u"YOK.rar"_s << 404 << qint64(0) << false << u""_s;
    QTest::newRow("a folder is no file")
        << u""_s << "GET"_ba << edition << 404 << qint64(0) << false << u""_s;
    QTest::newRow("no-content-length: HEAD answers without a size")
        << u"no-content-length"_s << "HEAD"_ba << archivePath << 200 << qint64(-1) << false << u""_s;
    QTest::newRow("no-content-length: GET still announces the size")
        << u"no-content-length"_s << "GET"_ba << archivePath << 200 << archiveSize << true << u""_s;
    QTest::newRow("announce 5000: HEAD announces 5000")
        << u"announce 5000"_s << "HEAD"_ba << archivePath << 200 << qint64(5000) << false << u""_s;
    QTest::newRow("announce 5000: GET sends the real file")
        << u"announce 5000"_s << "GET"_ba << archivePath << 200 << archiveSize << true << u""_s;
    QTest::newRow("redirect: GET is a 302 the client does not follow")
        << u"redirect /Karvexa/Velka/Bayi/OTHER.rar"_s << "GET"_ba << archivePath << 302 << qint64(0) << false
        << edition + u"OTHER.rar"_s;
    QTest::newRow("redirect: HEAD is a 302 too")
        << u"redirect /Karvexa/Velka/Bayi/OTHER.rar"_s << "HEAD"_ba << archivePath << 302 << qint64(0)
        << false << edition + u"OTHER.rar"_s;
    QTest::newRow("status 500: an error answer")
        << u"status 500"_s << "HEAD"_ba << archivePath << 500 << qint64(0) << false << u""_s;
}

void TestUpdateServer::answers()
{
    QFETCH(QString, misbehaviour);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(qint64, length);
    QFETCH(bool, bodyIsArchive);
    QFETCH(QString, location);

    if (!misbehaviour.isEmpty()) {
        QString error;
        const auto parsed = updateserver::parseMisbehaviours(archivePath + u' ' + misbehaviour, &error);
        QVERIFY2(parsed, qPrintable(error));
        m_server->setMisbehaviour(archivePath, parsed->value(archivePath));
    }
    const Reply r = request(*m_nam, method, url(path));
    QCOMPARE(r.status, status);
    QCOMPARE(r.hasLength, length >= 0);
    QCOMPARE(r.length, length);
    if (bodyIsArchive)
        QVERIFY2(r.body == m_archive, "the body is not the archive byte for byte");
    else if (method == "HEAD")
        QVERIFY(r.body.isEmpty());
    QCOMPARE(r.location, location.isEmpty() ? QString() : m_server->rootUrl() + location);
    if (status == 200 && method == "GET" && !bodyIsArchive)
        QCOMPARE(r.body, versionList);
}

void TestUpdateServer::pathOutsideRootRefused_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");

    QTest::newRow("a plain .. is refused") << "/../outside.txt"_ba << 403;
    QTest::newRow(".. below an edition folder is refused") << "/Karvexa/../../outside.txt"_ba << 403;
    QTest::newRow("an encoded .. is refused") << "/Karvexa/%2e%2e/%2E%2E/outside.txt"_ba << 403;
    QTest::newRow("a link to a file outside is refused") << "/Karvexa/Velka/Bayi/link.txt"_ba << 403;
    QTest::newRow("a link to a folder outside is refused") << "/Karvexa/out/outside.txt"_ba << 403;
    QTest::newRow("a link inside the root is served") << "/Karvexa/Velka/Bayi/inner.rar"_ba << 200;
}

void TestUpdateServer::pathOutsideRootRefused()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);

    const QString bayi = m_root + edition;
    QVERIFY(QFile::link(m_dir->filePath(u"outside.txt"_s), bayi + u"link.txt"_s));
    QVERIFY(QFile::link(m_dir->path(), m_root + u"/Karvexa/out"_s));
    QVERIFY(QFile::link(bayi + u"OTHER.rar"_s, bayi + u"inner.rar"_s));

    const QByteArray answer = rawRequest(m_server->port(), target);
    QVERIFY2(answer.startsWith("HTTP/1.1 " + QByteArray::number(status) + ' '), answer.constData());
    QVERIFY2(!answer.contains("secret"), "a file outside the root was sent");
}

void TestUpdateServer::closesWhenAskedTo_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("statusLine");

    QTest::newRow("an archive") << "GET"_ba << archivePath << "HTTP/1.1 200 "_ba;
    QTest::newRow("an archive's headers") << "HEAD"_ba << archivePath << "HTTP/1.1 200 "_ba;
    QTest::newRow("the details page")
        << "GET"_ba << edition + u"versiondetay_check.asp?modul=M&version=0"_s << "HTTP/1.1 200 "_ba;
    QTest::newRow("a missing file") << "GET"_ba << edition + u"NONE.rar"_s << "HTTP/1.1 404 "_ba;
}

// A proxy that forwards one request per connection knows the answer has ended only when the server closes.
void TestUpdateServer::closesWhenAskedTo()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QByteArray, statusLine);
    QVERIFY(writeFile(m_root + edition + UpdateServer::detailsFileName(), "M|1.0|x\r\n"_ba));

    QTcpSocket socket;
    QVERIFY(askToClose(socket, m_server->port(), method, target.toUtf8()));
    QByteArray answer;
    QElapsedTimer timer;
    timer.start();
    while (socket.state() == QAbstractSocket::ConnectedState && timer.elapsed() < 5000) {
        socket.waitForReadyRead(100);
        answer += socket.readAll();
    }
    answer += socket.readAll();
    QVERIFY2(socket.state() != QAbstractSocket::ConnectedState, "the server kept the connection open");
    QVERIFY2(answer.startsWith(statusLine), answer.left(80).constData());
    if (method == "GET" && target == archivePath)
        QVERIFY(answer.endsWith(m_archive));
}

void TestUpdateServer::shortBodyDetected()
{
    Misbehaviour misbehaviour;
    misbehaviour.shortBodyBytes = 1000;
    m_server->setMisbehaviour(archivePath, misbehaviour);

    const Reply r = request(*m_nam, "GET", url(archivePath));
    QCOMPARE(r.length, archiveSize);
    QCOMPARE(r.body, m_archive.left(1000));
    QVERIFY2(r.error != QNetworkReply::NoError, "a body cut short must not look complete");
}

void TestUpdateServer::slowBodyCompletes()
{
    const QByteArray big = randomBytes(5 * 64 * 1024);
    QVERIFY(writeFile(m_root + edition + u"BIG.rar"_s, big));
    Misbehaviour misbehaviour;
    misbehaviour.slowChunkBytes = 64 * 1024;
    misbehaviour.slowDelayMs = 60;
    m_server->setMisbehaviour(edition + u"BIG.rar"_s, misbehaviour);

    QElapsedTimer timer;
    timer.start();
    const Reply r = request(*m_nam, "GET", url(edition + u"BIG.rar"_s));
    QCOMPARE(r.error, QNetworkReply::NoError);
    QVERIFY2(r.body == big, "the slow body is not the file byte for byte");
    // Five pieces with a pause after each of the first four.
    QVERIFY2(timer.elapsed() >= 4 * 60 - 20, qPrintable(u"only %1 ms"_s.arg(timer.elapsed())));
}

void TestUpdateServer::stallSendsHeadersThenNothing_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("expectedHead"); // what arrives, and then nothing more
    QTest::newRow("GET: the headers with their blank line, no body")
        << "GET"_ba
        << "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"_ba;
    QTest::newRow("HEAD: the headers without the blank line that would end the answer")
        << "HEAD"_ba
        << "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\n"_ba;
}

void TestUpdateServer::stallSendsHeadersThenNothing()
{
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, expectedHead);
    QString error;
    const auto parsed = updateserver::parseMisbehaviours(archivePath + u" stall"_s, &error);
    QVERIFY2(parsed, qPrintable(error));
    m_server->setMisbehaviour(archivePath, parsed->value(archivePath));

    QTcpSocket socket;
    // Even a client that asks to close is left waiting.
    QVERIFY(askToClose(socket, m_server->port(), method, archivePath.toLatin1()));
    QByteArray answer;
    QTRY_VERIFY_WITH_TIMEOUT((answer += socket.readAll()).contains("Content-Length: 20000\r\n"), 5000);
    QVERIFY2(answer.startsWith(expectedHead), answer.constData());
    QVERIFY(!socket.waitForReadyRead(300));
    answer += socket.readAll();
    QCOMPARE(socket.state(), QAbstractSocket::ConnectedState);
    const qsizetype headerEnd = answer.indexOf("\r\n\r\n");
    if (method == "GET")
        QCOMPARE(headerEnd, answer.size() - 4);
    else
        QCOMPARE(headerEnd, -1);
}

void TestUpdateServer::trickleSendsTheWholeAnswerAByteAtATime_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("GET: headers and body one byte at a time") << "GET"_ba;
    QTest::newRow("HEAD: the headers one byte at a time") << "HEAD"_ba;
}

void TestUpdateServer::trickleSendsTheWholeAnswerAByteAtATime()
{
    QFETCH(QByteArray, method);
    QString error;
    const auto parsed = updateserver::parseMisbehaviours(archivePath + u" trickle 50"_s, &error);
    QVERIFY2(parsed, qPrintable(error));
    m_server->setMisbehaviour(archivePath, parsed->value(archivePath));

    QTcpSocket socket;
    QVERIFY(askToClose(socket, m_server->port(), method, archivePath.toLatin1()));
    // The bytes come one by one, so they arrive in many reads, not in one piece.
    QByteArray answer;
    int reads = 0;
    while (answer.size() < 10) {
        QVERIFY(socket.bytesAvailable() > 0 || socket.waitForReadyRead(5000));
        answer += socket.read(10 - answer.size());
        ++reads;
    }
    QVERIFY2(reads >= 5, qPrintable(QString::number(reads)));
    QCOMPARE(answer, "HTTP/1.1 2"_ba);
}

void TestUpdateServer::countsAndLogsRequests()
{
    Misbehaviour misbehaviour;
    misbehaviour.headAnnouncedSize = 5000;
    m_server->setMisbehaviour(archivePath, misbehaviour);
    QSignalSpy served(m_server.get(), &UpdateServer::requestServed);

    for (int i = 0; i < 10; ++i)
        QCOMPARE(request(*m_nam, "HEAD", url(archivePath)).length, qint64(5000));
    QCOMPARE(request(*m_nam, "GET", url(archivePath)).body.size(), archiveSize);
    QCOMPARE(request(*m_nam, "GET", url(edition + u"YOK.rar"_s)).status, 404);

    QCOMPARE(m_server->headCount(archivePath), 10);
    QCOMPARE(m_server->getCount(archivePath), 1);
    QCOMPARE(m_server->headCount(u"Karvexa/Velka/Bayi/MORDELAN.rar"_s), 10); // leading slash optional
    QCOMPARE(m_server->getCount(edition + u"YOK.rar"_s), 1);

    QTRY_COMPARE(served.size(), 12);
    QCOMPARE(served.at(0), (QVariantList{u"HEAD"_s, archivePath, 200}));
    QCOMPARE(served.at(10), (QVariantList{u"GET"_s, archivePath, 200}));
    QCOMPARE(served.at(11), (QVariantList{u"GET"_s, edition + u"YOK.rar"_s, 404}));

    m_server->resetCounts();
    QCOMPARE(m_server->headCount(archivePath), 0);
    m_server->clearMisbehaviour(archivePath);
    QCOMPARE(request(*m_nam, "HEAD", url(archivePath)).length, archiveSize);
}

void TestUpdateServer::wgetDownloadsArchive()
{
    const QString wget = QStandardPaths::findExecutable(u"wget"_s);
    QVERIFY2(!wget.isEmpty(), "wget is not installed");
    const QByteArray big = randomBytes(10 * 1024 * 1024);
    QVERIFY(writeFile(m_root + edition + u"BUYUK.rar"_s, big));
    const QString emptyRc = m_dir->filePath(u"wgetrc"_s);
    QVERIFY(writeFile(emptyRc, {}));
    const QString target = m_dir->filePath(u"TEMP/BUYUK.tmp"_s);
    QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"WGETRC"_s, emptyRc);
    env.insert(u"HOME"_s, m_dir->path());
    env.remove(u"http_proxy"_s);
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(wget, {url(edition + u"BUYUK.rar"_s), u"-O"_s, target, u"-t20"_s, u"-T10"_s, u"-N"_s,
                         u"-Y"_s, u"off"_s});
    QVERIFY2(process.waitForFinished(60000), "wget did not end");
    const QByteArray output = process.readAll();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());

    QFile downloaded(target);
    QVERIFY(downloaded.open(QIODevice::ReadOnly));
    QCOMPARE(downloaded.size(), big.size());
    QVERIFY2(QCryptographicHash::hash(downloaded.readAll(), QCryptographicHash::Sha256) ==
                 QCryptographicHash::hash(big, QCryptographicHash::Sha256),
             "the download differs from the archive");
    QCOMPARE(m_server->getCount(edition + u"BUYUK.rar"_s), 1);
}

void TestUpdateServer::versionDetails_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("answer");

    QTest::newRow("lines of the module newer than the site's version")
        << u"modul=MORDELAN&version=1.2.4"_s << "1.2.5|Fatura ekranı\r\n1.2.10|İki|ayrı\r\n"_ba;
    QTest::newRow("versions compare number by number")
        << u"modul=MORDELAN&version=1.2.9"_s << "1.2.10|İki|ayrı\r\n"_ba;
    QTest::newRow("an up-to-date site gets an empty answer") << u"modul=MORDELAN&version=1.2.10"_s << ""_ba;
    QTest::newRow("no version gives every line of the module")
        << u"modul=MORDELAN&version="_s << "1.2.3|Eski\r\n1.2.5|Fatura ekranı\r\n1.2.10|İki|ayrı\r\n"_ba;
    QTest::newRow("another module's lines are not given")
        << u"modul=STOKVEL&version=0"_s << "2.0.0|Stok\r\n"_ba;
    QTest::newRow("an unknown module gets an empty answer") << u"modul=YOK&version=0"_s << ""_ba;
}

void TestUpdateServer::versionDetails()
{
    QFETCH(QString, query);
    QFETCH(QByteArray, answer);

    QVERIFY(writeFile(m_root + edition + UpdateServer::detailsFileName(),
                      "MORDELAN|1.2.3|Eski\r\nSTOKVEL|2.0.0|Stok\r\nMORDELAN|1.2.5|Fatura ekranı\r\n"
                      "\r\nMORDELAN|1.2.10|İki|ayrı\n"_ba));
    const Reply r = request(*m_nam, "GET", url(edition + u"versiondetay_check.asp?"_s + query));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.body, answer);
    QCOMPARE(m_server->getCount(edition + u"versiondetay_check.asp"_s), 1);

    // An error set for one module's details fails that module only.
    Misbehaviour failing;
    failing.errorStatus = 503;
    m_server->setMisbehaviour(edition + u"versiondetay_check.asp?modul=STOKVEL"_s, failing);
    const int expected = query.startsWith(u"modul=STOKVEL&"_s) ? 503 : 200;
    QCOMPARE(request(*m_nam, "GET", url(edition + u"versiondetay_check.asp?"_s + query)).status, expected);

    // An edition folder without a details file has no details page.
    QCOMPARE(request(*m_nam, "GET", url(u"/Karvexa/Velka/versiondetay_check.asp?"_s + query)).status, 404);
}

void TestUpdateServer::misbehaviourConfigErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error"); // empty: the text is valid

    QTest::newRow("lines for one path add up, comments and blanks are skipped")
        << u"# demo\n\n/a.rar announce 5000\n  /a.rar\tslow 65536 100\n/b.rar short 10\n/b.rar stall\n"_s
        << u""_s;
    QTest::newRow("an unknown word names its line")
        << u"# x\n/a.rar fast\n"_s << u"line 2: unknown misbehaviour \"fast\""_s;
    QTest::newRow("a size must be a number") << u"/a.rar announce many"_s << u"line 1: \"many\" is no size"_s;
    QTest::newRow("slow needs two numbers")
        << u"/a.rar slow 100"_s << u"line 1: \"slow\" takes 2 argument(s)"_s;
    QTest::newRow("a path alone is no misbehaviour")
        << u"/a.rar"_s << u"line 1: a path and a misbehaviour expected"_s;
}

void TestUpdateServer::misbehaviourConfigErrors()
{
    QFETCH(QString, text);
    QFETCH(QString, error);

    QString actual;
    const auto parsed = updateserver::parseMisbehaviours(text, &actual);
    QCOMPARE(actual, error);
    QCOMPARE(parsed.has_value(), error.isEmpty());
    if (parsed) {
        const Misbehaviour a = parsed->value(u"/a.rar"_s);
        QCOMPARE(a.headAnnouncedSize, std::optional<qint64>(5000));
        QVERIFY(a.isSlow());
        QCOMPARE(a.slowChunkBytes, 65536);
        QCOMPARE(a.slowDelayMs, 100);
        QCOMPARE(parsed->value(u"/b.rar"_s).shortBodyBytes, std::optional<qint64>(10));
        QVERIFY(parsed->value(u"/b.rar"_s).stallAfterHeaders);
        QVERIFY(!a.stallAfterHeaders);
    }
}

void TestUpdateServer::listenFailures()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost));
    UpdateServer onTakenPort(m_root);
    QVERIFY(!onTakenPort.listen(taken.serverPort()));
    QVERIFY2(onTakenPort.errorString().contains(QString::number(taken.serverPort())),
             qPrintable(onTakenPort.errorString()));

    UpdateServer withoutRoot(m_dir->filePath(u"missing"_s));
    QVERIFY(!withoutRoot.listen());
    QVERIFY2(withoutRoot.errorString().contains(u"does not exist"_s), qPrintable(withoutRoot.errorString()));

    QVERIFY(!m_server->listen()); // once is enough
}

QTEST_GUILESS_MAIN(TestUpdateServer)
#include "tst_updateserver.moc"
