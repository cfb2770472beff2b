// The logging proxy that updater tests use to tell whether requests went through a configured proxy: checked
// with the two clients that matter (Qt's network manager and wget), with raw sockets where exact bytes count,
// and for the requests it must refuse so that it never relays beyond this machine.

#include "loggingproxy.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Bodies repeat a 251-byte cycle: a lost, doubled or shifted chunk of any power-of-two size shows.
constexpr qint64 patternCycle = 251;

// Maps a body offset to its expected byte, i % 251, so the values run 0..250 and then start again;
// offset 252, for example, gives 1.
char patternByte(qint64 i)
{
    return static_cast<char>(i % patternCycle);
}

// Returns count bytes of the pattern starting at body offset from, so patternBytes(a, n) +
// patternBytes(a + n, m) equals patternBytes(a, n + m); TinyOrigin relies on this to write the
// body in chunks.
QByteArray patternBytes(qint64 from, qint64 count)
{
    // Built once on first call, at 251 * 4096 bytes: because its length is a whole number of
    // cycles, block[k] equals patternByte(k) and any slice can start at from % 251.
    static const QByteArray block = [] {
        QByteArray b(patternCycle * 4096, Qt::Uninitialized);
        for (qsizetype i = 0; i < b.size(); ++i)
            b[i] = patternByte(i);
        return b;
    }();
    QByteArray bytes;
    bytes.reserve(count);
    // Copies from the precomputed block, which is about 1 MB. A larger request loops, with each
    // pass going to the block's end. Example: from = 300 and count = 10 give start = 49, take = 10
    // and a single pass.
    while (count > 0) {
        const qint64 start = from % patternCycle;
        const qint64 take = std::min(count, block.size() - start);
        bytes.append(block.constData() + start, take);
        from += take;
        count -= take;
    }
    return bytes;
}

// A minimal origin on 127.0.0.1: answers every request with 200, the configured headers and a generated body
// (omitted for HEAD), writes the body only as fast as its peer takes it, then closes. Keeps every request
// head it received.
class TinyOrigin : public QObject
{
public:
    // extraHeaders is pasted into the response head as it stands, so each line in it must end in
    // "\r\n".
    explicit TinyOrigin(qint64 bodySize, QByteArray extraHeaders = {})
        : m_bodySize(bodySize), m_extraHeaders(std::move(extraHeaders))
    {
        connect(&m_server, &QTcpServer::newConnection, this, &TinyOrigin::accept);
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    quint16 port() const { return m_server.serverPort(); }
    QString url(const QString& path) const { return u"http://127.0.0.1:%1%2"_s.arg(port()).arg(path); }

    // The same head is used for GET and HEAD, so a HEAD answer still announces the full
    // Content-Length with no body behind it.
    QByteArray responseHead() const
    {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(m_bodySize) + "\r\n" +
               m_extraHeaders + "\r\n";
    }
    // What a proxy that relays without changes must deliver for a GET: the head byte for byte,
    // then the whole pattern body.
    QByteArray fullResponse() const { return responseHead() + patternBytes(0, m_bodySize); }

    // Only the first head of each connection is recorded, and it keeps the blank line that ends
    // it.
    QList<QByteArray> heads() const { return m_heads; }
    // Counts the body bytes handed to sockets over all connections, not bytes the peer has read.
    // Because feed() caps the queue, this shows how far the peer has let the origin get.
    qint64 bodyBytesWritten() const { return m_bodyBytesWritten; }

private:
    void accept()
    {
        // Drains every pending connection. Each connection gets its own received buffer and sent
        // counter, shared by its lambdas through shared_ptr.
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            auto received = std::make_shared<QByteArray>();
            auto sent = std::make_shared<qint64>(-1); // -1 until the head has been answered
            // Writes body chunks only while less than 256 KiB waits in the socket and resumes on
            // bytesWritten, so the origin's progress follows the rate at which the peer drains it.
            auto feed = [this, socket, sent] {
                if (*sent < 0)
                    return;
                while (*sent < m_bodySize && socket->bytesToWrite() < 256 * 1024) {
                    const qint64 chunk = std::min<qint64>(64 * 1024, m_bodySize - *sent);
                    socket->write(patternBytes(*sent, chunk));
                    *sent += chunk;
                    m_bodyBytesWritten += chunk;
                }
                // Closes once all of the body is queued; disconnectFromHost lets the queued bytes
                // go out first.
                if (*sent == m_bodySize)
                    socket->disconnectFromHost();
            };
            // Collects input until the first blank line. Later data on the same connection is
            // ignored, since sent is then no longer -1.
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, received, sent, feed] {
                *received += socket->readAll();
                const qsizetype end = received->indexOf("\r\n\r\n");
                if (end < 0 || *sent >= 0)
                    return;
                const QByteArray head = received->left(end + 4);
                m_heads.append(head);
                socket->write(responseHead());
                *sent = head.startsWith("HEAD ") ? m_bodySize : 0;
                feed();
            });
            // Each drained write pulls in the next chunk, which paces the body.
            connect(socket, &QTcpSocket::bytesWritten, this, feed);
            // The socket deletes itself on close. The lambdas that capture it are connected to the
            // socket, so they go with it.
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer m_server;
    qint64 m_bodySize;
    QByteArray m_extraHeaders;
    QList<QByteArray> m_heads;
    qint64 m_bodyBytesWritten = 0;
};

// Sends raw bytes to the proxy and collects everything it answers until it closes the connection.
QByteArray exchange(quint16 proxyPort, const QByteArray& request, int timeoutMs = 5000)
{
    // Returns an empty answer if the connection fails. Otherwise it returns whatever arrived
    // before the proxy closed or the timeout ran out.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, proxyPort);
    if (!socket.waitForConnected(timeoutMs))
        return {};
    socket.write(request);
    QByteArray answer;
    // The spy is set up before the event loop runs again, so a close caused by the request cannot
    // be missed.
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [&] { answer += socket.readAll(); });
    // Skips the wait if the socket is no longer connected, which happens when the proxy has
    // already hung up.
    if (socket.state() == QAbstractSocket::ConnectedState)
        closed.wait(timeoutMs);
    // Picks up any bytes that arrived with or after the close and that no readyRead has taken yet.
    answer += socket.readAll();
    return answer;
}

// Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() removes. The name matches
// without regard to case, the first match wins, and a missing header and an empty value both give
// an empty array.
QByteArray headerValue(const QByteArray& head, const QByteArray& name)
{
    for (const QByteArray& line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// What a QNetworkAccessManager reply looked like once finished. status stays 0 when no HTTP status
// came back.
struct Fetched
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QString errorString;
    int status = 0;
    QByteArray body;
    QByteArray contentLength;
};

// Redirects are not followed, so a 3xx from the proxy would show up as it is. The reply is deleted
// when the function returns, after its fields have been copied out.
Fetched fetch(QNetworkAccessManager& manager, const QByteArray& verb, const QString& url)
{
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(verb == "HEAD" ? manager.head(request) : manager.get(request));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The 15 s wait outlasts the 10 s transfer timeout, so a stalled transfer ends as a timeout
    // error rather than as an unfinished reply.
    if (!reply->isFinished())
        finished.wait(15000);
    return {reply->error(), reply->errorString(),
            reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->rawHeader("Content-Length")};
}

// An HTTP proxy on loopback at the given port, set on a manager so that every plain http request
// goes to it.
QNetworkProxy proxyAt(quint16 port)
{
    return QNetworkProxy(QNetworkProxy::HttpProxy, u"127.0.0.1"_s, port);
}

// Sets process up to run wget as the updater does: WGETRC names a file in dir holding the proxy line with no
// line end; no proxy variables from this environment, and HOME in dir since wget keeps state files there.
bool prepareWget(QProcess& process, const QTemporaryDir& dir, quint16 proxyPort)
{
    // Returns false if the file cannot be written, leaving the process unchanged.
    const QString wgetrc = dir.filePath(u"wget.ini"_s);
    QFile f(wgetrc);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write("http_proxy = 127.0.0.1:" + QByteArray::number(proxyPort)) < 0)
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removes both spellings of these variables so that only the wgetrc and the -Y switch decide
    // whether wget uses the proxy.
    for (const QString& name : {u"http_proxy"_s, u"HTTP_PROXY"_s, u"no_proxy"_s, u"NO_PROXY"_s})
        env.remove(name);
    env.insert(u"WGETRC"_s, wgetrc);
    env.insert(u"HOME"_s, dir.path());
    process.setProcessEnvironment(env);
    // Merges stderr into stdout, so the output quoted in failure messages includes wget's
    // messages.
    process.setProcessChannelMode(QProcess::MergedChannels);
    return true;
}

} // namespace

// Each slot builds its own proxy, and origin where needed, on fresh ports, so no state carries
// from one test to the next.
class TestLoggingProxy : public QObject
{
    Q_OBJECT

private slots:
    void forwardsManagerRequests_data();
    void forwardsManagerRequests();
    void forwardsExactBytes();
    void streamsBodyAtTheClientsPace();
    void refusesWhatItMustNotForward_data();
    void refusesWhatItMustNotForward();
    void refusesNonLoopbackOriginForManager();
    void reportsUnreachableOrigin();
    void carriesWgetDownloadsOnlyWhenEnabled_data();
    void carriesWgetDownloadsOnlyWhenEnabled();
    void servesWhileTheCallerBlocks();
};

void TestLoggingProxy::forwardsManagerRequests_data()
{
    QTest::addColumn<QByteArray>("verb");
    // For GET the body must match all 1 MiB of the pattern; for HEAD it must be empty, while the
    // same Content-Length still arrives.
    QTest::newRow("GET relays a 1 MiB body byte for byte") << QByteArray("GET");
    QTest::newRow("HEAD relays the headers and no body") << QByteArray("HEAD");
}

void TestLoggingProxy::forwardsManagerRequests()
{
    QFETCH(QByteArray, verb);
    const qint64 size = 1024 * 1024;
    TinyOrigin origin(size);
    QVERIFY(origin.listen());
    LoggingProxy proxy;
    QVERIFY2(proxy.listen(), qPrintable(proxy.errorString()));
    // Counts the requested signals, which must keep step with the list that requests() returns.
    QSignalSpy requested(&proxy, &LoggingProxy::requested);
    QNetworkAccessManager manager;
    manager.setProxy(proxyAt(proxy.port()));

    // Several in a row on one manager: it must cope with the proxy closing the connection after each answer.
    const QString url = origin.url(u"/mod/a.rar"_s);
    for (int i = 0; i < 3; ++i) {
        const Fetched got = fetch(manager, verb, url);
        QVERIFY2(got.error == QNetworkReply::NoError, qPrintable(got.errorString));
        QCOMPARE(got.status, 200);
        // HEAD also expects the full size here, since TinyOrigin announces it for both verbs.
        QCOMPARE(got.contentLength, QByteArray::number(size));
        QVERIFY2(got.body == (verb == "GET" ? patternBytes(0, size) : QByteArray()),
                 qPrintable(u"%1 body bytes arrived, not as sent"_s.arg(got.body.size())));
    }

    const QString method = QString::fromLatin1(verb);
    // The proxy records the method and the absolute URL the client sent, once per request, with no
    // merging of repeats.
    QCOMPARE(proxy.requests(), QList<ProxiedRequest>(3, ProxiedRequest{method, url}));
    QCOMPARE(requested.size(), 3);
    QCOMPARE(requested.first(), (QVariantList{method, url}));
    QCOMPARE(origin.heads().size(), 3);
    const QByteArray head = origin.heads().first();
    // The origin gets the origin-form target, the path only and not the absolute URL the client
    // sent to the proxy.
    QVERIFY2(head.startsWith(verb + " /mod/a.rar HTTP/1.1\r\n"), head.constData());
    // The proxy asks the origin to close, and it does not pass on the client's Proxy-Connection
    // header.
    QCOMPARE(headerValue(head, "Connection"), QByteArray("close"));
    QVERIFY2(headerValue(head, "Proxy-Connection").isEmpty(), head.constData());

    // clear() empties the record; later requests would be recorded from an empty list.
    proxy.clear();
    QVERIFY(proxy.requests().isEmpty());
}

void TestLoggingProxy::forwardsExactBytes()
{
    // Odd spacing, a tab and a lowercase name test that the proxy passes the response head on byte
    // for byte rather than rebuilding it.
    TinyOrigin origin(
        100000, "X-Odd:   two  blanks\t\r\nset-cookie: a=b; Path=/\r\nContent-Type: application/x-rar\r\n");
    QVERIFY(origin.listen());
    LoggingProxy proxy;
    QVERIFY(proxy.listen());

    const QByteArray host = "127.0.0.1:" + QByteArray::number(origin.port());
    // The percent-escapes and query in the target must reach the origin unchanged. Connection
    // names X-Hop, so X-Hop must be dropped as well.
    const QByteArray answer = exchange(proxy.port(), "GET http://" + host +
                                                         "/a%20b?x=1&y=%2F HTTP/1.1\r\n"
                                                         "Host: " +
                                                         host +
                                                         "\r\n"
                                                         "Connection: keep-alive, X-Hop\r\n"
                                                         "Proxy-Connection: keep-alive\r\n"
                                                         "Proxy-Authorization: Basic dTpw\r\n"
                                                         "X-Hop: only for the proxy\r\n"
                                                         "X-Keep: yes\r\n"
                                                         "\r\n");
    // The whole answer is compared: the head as the origin wrote it, then all 100000 body bytes in
    // order.
    QVERIFY2(
        answer == origin.fullResponse(),
        qPrintable(u"%1 bytes arrived, expected %2"_s.arg(answer.size()).arg(origin.fullResponse().size())));
    // Hop-by-hop headers (and those Connection names) stay with the proxy; the rest goes on as sent.
    QCOMPARE(origin.heads(), QList<QByteArray>{"GET /a%20b?x=1&y=%2F HTTP/1.1\r\n"
                                               "Host: " +
                                               host +
                                               "\r\n"
                                               "X-Keep: yes\r\n"
                                               "Connection: close\r\n"
                                               "\r\n"});
}

void TestLoggingProxy::streamsBodyAtTheClientsPace()
{
    // 64 MiB is far more than the socket buffers and the proxy's window can hold, so a proxy that
    // read ahead would show up below.
    const qint64 size = 64 * 1024 * 1024;
    TinyOrigin origin(size);
    QVERIFY(origin.listen());
    LoggingProxy proxy;
    QVERIFY(proxy.listen());

    QTcpSocket client;
    client.setReadBufferSize(64 * 1024); // reads nothing more until the test takes it
    client.connectToHost(QHostAddress::LocalHost, proxy.port());
    QVERIFY(client.waitForConnected(5000));
    // The Host value is arbitrary; the absolute URL in the request line is what picks the origin.
    client.write("GET " + origin.url(u"/big"_s).toLatin1() + " HTTP/1.1\r\nHost: x\r\n\r\n");
    // Wait until the origin can write no more (or has written everything).
    for (qint64 before = -1; before != origin.bodyBytesWritten() && origin.bodyBytesWritten() < size;) {
        // Samples every 200 ms and stops when two samples in a row are equal or the whole body has
        // been written.
        before = origin.bodyBytesWritten();
        QTest::qWait(200);
    }
    // With the client stalled, only the socket buffers (a few MiB each way) and the proxy's small window can
    // hold data; a proxy that buffered the answer would have taken all of it from the origin by now.
    QVERIFY2(origin.bodyBytesWritten() < size - 16 * 1024 * 1024,
             qPrintable(u"the origin could write %1 of %2 bytes"_s.arg(origin.bodyBytesWritten()).arg(size)));

    QSignalSpy closed(&client, &QTcpSocket::disconnected);
    // The first headSize bytes received are the response head; the body pattern starts after them.
    const qsizetype headSize = origin.responseHead().size();
    qint64 received = 0;
    // Stays -1 unless a body byte differs from the pattern; if one does, it holds the stream
    // offset of the first such byte.
    qint64 mismatchAt = -1;
    // Checks each body byte against the pattern at received - headSize. The head bytes are counted
    // but not compared.
    auto take = [&] {
        const QByteArray chunk = client.readAll();
        for (qsizetype i = 0; i < chunk.size(); ++i, ++received) {
            if (received >= headSize && mismatchAt < 0 && chunk[i] != patternByte(received - headSize))
                mismatchAt = received;
        }
    };
    connect(&client, &QTcpSocket::readyRead, this, take);
    // The 64 KiB buffer is already full and its readyRead has gone by, so no new signal would come
    // until it is drained by hand.
    take();
    // 30 s allows the rest of the 64 MiB to pass at the pace set by this reader.
    QVERIFY(closed.wait(30000));
    take();
    QCOMPARE(received, headSize + size);
    QCOMPARE(mismatchAt, qint64(-1));
}

void TestLoggingProxy::refusesWhatItMustNotForward_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::addColumn<QString>("recordedMethod");

    // Host: x is arbitrary and the same in every row; only the request line differs.
    auto get = [](const QByteArray& url) { return "GET " + url + " HTTP/1.1\r\nHost: x\r\n\r\n"; };
    QTest::newRow("a non-loopback origin is refused with 403")
        << get("http://192.0.2.1/a.rar") << QByteArray("HTTP/1.1 403 Forbidden") << u"GET"_s;
    // Refused because of the name alone, which is why no lookup delays the answer.
    QTest::newRow("a host name other than localhost is refused, not resolved")
        << get("http://127.0.0.1.example.invalid/a") << QByteArray("HTTP/1.1 403 Forbidden") << u"GET"_s;
    QTest::newRow("user info before a foreign host does not pass as loopback")
        << get("http://127.0.0.1@192.0.2.1/a") << QByteArray("HTTP/1.1 403 Forbidden") << u"GET"_s;
    QTest::newRow("an IPv6 address outside loopback is refused")
        << get("http://[2001:db8::1]/a") << QByteArray("HTTP/1.1 403 Forbidden") << u"GET"_s;
    // CONNECT is still recorded, with its method, even though it is refused.
    QTest::newRow("CONNECT is not supported")
        << QByteArray("CONNECT 127.0.0.1:443 HTTP/1.1\r\nHost: 127.0.0.1:443\r\n\r\n")
        << QByteArray("HTTP/1.1 501 Not Implemented") << u"CONNECT"_s;
    QTest::newRow("methods other than GET and HEAD are not forwarded")
        << QByteArray("POST http://127.0.0.1:1/a HTTP/1.1\r\nContent-Length: 0\r\n\r\n")
        << QByteArray("HTTP/1.1 501 Not Implemented") << u"POST"_s;
    QTest::newRow("https URLs are not forwarded")
        << get("https://127.0.0.1:1/a") << QByteArray("HTTP/1.1 501 Not Implemented") << u"GET"_s;
    // A bare path names no origin, so the proxy has nowhere to send it.
    QTest::newRow("an origin-form target is not a proxy request")
        << get("/a.rar") << QByteArray("HTTP/1.1 400 Bad Request") << u"GET"_s;
    QTest::newRow("a folded header line is refused")
        << QByteArray("GET http://127.0.0.1:1/a HTTP/1.1\r\nX-A: b\r\n c\r\n\r\n")
        << QByteArray("HTTP/1.1 400 Bad Request") << u"GET"_s;
    // An empty recordedMethod means the request must leave no record at all.
    QTest::newRow("a request line without a version is refused")
        << QByteArray("GET http://127.0.0.1:1/a\r\n\r\n") << QByteArray("HTTP/1.1 400 Bad Request")
        << QString();
    // 70000 header bytes with no blank line ever arriving; the proxy answers 431 without waiting
    // for the head to end.
    QTest::newRow("an endless head is cut off")
        << QByteArray("GET http://127.0.0.1:1/a HTTP/1.1\r\nX: " + QByteArray(70000, 'a'))
        << QByteArray("HTTP/1.1 431 Request Header Fields Too Large") << QString();
}

void TestLoggingProxy::refusesWhatItMustNotForward()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    QFETCH(QString, recordedMethod);
    LoggingProxy proxy;
    QVERIFY(proxy.listen());

    // The refusal comes at once: nothing is looked up or connected first.
    QElapsedTimer timer;
    timer.start();
    // The 3000 ms exchange timeout is above the 2000 ms limit, so a slow answer fails on the time
    // check with its duration reported.
    const QByteArray answer = exchange(proxy.port(), request, 3000);
    QVERIFY2(answer.startsWith(statusLine + "\r\n"), answer.constData());
    QVERIFY2(timer.elapsed() < 2000, qPrintable(u"took %1 ms"_s.arg(timer.elapsed())));
    // If the answer has no blank line, indexOf gives -1 and bodyAt is 3, which makes the
    // Content-Length check below fail.
    const qsizetype bodyAt = answer.indexOf("\r\n\r\n") + 4;
    // The refusal's Content-Length must match the bytes that follow the head, so the proxy closed
    // after exactly the announced body.
    QCOMPARE(headerValue(answer.left(bodyAt), "Content-Length"), QByteArray::number(answer.size() - bodyAt));

    // Refused requests with a readable request line are still recorded, once; unparsable or
    // oversized heads are not.
    if (recordedMethod.isEmpty()) {
        QVERIFY(proxy.requests().isEmpty());
    } else {
        QCOMPARE(proxy.requests().size(), 1);
        QCOMPARE(proxy.requests().first().method, recordedMethod);
    }
}

void TestLoggingProxy::refusesNonLoopbackOriginForManager()
{
    LoggingProxy proxy;
    QVERIFY(proxy.listen());
    QNetworkAccessManager manager;
    manager.setProxy(proxyAt(proxy.port()));

    const Fetched got = fetch(manager, "GET", u"http://192.0.2.1/a.rar"_s);
    QCOMPARE(got.status, 403);
    // QNetworkAccessManager reports an HTTP 403 as ContentAccessDenied.
    QCOMPARE(got.error, QNetworkReply::ContentAccessDenied);
    QCOMPARE(proxy.requests(), (QList<ProxiedRequest>{{u"GET"_s, u"http://192.0.2.1/a.rar"_s}}));
}

void TestLoggingProxy::reportsUnreachableOrigin()
{
    // Binds a port picked by the system, then closes the server at the end of the block, so a
    // connection to deadPort is refused.
    quint16 deadPort = 0;
    {
        QTcpServer closedAgain;
        QVERIFY(closedAgain.listen(QHostAddress::LocalHost));
        deadPort = closedAgain.serverPort();
    }
    LoggingProxy proxy;
    QVERIFY(proxy.listen());
    const QByteArray answer = exchange(proxy.port(), "GET http://127.0.0.1:" + QByteArray::number(deadPort) +
                                                         "/a HTTP/1.1\r\nHost: x\r\n\r\n");
    // A failed connect to the origin comes back as 502 rather than as a dropped connection.
    QVERIFY2(answer.startsWith("HTTP/1.1 502 Bad Gateway\r\n"), answer.constData());
}

void TestLoggingProxy::carriesWgetDownloadsOnlyWhenEnabled_data()
{
    QTest::addColumn<QString>("proxySwitch");
    QTest::addColumn<bool>("throughProxy");
    // With -Y on, wget uses the http_proxy line from the wgetrc that prepareWget wrote.
    QTest::newRow("-Y on with http_proxy in the wgetrc goes through the proxy") << u"on"_s << true;
    QTest::newRow("-Y off goes straight to the origin") << u"off"_s << false;
}

void TestLoggingProxy::carriesWgetDownloadsOnlyWhenEnabled()
{
    QFETCH(QString, proxySwitch);
    QFETCH(bool, throughProxy);
    const QString wget = QStandardPaths::findExecutable(u"wget"_s);
    QVERIFY2(!wget.isEmpty(), "wget is not installed (scripts/install-deps.sh installs it)");

    const qint64 size = 300000;
    TinyOrigin origin(size);
    QVERIFY(origin.listen());
    LoggingProxy proxy;
    QVERIFY(proxy.listen());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The space in the file name checks that the argument reaches wget as a single path.
    const QString target = dir.filePath(u"got file.rar"_s);
    const QString url = origin.url(u"/mod/a.rar"_s);
    QProcess process;
    QVERIFY(prepareWget(process, dir, proxy.port()));
    QSignalSpy finished(&process, &QProcess::finished);
    // Arguments are passed as a list, not through a shell, so the space in target needs no
    // quoting.
    process.start(wget, {url, u"-O"_s, target, u"-t20"_s, u"-T10"_s, u"-N"_s, u"-Y"_s, proxySwitch});
    // Proxy and origin run on this thread's event loop, so wait by spinning it, not by blocking.
    QVERIFY2(finished.wait(30000), "wget did not finish");
    const QByteArray output = process.readAll();
    // The merged wget output is shown when wget ends in any way other than a normal exit with code
    // 0.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, output.constData());

    QFile got(target);
    QVERIFY(got.open(QIODevice::ReadOnly));
    QVERIFY2(got.readAll() == patternBytes(0, size), "the downloaded file differs from what the origin sent");
    // Exactly one request reaches the origin on either route.
    QCOMPARE(origin.heads().size(), 1);
    if (throughProxy)
        QCOMPARE(proxy.requests(), (QList<ProxiedRequest>{{u"GET"_s, url}}));
    else
        QVERIFY2(proxy.requests().isEmpty(), output.constData());
}

void TestLoggingProxy::servesWhileTheCallerBlocks()
{
    const QString wget = QStandardPaths::findExecutable(u"wget"_s);
    QVERIFY2(!wget.isEmpty(), "wget is not installed (scripts/install-deps.sh installs it)");
    // LoggingProxyThread is used here instead of LoggingProxy, since this thread blocks below and
    // cannot serve the proxy's sockets itself.
    LoggingProxyThread proxy;
    QVERIFY2(proxy.listen(), qPrintable(proxy.errorString()));
    // The spy watches the proxy object behind the thread wrapper, because that object is what
    // emits requested.
    QSignalSpy requested(proxy.proxy(), &LoggingProxy::requested);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess process;
    QVERIFY(prepareWget(process, dir, proxy.port()));
    // The refusal is the proxy's answer; wget gives up on a 403 without retrying.
    const QString url = u"http://192.0.2.1/a.rar"_s;
    // One try and a 5 s timeout keep the run short.
    process.start(wget, {url, u"-O"_s, dir.filePath(u"a.rar"_s), u"-t1"_s, u"-T5"_s, u"-Y"_s, u"on"_s});
    // Blocks this thread, as a caller waiting for wget does; the proxy answers from its own thread.
    QVERIFY2(process.waitForFinished(15000), "wget did not finish");
    const QByteArray output = process.readAll();
    // Exit code 8 is wget's status for an error response from the server; the output must also
    // contain the 403.
    QVERIFY2(process.exitCode() == 8 && output.contains("403"), output.constData());
    QCOMPARE(proxy.requests(), (QList<ProxiedRequest>{{u"GET"_s, url}}));
    // requested is emitted on the proxy's thread, so the count is polled with the event loop
    // running rather than read once.
    QTRY_COMPARE(requested.size(), 1);
    proxy.clear();
    QVERIFY(proxy.requests().isEmpty());
}

// The test runs with a QCoreApplication only, with no GUI.
QTEST_GUILESS_MAIN(TestLoggingProxy)
#include "tst_loggingproxy.moc"
