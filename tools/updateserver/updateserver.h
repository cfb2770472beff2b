// A loopback update server for tests and the demo: serves one root folder over HTTP, answers the
// version-details page, and misbehaves per file on request so that clients can be tried against
// missing sizes, wrong sizes, redirects, short and slow bodies.
#pragma once

#include "updateserver/misbehaviour.h"

#include <QObject>
#include <QString>

#include <memory>

class QThread;

namespace updateserver {

class HttpFront;
class ServerState;

// The server runs on a thread of its own, so a caller may block (wait for a child process such as
// the downloader, or for a synchronous request) while it answers. All methods are called from the
// thread that created the object; counters and misbehaviours may be read and changed at any time.
class UpdateServer : public QObject
{
    Q_OBJECT
public:
    explicit UpdateServer(QString rootFolder, QObject* parent = nullptr);
    ~UpdateServer() override;

    // Listens on 127.0.0.1; port 0 picks any free port. False (and errorString()) when the root
    // folder is missing, the port is taken, or the server is listening already.
    bool listen(quint16 port = 0);
    quint16 port() const { return m_port; }
    QString rootUrl() const; // "http://127.0.0.1:PORT", no slash at the end
    QString errorString() const { return m_errorString; }

    // Paths are URL paths as a client asks for them: "/Karvexa/Velka/Bayi/MORDELAN.rar"
    // (a missing leading slash is added).
    void setMisbehaviour(const QString& path, const Misbehaviour& misbehaviour);
    void clearMisbehaviour(const QString& path);
    int headCount(const QString& path) const;
    int getCount(const QString& path) const;
    void resetCounts();

    // The file that answers the version-details page in each edition folder.
    static QString detailsFileName() { return QStringLiteral("versiondetay.txt"); }

signals:
    // One per answered request, in the order they were answered; delivered in this object's thread.
    void requestServed(const QString& method, const QString& path, int status);

private:
    std::shared_ptr<ServerState> m_state;
    std::unique_ptr<QThread> m_thread;
    HttpFront* m_front = nullptr; // lives on m_thread, deleted there when the thread ends
    quint16 m_port = 0;
    QString m_errorString;
};

} // namespace updateserver
