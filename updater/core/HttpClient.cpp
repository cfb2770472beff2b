#include "HttpClient.h"

#include "HttpModule.h"
#include "Texts.h"

#include "app/DownloadCommand.h"

using namespace Qt::StringLiterals;

namespace {
std::chrono::milliseconds currentReadTimeout = downloaderReadTimeout;
qint64 floorBytesPerSecond = transferFloorBytesPerSecond;
std::chrono::milliseconds floorPeriod = transferFloorPeriod;
} // namespace

void HttpClient::setTransferFloor(qint64 bytesPerSecond, std::chrono::milliseconds period)
{
    floorBytesPerSecond = bytesPerSecond;
    floorPeriod = period;
}

void HttpClient::setReadTimeout(std::chrono::milliseconds timeout)
{
    currentReadTimeout = timeout;
}

std::chrono::milliseconds HttpClient::readTimeout()
{
    return currentReadTimeout;
}

HttpClient::HttpClient(QObject* parent) : QObject(parent) {}

HttpClient::~HttpClient() = default;

void HttpClient::setProxy(const QString& host, int port)
{
    m_proxyHost = host;
    m_proxyPort = port;
}

HttpResponse HttpClient::get(const QString& url)
{
    return send(url, false);
}

HttpResponse HttpClient::head(const QString& url)
{
    return send(url, true);
}

HttpResponse HttpClient::send(const QString& url, bool headOnly)
{
    // The network stack is loaded with the first request, not at start-up.
    if (!m_transport)
        m_transport = createHttpTransport();
    HttpTransportRequest request;
    request.url = url;
    request.headOnly = headOnly;
    request.sendNoCache = m_sendNoCache;
    request.proxyHost = m_proxyHost;
    request.proxyPort = m_proxyPort;
    request.readTimeout = currentReadTimeout;
    request.floorBytesPerSecond = floorBytesPerSecond;
    request.floorPeriod = floorPeriod;
    HttpTransportResult answer = m_transport->send(request);

    switch (answer.outcome) {
    case HttpTransportResult::Outcome::Finished:
        break;
    case HttpTransportResult::Outcome::TimedOut:
        throw HttpError(
            texts::httpNoAnswer().arg(QString::number(double(currentReadTimeout.count()) / 1000.0), url), 0);
    case HttpTransportResult::Outcome::TooSlow:
        throw HttpError(texts::httpTooSlow().arg(QString::number(double(floorPeriod.count()) / 1000.0),
                                                 QString::number(floorBytesPerSecond), url),
                        0);
    case HttpTransportResult::Outcome::Interrupted:
        // An end of the program ends every running loop: what arrived until then is no answer.
        throw HttpError(texts::httpInterrupted().arg(url), 0);
    }

    HttpResponse response;
    response.status = answer.status;
    response.contentLength = answer.contentLength;
    if (headOnly && response.status == 404)
        return response;
    if (response.status == 0)
        throw HttpError(texts::httpUnreachable().arg(url, answer.errorString), 0);
    if (response.status < 200 || response.status > 299)
        throw HttpError(texts::httpStatus().arg(response.status).arg(answer.reasonPhrase), response.status);
    if (!answer.errorString.isEmpty())
        throw HttpError(texts::httpUnreachable().arg(url, answer.errorString), response.status);
    response.body = std::move(answer.body);
    return response;
}
