#include "proxyrequest.h"

#include <QByteArrayList>
#include <QHostAddress>
#include <QUrl>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

ProxyRequest refused(ProxyRequest request, int status, QByteArray phrase, QString text)
{
    request.refusalStatus = status;
    request.refusalPhrase = std::move(phrase);
    request.refusalText = std::move(text);
    return request;
}

QByteArrayList headLines(const QByteArray& head)
{
    QByteArrayList lines = head.split('\n');
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Headers that concern one connection only (hop-by-hop): never passed on to the origin.
bool isHopByHop(const QByteArray& lowerName, const QByteArrayList& namedByConnection)
{
    static const QByteArrayList fixed = {"connection",          "keep-alive", "proxy-connection",
                                         "proxy-authorization", "te",         "trailer",
                                         "transfer-encoding",   "upgrade"};
    return fixed.contains(lowerName) || namedByConnection.contains(lowerName);
}

// The path and query of an absolute http:// target, as sent; "/" when it has none.
QByteArray originForm(const QByteArray& target)
{
    const qsizetype authorityStart = 7; // after "http://"
    qsizetype end = target.size();
    for (char c : {'/', '?', '#'}) {
        const qsizetype at = target.indexOf(c, authorityStart);
        if (at >= 0)
            end = std::min(end, at);
    }
    QByteArray rest = target.mid(end);
    const qsizetype fragment = rest.indexOf('#');
    if (fragment >= 0)
        rest.truncate(fragment);
    if (!rest.startsWith('/'))
        rest.prepend('/');
    return rest;
}

} // namespace

qsizetype proxyRequestHeadEnd(const QByteArray& received)
{
    const qsizetype crlf = received.indexOf("\r\n\r\n");
    const qsizetype lf = received.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf + 2 < lf))
        return crlf + 4;
    return lf >= 0 ? lf + 2 : -1;
}

bool isLoopbackHost(const QString& host)
{
    QHostAddress address;
    if (address.setAddress(host))
        return address.isLoopback();
    return host.compare(u"localhost"_s, Qt::CaseInsensitive) == 0;
}

ProxyRequest parseProxyRequest(const QByteArray& head)
{
    ProxyRequest request;
    const QByteArrayList lines = headLines(head);
    const QByteArrayList requestLine = lines.isEmpty() ? QByteArrayList() : lines.first().split(' ');
    if (requestLine.size() != 3 || requestLine[0].isEmpty() || requestLine[1].isEmpty())
        return refused(request, 400, "Bad Request", u"The request line is not METHOD TARGET VERSION."_s);
    const QByteArray& method = requestLine[0];
    const QByteArray& target = requestLine[1];
    const QByteArray& version = requestLine[2];
    request.method = QString::fromLatin1(method);
    request.url = QString::fromLatin1(target);

    if (!version.startsWith("HTTP/1."))
        return refused(request, 505, "HTTP Version Not Supported", u"Only HTTP/1.x is spoken here."_s);
    if (method == "CONNECT")
        return refused(request, 501, "Not Implemented", u"CONNECT (tunnelling) is not supported."_s);
    if (method != "GET" && method != "HEAD")
        return refused(request, 501, "Not Implemented", u"Only GET and HEAD are forwarded."_s);
    if (target.startsWith('/'))
        return refused(request, 400, "Bad Request",
                       u"Not a proxy request: the target is not an absolute URL."_s);
    if (!target.toLower().startsWith("http://"))
        return refused(request, 501, "Not Implemented", u"Only http:// URLs are forwarded."_s);

    const QUrl url(request.url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return refused(request, 400, "Bad Request", u"The URL is not valid: "_s + request.url);
    // Only loopback origins: anything else would make this an open relay.
    if (!isLoopbackHost(url.host()))
        return refused(request, 403, "Forbidden",
                       u"Only loopback origins are forwarded, not "_s + url.host());
    request.host = url.host();
    request.port = static_cast<quint16>(url.port(80));

    QByteArrayList namedByConnection;
    QByteArrayList endToEnd;
    bool hasHost = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        const qsizetype colon = line.indexOf(':');
        // A folded line (leading blank) would join a header that may have been dropped: refuse it outright.
        if (colon <= 0 || line.startsWith(' ') || line.startsWith('\t'))
            return refused(request, 400, "Bad Request", u"A header line is malformed."_s);
        const QByteArray name = line.left(colon).trimmed().toLower();
        if (name == "connection") {
            for (const QByteArray& token : line.mid(colon + 1).split(','))
                namedByConnection.append(token.trimmed().toLower());
        }
        hasHost = hasHost || name == "host";
        endToEnd.append(line);
    }

    QByteArray out = method + ' ' + originForm(target) + ' ' + version + "\r\n";
    if (!hasHost)
        out +=
            "Host: " + url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() + "\r\n";
    for (const QByteArray& line : std::as_const(endToEnd)) {
        if (!isHopByHop(line.left(line.indexOf(':')).trimmed().toLower(), namedByConnection))
            out += line + "\r\n";
    }
    out += "Connection: close\r\n\r\n";
    request.originHead = out;
    return request;
}
