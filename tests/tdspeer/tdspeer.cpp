/*
 * Plays the server side of the TDS protocol on a loopback port. The constructor binds an ephemeral
 * port and starts an accept thread. In Answer mode every connection gets a worker running serve,
 * which joins packets into messages and answers prelogin, LOGIN7, attention, SQL batch and RPC
 * messages. Each login and decoded request is recorded under m_mutex for the test to read, and the
 * test's Responder decides the results. Reply cuts the token stream into packets, Cursor reads
 * request bodies with bounds checks, and the destructor stops the threads before closing sockets.
 */
#include "tdspeer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Packet types of the protocol.
constexpr quint8 sqlBatchPacket = 0x01;
constexpr quint8 rpcPacket = 0x03;
constexpr quint8 replyPacket = 0x04;
constexpr quint8 attentionPacket = 0x06;
constexpr quint8 login7Packet = 0x10;
constexpr quint8 preloginPacket = 0x12;
// Upper bound of each reply packet with its 8-byte header, so a packet body holds at most 4088
// bytes.
constexpr qsizetype packetSize = 4096;
// Max-length binary parameters up to 1 MiB keep their bytes; larger ones keep only their size and
// SHA-1.
constexpr qint64 keptBinary = 1 << 20;

// Thrown when a send fails; serve catches it with every other std::exception and ends the
// connection.
struct Closed : std::runtime_error
{
    Closed() : std::runtime_error("connection closed") {}
};

// Loops because recv may return fewer bytes than asked; returns false on close (0) or error, and
// the partly filled buffer is then ignored.
bool readExactly(int socket, char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t got = ::recv(socket, data, size_t(size), 0);
        if (got <= 0)
            return false;
        data += got;
        size -= got;
    }
    return true;
}

void writeAll(int socket, const char* data, qsizetype size)
{
    while (size > 0) {
        // MSG_NOSIGNAL keeps a send to a closed connection from raising SIGPIPE in the test
        // process; the failure is thrown instead.
        const ssize_t sent = ::send(socket, data, size_t(size), MSG_NOSIGNAL);
        if (sent <= 0)
            throw Closed();
        data += sent;
        size -= sent;
    }
}

// Writes a reply as packets of at most packetSize bytes, flushing full packets as they fill, so that a large
// generated value never sits whole in memory.
class Reply
{
public:
    // The socket is borrowed, never closed here, and packet numbers start again at 1 for each
    // Reply.
    explicit Reply(int socket) : m_socket(socket) {}

    void u8(quint8 v) { put(reinterpret_cast<const char*>(&v), 1); }
    void u16(quint16 v) { le(v, 2); }
    void u32(quint32 v) { le(v, 4); }
    void u64(quint64 v) { le(v, 8); }
    void bytes(const QByteArray& b) { put(b.constData(), b.size()); }
    // Copies into the current body until it holds 4088 bytes, then sends that as a non-final
    // packet; 10000 bytes followed by finish() give bodies of 4088, 4088 and 1824 bytes, with only
    // the last marked final.
    void put(const char* data, qsizetype size)
    {
        while (size > 0) {
            const qsizetype room = packetSize - 8 - m_body.size();
            const qsizetype n = qMin(room, size);
            m_body.append(data, n);
            data += n;
            size -= n;
            if (m_body.size() == packetSize - 8)
                flush(false);
        }
    }
    // Must be called once per message: it always sends a final packet, even an empty one when the
    // body was just flushed.
    void finish() { flush(true); }

private:
    // Writes the low n bytes of v, least significant first.
    void le(quint64 v, int n)
    {
        char b[8];
        for (int i = 0; i < n; ++i)
            b[i] = char((v >> (8 * i)) & 0xFF);
        put(b, n);
    }
    // Header: reply type, status 1 on the last packet, big-endian total length, two zero bytes, a
    // packet number that counts from 1 and wraps at 256, and a zero byte.
    void flush(bool last)
    {
        QByteArray packet;
        const qsizetype length = m_body.size() + 8;
        packet.append(char(replyPacket));
        packet.append(char(last ? 0x01 : 0x00));
        packet.append(char((length >> 8) & 0xFF));
        packet.append(char(length & 0xFF));
        packet.append(char(0));
        packet.append(char(0));
        packet.append(char(++m_number));
        packet.append(char(0));
        packet.append(m_body);
        writeAll(m_socket, packet.constData(), packet.size());
        m_body.clear();
    }

    int m_socket;
    QByteArray m_body;
    quint8 m_number = 0;
};

// Raw UTF-16 code units in host byte order, two bytes per unit, with no terminator.
QByteArray utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Prefixes the count of UTF-16 units in one byte, so the text must stay below 256 units; usVarchar
// uses two bytes.
void bVarchar(Reply& r, const QString& text)
{
    r.u8(quint8(text.size()));
    r.bytes(utf16(text));
}

void usVarchar(Reply& r, const QString& text)
{
    r.u16(quint16(text.size()));
    r.bytes(utf16(text));
}

const QByteArray collation = QByteArray::fromHex("0904d00034"); // Latin1_General_CI_AS

class Cursor
{
public:
    // Holds a reference, so the array must outlive the Cursor.
    explicit Cursor(const QByteArray& data) : m_data(data) {}
    bool atEnd() const { return m_at >= m_data.size(); }
    qsizetype at() const { return m_at; }
    // seek does not check the position; the next read does.
    void seek(qsizetype at) { m_at = at; }
    quint64 le(int n)
    {
        need(n);
        quint64 v = 0;
        for (int i = 0; i < n; ++i)
            v |= quint64(quint8(m_data.at(m_at + i))) << (8 * i);
        m_at += n;
        return v;
    }
    quint8 u8() { return quint8(le(1)); }
    quint16 u16() { return quint16(le(2)); }
    quint32 u32() { return quint32(le(4)); }
    QByteArray take(qint64 n)
    {
        need(n);
        QByteArray b = m_data.mid(m_at, n);
        m_at += n;
        return b;
    }
    QString text(qint64 chars)
    {
        const QByteArray b = take(chars * 2);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), chars);
    }

private:
    // A read past the end, or a negative length, throws, and serve turns that into a closed
    // connection.
    void need(qint64 n) const
    {
        if (n < 0 || m_at + n > m_data.size())
            throw std::runtime_error("request cut short");
    }
    const QByteArray& m_data;
    qsizetype m_at = 0;
};

// At offset at sit a 2-byte offset and a 2-byte character count; the offset counts from the start
// of the body, and that many UTF-16 units are read there.
QString loginText(const QByteArray& packet, int at)
{
    Cursor c(packet);
    c.seek(at);
    const quint16 offset = c.u16();
    const quint16 chars = c.u16();
    c.seek(offset);
    return c.text(chars);
}

// LOGIN7 passwords are sent with each byte's nibbles swapped and XORed with 0xA5.
QString loginPassword(const QByteArray& packet)
{
    Cursor c(packet);
    // The password's offset and length pair sits at 44. Undoing the encoding means XOR first, then
    // a nibble swap: 0xB3 ^ 0xA5 = 0x16, swapped to 0x61.
    c.seek(44);
    const quint16 offset = c.u16();
    const quint16 chars = c.u16();
    c.seek(offset);
    QByteArray bytes = c.take(chars * 2);
    for (char& b : bytes) {
        const auto v = quint8(quint8(b) ^ 0xA5);
        b = char(quint8((v << 4) | (v >> 4)));
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), chars);
}

// Chooses the version returned in the login acknowledgement from the version the client sent; any
// version not listed gets the default value.
quint32 loginAckVersion(quint32 clientVersion)
{
    switch (clientVersion) {
    case 0x70000000:
        return 0x07000000;
    case 0x71000000:
    case 0x71000001:
        return 0x07010000;
    case 0x72090002:
        return 0x72090002;
    case 0x730A0003:
    case 0x730B0003:
        return 0x730B0003;
    default:
        return 0x74000004;
    }
}

// Per-connection state: version comes from LOGIN7 and decides field widths, and database follows
// the login and any later use statement in a batch.
struct Session
{
    int socket = -1;
    quint32 version = 0;
    QString database;
    bool modern() const { return version >= 0x72000000; } // 7.2 and later: 8-byte counts, ALL_HEADERS
};

// Closing token with a status, a zero 2-byte field and the count, which is 8 bytes wide in modern
// sessions and 4 otherwise. serve sends 0x0002 after errors and 0x0020 for attention, and sets
// 0x0010 whenever a count is meant.
void done(Reply& r, const Session& s, quint16 status, quint64 count)
{
    r.u8(0xFD);
    r.u16(status);
    r.u16(0);
    if (s.modern())
        r.u64(count);
    else
        r.u32(quint32(count));
}

void error(Reply& r, const Session& s, int number, quint8 cls, const QString& text)
{
    const QString server = u"VELKAPEER"_s;
    // length counts every byte written after it: the 4-byte number, two single bytes, the 2-byte
    // message length and the message, each 1-byte-prefixed name, and a line field of 4 or 2 bytes;
    // a one-character message in an older session gives 4+1+1+2+2+1+18+1+2 = 32.
    const qsizetype length =
        4 + 1 + 1 + 2 + text.size() * 2 + 1 + server.size() * 2 + 1 + (s.modern() ? 4 : 2);
    r.u8(0xAA);
    r.u16(quint16(length));
    r.u32(quint32(number));
    r.u8(1);
    r.u8(cls);
    usVarchar(r, text);
    bVarchar(r, server);
    bVarchar(r, QString());
    if (s.modern())
        r.u32(1);
    else
        r.u16(1);
}

// Environment change of type 1; the length counts the type byte plus both one-byte-prefixed UTF-16
// names.
void databaseChange(Reply& r, const QString& newName, const QString& oldName)
{
    r.u8(0xE3);
    r.u16(quint16(1 + 1 + newName.size() * 2 + 1 + oldName.size() * 2));
    r.u8(1);
    bVarchar(r, newName);
    bVarchar(r, oldName);
}

// Writes the column metadata, then one row token per row, then a done token with status 0x0011 and
// the row count.
void resultSet(Reply& r, const Session& s, const TdsPeer::ResultSet& set)
{
    r.u8(0x81);
    r.u16(quint16(set.columns.size()));
    for (const TdsPeer::Column& column : set.columns) {
        // The user type field widens from 2 to 4 bytes in modern sessions.
        if (s.modern())
            r.u32(0);
        else
            r.u16(0);
        r.u16(0x0001); // nullable
        switch (column.type) {
        case TdsPeer::ColumnType::Integer:
            r.u8(0x26);
            r.u8(8);
            break;
        case TdsPeer::ColumnType::Text:
            r.u8(0xE7);
            r.u16(8000);
            r.bytes(collation);
            break;
        case TdsPeer::ColumnType::Blob:
            r.u8(0xA5);
            r.u16(0xFFFF);
            break;
        }
        bVarchar(r, column.name);
    }
    // A row shorter than the column list yields invalid QVariants, which are sent as nulls.
    for (const QVariantList& row : set.rows) {
        r.u8(0xD1);
        for (int i = 0; i < set.columns.size(); ++i) {
            const QVariant value = row.value(i);
            switch (set.columns.at(i).type) {
            case TdsPeer::ColumnType::Integer:
                if (value.isNull()) {
                    // Integer columns are declared with an 8-byte maximum; length 0 marks null.
                    r.u8(0);
                } else {
                    r.u8(8);
                    r.u64(quint64(value.toLongLong()));
                }
                break;
            case TdsPeer::ColumnType::Text:
                if (value.isNull()) {
                    // A 0xFFFF length marks null text; otherwise the length is in bytes, not
                    // characters.
                    r.u16(0xFFFF);
                } else {
                    const QByteArray b = utf16(value.toString());
                    r.u16(quint16(b.size()));
                    r.bytes(b);
                }
                break;
            case TdsPeer::ColumnType::Blob: {
                if (value.isNull()) {
                    r.u64(~quint64(0));
                    break;
                }
                // A Blob cell holds only the size. The bytes come from TdsPeer::blobByte in chunks
                // of up to 8192, each with a 4-byte length, ending in a zero chunk: 20000 bytes go
                // as 8192, 8192 and 3616. An all-ones total marks null.
                const qint64 size = value.toLongLong();
                r.u64(quint64(size));
                char chunk[8192];
                for (qint64 at = 0; at < size;) {
                    const qint64 n = qMin<qint64>(sizeof chunk, size - at);
                    for (qint64 k = 0; k < n; ++k)
                        chunk[k] = TdsPeer::blobByte(at + k);
                    r.u32(quint32(n));
                    r.put(chunk, n);
                    at += n;
                }
                r.u32(0);
                break;
            }
            }
        }
    }
    done(r, s, 0x0010 | 0x0001, quint64(set.rows.size()));
}

// Reads a value of the given type info from c into parameter p.
void readValue(Cursor& c, TdsPeer::Parameter& p)
{
    // Fixed-length types carry no length, so the first switch reads the value directly; the null
    // type leaves p.value invalid.
    const quint8 type = p.type = c.u8();
    auto setBinary = [&p](const QByteArray& b) {
        p.size = b.size();
        p.sha1 = QCryptographicHash::hash(b, QCryptographicHash::Sha1);
        p.value = b;
    };
    auto setText = [&p](const QByteArray& b, bool wide) {
        p.size = b.size();
        p.value = wide ? QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2)
                       : QString::fromLatin1(b);
    };
    switch (type) {
    case 0x1F: // null type
        return;
    case 0x30:
        p.value = qlonglong(c.u8());
        return;
    case 0x32:
        p.value = bool(c.u8());
        return;
    case 0x34:
        p.value = qlonglong(qint16(c.u16()));
        return;
    case 0x38:
        p.value = qlonglong(qint32(c.u32()));
        return;
    case 0x7F:
        p.value = qlonglong(c.le(8));
        return;
    case 0x3E: {
        const quint64 bits = c.le(8);
        double d = 0;
        std::memcpy(&d, &bits, 8);
        p.value = d;
        return;
    }
    default:
        break;
    }
    switch (type) {
    case 0x26:
    case 0x68:
    case 0x6D:
    case 0x6F:
    case 0x24: {
        // Nullable fixed types: a length of 0 means null and leaves p.value unset, and integers
        // are sign-extended from their actual length.
        c.u8(); // maximum length
        const quint8 length = c.u8();
        if (length == 0)
            return;
        const quint64 v = c.le(length);
        if (type == 0x26)
            p.value = length == 1   ? qlonglong(v)
                      : length == 2 ? qlonglong(qint16(v))
                      : length == 4 ? qlonglong(qint32(v))
                                    : qlonglong(v);
        else if (type == 0x68)
            p.value = v != 0;
        else if (type == 0x6D && length == 8) {
            double d = 0;
            std::memcpy(&d, &v, 8);
            p.value = d;
        } else if (type == 0x6D) {
            float f = 0;
            const auto bits = quint32(v);
            std::memcpy(&f, &bits, 4);
            p.value = double(f);
        } else if (type == 0x6F && length == 8) {
            // The low four bytes are days since 1900-01-01 and the high four are 1/300-second
            // ticks, turned into milliseconds by *10/3, so 300 ticks give 1000 ms.
            const auto days = qint32(quint32(v & 0xFFFFFFFF));
            const auto ticks = quint32(v >> 32);
            p.value =
                QDateTime(QDate(1900, 1, 1).addDays(days), QTime(0, 0)).addMSecs(qint64(ticks) * 10 / 3);
        }
        return;
    }
    case 0x2A: { // datetime2
        const quint8 scale = c.u8();
        const quint8 length = c.u8();
        if (length == 0)
            return;
        // The last three bytes are days since 0001-01-01 and the rest is the time in units of
        // 10^-scale seconds, scaled to 10^-7 and then divided down to milliseconds: scale 3 and
        // time 5000 give 5000 ms, and finer digits are dropped.
        const quint64 time = c.le(length - 3);
        const quint64 days = c.le(3);
        qint64 units = qint64(time);
        for (int i = scale; i < 7; ++i)
            units *= 10;
        p.value = QDateTime(QDate(1, 1, 1).addDays(qint64(days)), QTime(0, 0)).addMSecs(units / 10000);
        return;
    }
    case 0xA5:
    case 0xAD:
    case 0xA7:
    case 0xAF:
    case 0xE7:
    case 0xEF: {
        const quint16 maxLength = c.u16();
        const bool wide = type == 0xE7 || type == 0xEF;
        const bool binary = type == 0xA5 || type == 0xAD;
        // Text types carry five collation bytes, which are skipped.
        if (!binary)
            c.take(5);
        // A 0xFFFF maximum length means the chunked form: an 8-byte total (all ones is null), then
        // 4-byte-prefixed chunks until a zero chunk.
        if (maxLength == 0xFFFF) {
            const quint64 total = c.le(8);
            if (total == ~quint64(0))
                return;
            QByteArray kept;
            QCryptographicHash hash(QCryptographicHash::Sha1);
            qint64 size = 0;
            for (;;) {
                const quint32 chunk = c.u32();
                if (chunk == 0)
                    break;
                const QByteArray part = c.take(chunk);
                hash.addData(part);
                size += chunk;
                // Chunks are kept until the kept bytes pass keptBinary, so kept may end one chunk
                // past 1 MiB; the hash and the size always cover every chunk.
                if (kept.size() <= keptBinary)
                    kept.append(part);
            }
            if (binary) {
                p.size = size;
                p.sha1 = hash.result();
                // Binary values over 1 MiB keep only their size and hash, with an empty array as
                // value; text is decoded from the kept bytes while size reports all of them.
                if (size <= keptBinary)
                    p.value = kept;
                else
                    p.value = QByteArray("");
            } else {
                setText(kept, wide);
                p.size = size;
            }
            return;
        }
        // Otherwise a 2-byte length follows, with 0xFFFF meaning null.
        const quint16 length = c.u16();
        if (length == 0xFFFF)
            return;
        const QByteArray b = c.take(length);
        if (binary)
            setBinary(b);
        else
            setText(b, wide);
        return;
    }
    case 0x22:
    case 0x23:
    case 0x63: {
        // The 4-byte maximum length is skipped, text types also skip five collation bytes, and a
        // 4-byte length of all ones means null.
        c.u32();
        if (type != 0x22)
            c.take(5);
        const quint32 length = c.u32();
        if (length == 0xFFFFFFFF)
            return;
        const QByteArray b = c.take(length);
        if (type == 0x22)
            setBinary(b);
        else
            setText(b, type == 0x63);
        return;
    }
    default:
        // Any other type ends the connection through serve's catch.
        throw std::runtime_error("parameter type not decoded: " + std::to_string(type));
    }
}

QString wellKnownProcedure(quint16 id)
{
    static const char* names[] = {nullptr,
                                  "sp_cursor",
                                  "sp_cursoropen",
                                  "sp_cursorprepare",
                                  "sp_cursorexecute",
                                  "sp_cursorprepexec",
                                  "sp_cursorunprepare",
                                  "sp_cursorfetch",
                                  "sp_cursoroption",
                                  "sp_cursorclose",
                                  "sp_executesql",
                                  "sp_prepare",
                                  "sp_execute",
                                  "sp_prepexec",
                                  "sp_prepexecrpc",
                                  "sp_unprepare"};
    // Ids 1 to 15 map to names; 0 or any larger id becomes # followed by the number, so 16 gives
    // #16.
    return id < std::size(names) && names[id] ? QString::fromLatin1(names[id]) : u"#%1"_s.arg(id);
}

TdsPeer::Request decodeRequest(const QByteArray& body, quint8 type, const Session& s)
{
    TdsPeer::Request request;
    request.database = s.database;
    Cursor c(body);
    // Modern sessions start with a header block whose first 4 bytes give its total length, those 4
    // included, so seeking to that value lands on the request proper.
    if (s.modern() && body.size() >= 4) {
        const quint32 headers = c.u32();
        c.seek(headers);
    }
    if (type == sqlBatchPacket) {
        // The rest of a batch is UTF-16 text; an odd trailing byte is dropped by the halving.
        request.text = c.text((body.size() - c.at()) / 2);
        return request;
    }
    request.rpc = true;
    const quint16 nameLength = c.u16();
    // A name length of 0xFFFF means a procedure id follows instead of a name.
    request.procedure = nameLength == 0xFFFF ? wellKnownProcedure(c.u16()) : c.text(nameLength);
    c.u16(); // option flags
    // Parameters run to the end of the body: a name length in characters, a status byte whose bit
    // 0 marks output, then the typed value.
    while (!c.atEnd()) {
        TdsPeer::Parameter p;
        p.name = c.text(c.u8());
        p.output = (c.u8() & 0x01) != 0;
        readValue(c, p);
        request.parameters.append(p);
    }
    // For sp_executesql the first parameter is the statement, copied into text so the use scan in
    // serve sees it.
    if (request.procedure == u"sp_executesql"_s && !request.parameters.isEmpty())
        request.text = request.parameters.first().value.toString();
    return request;
}

} // namespace

TdsPeer::TdsPeer(Mode mode) : m_mode(mode)
{
    // address is zeroed, so port 0 lets the system choose a free port, which getsockname then
    // reads back into m_port.
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 16) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("the TDS peer cannot listen on loopback");
    m_port = ntohs(address.sin_port);
    // The accept thread starts only once the socket listens and m_port is known.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TdsPeer::~TdsPeer()
{
    // m_stopping is set first so the accept loop leaves within one 100 ms poll; that thread is
    // joined before the listener is closed, so it never polls a closed descriptor or adds sockets
    // afterwards.
    m_stopping = true;
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    ::close(m_listener);
    {
        std::lock_guard lock(m_mutex);
        // Shutting the client sockets down wakes workers blocked in recv; the sockets are closed
        // only after the workers are joined, so no worker uses a closed or reused descriptor.
        for (int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    for (std::thread& worker : m_workers)
        worker.join();
    for (int socket : m_sockets)
        ::close(socket);
}

void TdsPeer::refusePassword(const QString& password)
{
    std::lock_guard lock(m_mutex);
    // A later login whose password equals this one gets login-failed error 18456 instead of a
    // login acknowledgement.
    m_refusedPassword = password;
    m_refuse = true;
}

void TdsPeer::setResponder(Responder responder)
{
    std::lock_guard lock(m_mutex);
    // serve copies the responder under the lock for each request, so a replacement affects only
    // requests that arrive afterwards.
    m_responder = std::move(responder);
}

QList<TdsPeer::Login> TdsPeer::logins() const
{
    std::lock_guard lock(m_mutex);
    // Returns a copy taken under the lock, so tests can read while workers append.
    return m_logins;
}

QList<TdsPeer::Request> TdsPeer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void TdsPeer::clear()
{
    std::lock_guard lock(m_mutex);
    m_logins.clear();
    m_requests.clear();
}

void TdsPeer::acceptLoop()
{
    while (!m_stopping) {
        pollfd waiting{m_listener, POLLIN, 0};
        // The 100 ms timeout bounds how long the loop takes to notice m_stopping.
        if (::poll(&waiting, 1, 100) <= 0)
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::lock_guard lock(m_mutex);
        // Every accepted socket is recorded so the destructor closes it, but only Answer mode
        // serves it; in other modes connections are accepted and never answered.
        m_sockets.push_back(socket);
        if (m_mode == Mode::Answer)
            m_workers.emplace_back([this, socket] { serve(socket); });
    }
}

void TdsPeer::serve(int socket)
{
    Session s;
    s.socket = socket;
    try {
        for (;;) {
            QByteArray body;
            quint8 type = 0;
            for (;;) {
                char header[8];
                if (!readExactly(socket, header, 8))
                    return;
                type = quint8(header[0]);
                // The length is big-endian in bytes 2 and 3 and includes the 8-byte header; bodies
                // are joined until a header carries status bit 0x01.
                const int length = (quint8(header[2]) << 8) | quint8(header[3]);
                QByteArray part(length - 8, Qt::Uninitialized);
                if (length < 8 || !readExactly(socket, part.data(), part.size()))
                    return;
                body += part;
                if (header[1] & 0x01)
                    break;
            }
            Reply r(socket);
            if (type == preloginPacket) {
                // VERSION and ENCRYPTION (not supported), then the terminator.
                r.u8(0x00);
                // The option entries take 11 bytes (two of 5 plus the terminator), so the 6
                // version bytes start at offset 11 and the encryption byte sits at 17.
                r.u8(0), r.u8(11), r.u8(0), r.u8(6);
                r.u8(0x01);
                r.u8(0), r.u8(17), r.u8(0), r.u8(1);
                r.u8(0xFF);
                r.bytes(QByteArray::fromHex("0f0007d00000"));
                r.u8(0x02);
                r.finish();
            } else if (type == login7Packet) {
                Login login;
                Cursor c(body);
                // Fixed LOGIN7 offsets: version at 4, locale id at 32, and offset-length pairs at
                // 36, 40, 44, 48, 64 and 68 for host, user, password, application, language and
                // database.
                c.seek(4);
                login.tdsVersion = c.u32();
                c.seek(32);
                login.lcid = c.u32();
                login.hostName = loginText(body, 36);
                login.user = loginText(body, 40);
                login.password = loginPassword(body);
                login.appName = loginText(body, 48);
                login.language = loginText(body, 64);
                login.database = loginText(body, 68);
                s.version = login.tdsVersion;
                bool refuse = false;
                {
                    std::lock_guard lock(m_mutex);
                    // The login is recorded before the refusal check, so refused attempts also
                    // show up in logins().
                    m_logins.append(login);
                    refuse = m_refuse && login.password == m_refusedPassword;
                }
                if (refuse) {
                    error(r, s, 18456, 14, u"Login failed for user '%1'."_s.arg(login.user));
                    done(r, s, 0x0002, 0);
                    r.finish();
                    // The connection stays open after a refusal, and the loop waits for the next
                    // message.
                    continue;
                }
                // An empty requested database falls back to master, and the change is reported
                // from master to it.
                s.database = login.database.isEmpty() ? u"master"_s : login.database;
                databaseChange(r, s.database, u"master"_s);
                r.u8(0xE3); // the collation
                r.u16(quint16(1 + 1 + collation.size() + 1));
                // The collation change is environment type 7, with the collation bytes as the new
                // value and an empty old value.
                r.u8(7);
                r.u8(quint8(collation.size()));
                r.bytes(collation);
                r.u8(0);
                const QString program = u"Velka TDS peer"_s;
                r.u8(0xAD);
                // The length covers the interface byte, 4 version bytes, the prefixed program name
                // and 4 program-version bytes.
                r.u16(quint16(1 + 4 + 1 + program.size() * 2 + 4));
                r.u8(1);
                const quint32 ack = loginAckVersion(login.tdsVersion);
                // The version goes most significant byte first, unlike the little-endian fields
                // written through u16 and u32.
                r.u8(quint8(ack >> 24)), r.u8(quint8(ack >> 16)), r.u8(quint8(ack >> 8)), r.u8(quint8(ack));
                bVarchar(r, program);
                r.u8(15), r.u8(0), r.u8(7), r.u8(0xD0);
                done(r, s, 0, 0);
                r.finish();
            } else if (type == attentionPacket) {
                // An attention message is answered with a lone done token of status 0x0020.
                done(r, s, 0x0020, 0);
                r.finish();
            } else if (type == sqlBatchPacket || type == rpcPacket) {
                const Request request = decodeRequest(body, type, s);
                Responder responder;
                {
                    std::lock_guard lock(m_mutex);
                    m_requests.append(request);
                    responder = m_responder;
                }
                // The responder runs outside the lock, so it may call logins() or requests()
                // without deadlocking, and a slow answer does not block other connections; with no
                // responder a default Response is used.
                const Response response = responder ? responder(request) : Response();
                // Matches use [name], with ]] standing for ], or use followed by a word; the last
                // match in the text wins, so use [a]]b] gives a]b.
                static const QRegularExpression use(u"\\buse\\s+(?:\\[((?:[^\\]]|\\]\\])+)\\]|(\\w+))"_s,
                                                    QRegularExpression::CaseInsensitiveOption);
                QString used;
                for (const QRegularExpressionMatch& match : use.globalMatch(request.text)) {
                    used = match.captured(1).isEmpty() ? match.captured(2)
                                                       : match.captured(1).replace(u"]]"_s, u"]"_s);
                }
                if (!used.isEmpty() && response.error.isEmpty()) {
                    const QString old = s.database;
                    databaseChange(r, used, old);
                    // For RPC the change is reported and at once reversed, leaving the session
                    // database as it was; a batch keeps the new database.
                    if (request.rpc)
                        databaseChange(r, old, used);
                    else
                        s.database = used;
                }
                if (!response.error.isEmpty()) {
                    // An error goes out with class 16 and a done of status 0x0002, and no use
                    // change is reported with it.
                    error(r, s, response.errorNumber, 16, response.error);
                    done(r, s, 0x0002, 0);
                } else if (!response.sets.isEmpty()) {
                    // Each set carries its own done token, and a final done with status 0 follows
                    // them.
                    for (const ResultSet& set : response.sets)
                        resultSet(r, s, set);
                    done(r, s, 0, 0);
                } else {
                    // A negative rowCount sends status 0 and count 0; otherwise status 0x0010 goes
                    // out with the count.
                    done(r, s, response.rowCount >= 0 ? 0x0010 : 0,
                         quint64(qMax<qint64>(response.rowCount, 0)));
                }
                r.finish();
            } else {
                // Any other packet type ends serving; the socket stays open until the peer is
                // destroyed.
                return;
            }
        }
    } catch (const std::exception&) {
        // A request the peer cannot decode ends the connection; the test sees the driver's error.
        return;
    }
}
