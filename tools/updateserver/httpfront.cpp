#include "httpfront.h"

#include "bodystreamer.h"
#include "rootpath.h"
#include "serverstate.h"
#include "updateserver/updateserver.h"
#include "versiondetails.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimeZone>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace updateserver {

namespace {

const QString detailsPage = u"versiondetay_check.asp"_s;

// The form HTTP dates take (RFC 7231), always in English and in GMT.
QByteArray httpDate(const QDateTime& time)
{
    return QLocale::c().toString(time.toUTC(), u"ddd, dd MMM yyyy hh:mm:ss 'GMT'"_s).toLatin1();
}

QByteArray contentTypeFor(const QString& filePath)
{
    return filePath.endsWith(u".txt"_s, Qt::CaseInsensitive) ? "text/plain" : "application/octet-stream";
}

} // namespace

HttpFront::HttpFront(std::shared_ptr<ServerState> state) : m_state(std::move(state)) {}

quint16 HttpFront::startListening(quint16 port, QString* error)
{
    const QFileInfo root(m_state->rootFolder());
    if (!root.isDir()) {
        *error = u"The root folder %1 does not exist."_s.arg(QDir::toNativeSeparators(m_state->rootFolder()));
        return 0;
    }
    m_canonicalRoot = root.canonicalFilePath();
    auto tcpServer = std::make_unique<QTcpServer>();
    if (!tcpServer->listen(QHostAddress::LocalHost, port)) {
        *error = u"Cannot listen on 127.0.0.1:%1: %2"_s.arg(port).arg(tcpServer->errorString());
        return 0;
    }
    const quint16 chosenPort = tcpServer->serverPort();
    tcpServer->setParent(this);
    bind(tcpServer.release()); // now owned by this through its Qt parent
    m_rootUrl = "http://127.0.0.1:" + QByteArray::number(chosenPort);
    return chosenPort;
}

bool HttpFront::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    const QString path = normalizedPath(request.url().path(QUrl::FullyDecoded));
    const auto method = request.method();
    const bool head = method == QHttpServerRequest::Method::Head;
    QString methodName = head ? u"HEAD"_s : u"GET"_s;
    // A client (or proxy) that asks to close waits for the close to know the answer has ended.
    m_closeAfterAnswer = request.value("Connection").toLower().contains("close");
    m_bodyStreaming = false;
    int status = 0;
    if (method != QHttpServerRequest::Method::Get && !head) {
        methodName = u"OTHER"_s;
        status = answerSmall(request, socket, 405, false);
    } else {
        head ? m_state->countHead(path) : m_state->countGet(path);
        status = answer(request, socket, path, head);
    }
    if (m_closeAfterAnswer && !m_bodyStreaming)
        socket->disconnectFromHost(); // sends what is queued first
    emit served(methodName, path, status);
    return true;
}

void HttpFront::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // handleRequest() answers every request; kept for the base class's contract.
    answerSmall(request, socket, 404, request.method() == QHttpServerRequest::Method::Head);
}

int HttpFront::answer(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path, bool head)
{
    const Misbehaviour misbehaviour = m_state->misbehaviour(path);
    if (misbehaviour.errorStatus != 0)
        return answerSmall(request, socket, misbehaviour.errorStatus, head);
    if (!misbehaviour.redirectTo.isEmpty()) {
        const QByteArray location =
            m_rootUrl + QUrl::toPercentEncoding(normalizedPath(misbehaviour.redirectTo), "/");
        return answerSmall(request, socket, 302, head, {}, location);
    }
    if (path.endsWith(QLatin1Char('/') + detailsPage))
        return answerDetails(request, socket, path, head);
    return answerFile(request, socket, path, head);
}

int HttpFront::answerDetails(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path,
                             bool head)
{
    const QString folder = path.left(path.size() - detailsPage.size());
    const RootPath details = resolveBelowRoot(m_canonicalRoot, folder + UpdateServer::detailsFileName());
    if (details.kind == RootPath::Kind::Outside)
        return answerSmall(request, socket, 403, head);
    QFile file(details.filePath);
    if (details.kind == RootPath::Kind::Missing || !file.open(QIODevice::ReadOnly))
        return answerSmall(request, socket, 404, head);
    const QUrlQuery query = request.query();
    const QString module = query.queryItemValue(u"modul"_s, QUrl::FullyDecoded);
    // An error status set for "PAGE?modul=NAME" fails only that module's details.
    const Misbehaviour forModule = m_state->misbehaviour(path + u"?modul="_s + module);
    if (forModule.errorStatus != 0)
        return answerSmall(request, socket, forModule.errorStatus, head);
    const QByteArray body =
        versionDetailsAnswer(file.readAll(), module, query.queryItemValue(u"version"_s, QUrl::FullyDecoded));
    return answerSmall(request, socket, 200, head, body);
}

int HttpFront::answerFile(const QHttpServerRequest& request, QTcpSocket* socket, const QString& path,
                          bool head)
{
    const RootPath target = resolveBelowRoot(m_canonicalRoot, path);
    if (target.kind == RootPath::Kind::Outside)
        return answerSmall(request, socket, 403, head);
    if (target.kind == RootPath::Kind::Missing)
        return answerSmall(request, socket, 404, head);
    auto file = std::make_unique<QFile>(target.filePath);
    if (!file->open(QIODevice::ReadOnly))
        return answerSmall(request, socket, 500, head);

    const Misbehaviour misbehaviour = m_state->misbehaviour(path);
    const qint64 size = file->size();
    QByteArray headers = "HTTP/1.1 200 OK\r\nContent-Type: " + contentTypeFor(target.filePath) +
                         "\r\nLast-Modified: " + httpDate(QFileInfo(target.filePath).lastModified()) + "\r\n";
    if (!head)
        headers += "Content-Length: " + QByteArray::number(size) + "\r\n";
    else if (!misbehaviour.omitHeadContentLength)
        headers +=
            "Content-Length: " + QByteArray::number(misbehaviour.headAnnouncedSize.value_or(size)) + "\r\n";
    if (misbehaviour.trickleDelayMs > 0) {
        // Every byte comes after a pause, so that each one alone keeps a read time-out from running out.
        BodyStreamer::Plan plan;
        plan.prefix = headers + "\r\n";
        plan.bytesToSend = head ? 0 : size;
        plan.pieceBytes = 1;
        plan.pauseMs = misbehaviour.trickleDelayMs;
        plan.closeWhenDone = m_closeAfterAnswer;
        m_bodyStreaming = true;
        BodyStreamer::start(socket, head ? nullptr : std::move(file), plan);
        return 200;
    }
    if (misbehaviour.stallAfterHeaders) {
        // A HEAD answer is complete with its blank line, so a stalling one holds that line back.
        socket->write(head ? headers : headers + "\r\n");
        m_bodyStreaming = true; // the connection stays open even when the client asked to close it
        return 200;
    }
    // Written on the socket directly: the responder cannot send headers without a body (HEAD), and
    // its device transfer announces the device's size and cannot cut or pace the body.
    socket->write(headers + "\r\n");
    if (head)
        return 200;

    BodyStreamer::Plan plan;
    plan.bytesToSend = size;
    plan.closeWhenDone = m_closeAfterAnswer;
    m_bodyStreaming = true;
    if (misbehaviour.shortBodyBytes) {
        plan.bytesToSend = std::min(size, *misbehaviour.shortBodyBytes);
        plan.closeWhenDone = true;
    }
    if (misbehaviour.isSlow()) {
        plan.pieceBytes = misbehaviour.slowChunkBytes;
        plan.pauseMs = misbehaviour.slowDelayMs;
    }
    BodyStreamer::start(socket, std::move(file), plan);
    return 200;
}

int HttpFront::answerSmall(const QHttpServerRequest& request, QTcpSocket* socket, int status, bool head,
                           const QByteArray& body, const QByteArray& location)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto code = static_cast<QHttpServerResponder::StatusCode>(status);
    if (head) {
        // Headers only; the announced length is the one a GET would get.
        responder.writeStatusLine(code);
        responder.writeHeader("Content-Length", QByteArray::number(body.size()));
        if (!location.isEmpty())
            responder.writeHeader("Location", location);
        socket->write("\r\n");
    } else if (!location.isEmpty()) {
        responder.write(body, {{"Content-Type", "text/plain"}, {"Location", location}}, code);
    } else {
        responder.write(body, {{"Content-Type", "text/plain"}}, code);
    }
    return status;
}

} // namespace updateserver
