// The HTTP client's network stack: Qt Network, with everything it pulls in (TLS, Kerberos, proxies),
// built as a module of its own that the updater loads at its first request.
#include "HttpTransport.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {

class QtHttpTransport final : public HttpTransport
{
public:
    QtHttpTransport() { m_manager.setCookieJar(new QNetworkCookieJar(&m_manager)); }

    HttpTransportResult send(const HttpTransportRequest& r) override
    {
        if (r.proxyHost.isEmpty())
            m_manager.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
        else
            m_manager.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, r.proxyHost, quint16(r.proxyPort)));
        QNetworkRequest request{QUrl(r.url)};
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setRawHeader("Accept", "text/html, */*");
        request.setRawHeader("User-Agent", "Mozilla/3.0 (compatible; Indy Library)");
        if (r.sendNoCache)
            request.setRawHeader("Cache-Control", "no-cache");

        std::unique_ptr<QNetworkReply> reply(r.headOnly ? m_manager.head(request) : m_manager.get(request));
        QEventLoop loop;
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        HttpTransportResult result;
        // Every sign of life from the server starts the wait anew, as the downloader's read time-out does.
        QTimer silence;
        silence.setSingleShot(true);
        silence.setInterval(r.readTimeout);
        QObject::connect(&silence, &QTimer::timeout, reply.get(), [&result, &reply] {
            result.outcome = HttpTransportResult::Outcome::TimedOut;
            reply->abort();
        });
        const auto alive = [&silence] { silence.start(); };
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &silence, alive);
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &silence, alive);
        QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &silence, alive);
        // A byte now and then keeps the read time-out from running out, so each period must also bring the
        // floor's worth of the answer (until the headers are complete, nothing counts).
        qint64 received = 0;
        qint64 receivedAtPeriodStart = 0;
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &silence,
                         [&received](qint64 bytes, qint64) { received = bytes; });
        QTimer floor;
        floor.setInterval(r.floorPeriod);
        const qint64 floorBytes = r.floorBytesPerSecond * r.floorPeriod.count() / 1000;
        QObject::connect(&floor, &QTimer::timeout, reply.get(), [&] {
            if (received - receivedAtPeriodStart < floorBytes) {
                result.outcome = HttpTransportResult::Outcome::TooSlow;
                reply->abort();
            }
            receivedAtPeriodStart = received;
        });
        if (!reply->isFinished()) {
            silence.start();
            floor.start();
            loop.exec(); // all events, so a cancel button still works during the request
        }
        if (result.outcome != HttpTransportResult::Outcome::Finished)
            return result;
        // An end of the program ends every running loop: what arrived until then is no answer.
        if (!reply->isFinished()) {
            reply->abort();
            result.outcome = HttpTransportResult::Outcome::Interrupted;
            return result;
        }
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.reasonPhrase = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        if (reply->hasRawHeader("Content-Length"))
            result.contentLength = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (reply->error() != QNetworkReply::NoError)
            result.errorString = reply->errorString();
        result.body = reply->readAll();
        return result;
    }

private:
    QNetworkAccessManager m_manager;
};

} // namespace

extern "C" Q_DECL_EXPORT HttpTransport* velka_create_http_transport(int interfaceVersion)
{
    if (interfaceVersion != httpTransportInterfaceVersion)
        return nullptr;
    return new QtHttpTransport; // owned by the caller
}
