#include "HttpClient.h"

#include "app/DownloadCommand.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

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

HttpClient::HttpClient(QObject* parent)
    : QObject(parent), m_manager(std::make_unique<QNetworkAccessManager>())
{
    m_manager->setCookieJar(new QNetworkCookieJar(m_manager.get()));
    m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

HttpClient::~HttpClient() = default;

void HttpClient::setProxy(const QString& host, int port)
{
    m_proxyHost = host;
    m_proxyPort = port;
    if (host.isEmpty())
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    else
        m_manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, host, quint16(port)));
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
    QNetworkRequest request{QUrl(url)};
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
    if (m_sendNoCache)
        request.setRawHeader("Cache-Control", "no-cache");

    std::unique_ptr<QNetworkReply> reply(headOnly ? m_manager->head(request) : m_manager->get(request));
    QEventLoop loop;
    connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Every sign of life from the server starts the wait anew, as the downloader's read time-out does.
    QTimer silence;
    silence.setSingleShot(true);
    silence.setInterval(currentReadTimeout);
    bool timedOut = false;
    connect(&silence, &QTimer::timeout, reply.get(), [&timedOut, &reply] {
        timedOut = true;
        reply->abort();
    });
    const auto alive = [&silence] { silence.start(); };
    connect(reply.get(), &QNetworkReply::metaDataChanged, &silence, alive);
    connect(reply.get(), &QNetworkReply::downloadProgress, &silence, alive);
    connect(reply.get(), &QNetworkReply::uploadProgress, &silence, alive);
    // A byte now and then keeps the read time-out from running out, so each period must also bring the
    // floor's worth of the answer (until the headers are complete, nothing counts).
    qint64 received = 0;
    qint64 receivedAtPeriodStart = 0;
    bool tooSlow = false;
    connect(reply.get(), &QNetworkReply::downloadProgress, &silence,
            [&received](qint64 bytes, qint64) { received = bytes; });
    QTimer floor;
    floor.setInterval(floorPeriod);
    const qint64 floorBytes = floorBytesPerSecond * floorPeriod.count() / 1000;
    connect(&floor, &QTimer::timeout, reply.get(), [&] {
        if (received - receivedAtPeriodStart < floorBytes) {
            tooSlow = true;
            reply->abort();
        }
        receivedAtPeriodStart = received;
    });
    if (!reply->isFinished()) {
        silence.start();
        floor.start();
        loop.exec(); // all events, so a cancel button still works during the request
    }
    if (timedOut)
        throw HttpError(u"Sunucu %1 saniye boyunca yanıt vermedi: %2"_s.arg(
                            QString::number(double(currentReadTimeout.count()) / 1000.0), url),
                        0);
    if (tooSlow)
        throw HttpError(u"Sunucu %1 saniye boyunca saniyede %2 bayttan az veri gönderdi: %3"_s.arg(
                            QString::number(double(floorPeriod.count()) / 1000.0),
                            QString::number(floorBytesPerSecond), url),
                        0);
    // An end of the program ends every running loop: what arrived until then is no answer.
    if (!reply->isFinished()) {
        reply->abort();
        throw HttpError(u"İstek yarıda kesildi: %1"_s.arg(url), 0);
    }

    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->hasRawHeader("Content-Length"))
        response.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
    if (headOnly && response.status == 404)
        return response;
    if (response.status == 0)
        throw HttpError(reply->errorString(), 0);
    if (response.status < 200 || response.status > 299)
        throw HttpError(u"HTTP/1.1 %1 %2"_s.arg(response.status)
                            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()),
                        response.status);
    if (reply->error() != QNetworkReply::NoError)
        throw HttpError(reply->errorString(), response.status);
    response.body = reply->readAll();
    return response;
}
