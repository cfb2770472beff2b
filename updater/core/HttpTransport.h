#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>

// What the HTTP client asks of the network stack. The stack lives in a module of its own, loaded when the
// first request is sent, so that a start-up that sends none never loads it. Plain values only cross.

struct HttpTransportRequest
{
    QString url;
    bool headOnly = false;
    bool sendNoCache = false;
    QString proxyHost; // empty: no proxy
    int proxyPort = 0;
    std::chrono::milliseconds readTimeout{0};
    qint64 floorBytesPerSecond = 0;
    std::chrono::milliseconds floorPeriod{0};
};

struct HttpTransportResult
{
    enum class Outcome
    {
        Finished,    // an answer, or a failure the network reported (status 0 and errorString)
        TimedOut,    // nothing for the read time-out
        TooSlow,     // below the transfer floor
        Interrupted, // the program's end ended the wait
    } outcome = Outcome::Finished;
    int status = 0;
    QString reasonPhrase;
    QString errorString; // the network's own text; empty when it reported no error
    qint64 contentLength = -1;
    QByteArray body;
};

class HttpTransport
{
public:
    virtual ~HttpTransport() = default;
    // Blocks with a local event loop (the windows keep painting) until the answer or a failure.
    virtual HttpTransportResult send(const HttpTransportRequest& request) = 0;
};

// The module's one entry point: a new transport (cookies are kept for its lifetime) when `interfaceVersion`
// is the one it was built for, else null.
inline constexpr int httpTransportInterfaceVersion = 1;
inline constexpr char httpTransportEntryPoint[] = "velka_create_http_transport";
using HttpTransportFactory = HttpTransport* (*)(int interfaceVersion);
