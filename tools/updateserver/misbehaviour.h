// Per-file misbehaviour of the update server, and the demo's text form of it.
#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace updateserver {

// The default value is a well-behaved answer. Several fields may be set at once; an error status
// wins over a redirect, a redirect over everything else.
struct Misbehaviour
{
    int errorStatus = 0;                     // HEAD and GET answer this status with an empty body
    QString redirectTo;                      // HEAD and GET answer 302 to rootUrl() + this path
    bool omitHeadContentLength = false;      // HEAD answers 200 without "Content-Length"
    std::optional<qint64> headAnnouncedSize; // HEAD announces this size; GET still sends the real file
    std::optional<qint64> shortBodyBytes;    // GET announces the real size, sends this many bytes, closes
    qint64 slowChunkBytes = 0;               // GET sends the body in pieces of this size...
    int slowDelayMs = 0;                     // ...with this pause after each piece
    bool stallAfterHeaders = false;          // GET sends its headers, HEAD all but the blank line ending
                                             // them; then nothing more, the connection left open
    int trickleDelayMs = 0;                  // HEAD and GET send the whole answer, headers too, one byte
                                             // after each pause of this length

    bool isSlow() const { return slowChunkBytes > 0 && slowDelayMs > 0; }
};

// Parses the demo's configuration: one misbehaviour per line, "PATH WORD [ARGS]", several lines for
// one path add up; blank lines and lines starting with '#' are skipped. Words:
//   status N             answer status N
//   redirect PATH        answer 302 to PATH on this server
//   no-content-length    HEAD without "Content-Length"
//   announce N           HEAD announces N bytes
//   short N              GET sends only the first N bytes, then closes
//   slow BYTES MS        GET sends BYTES every MS milliseconds
//   stall                the headers, then nothing (the connection stays open)
//   trickle MS           the whole answer, headers too, one byte every MS milliseconds
// On an error returns nothing and sets *error to a text naming the line.
std::optional<QHash<QString, Misbehaviour>> parseMisbehaviours(const QString& text, QString* error);

} // namespace updateserver
