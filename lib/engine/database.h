#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace engine {

class Backend;

// A connection component: a connection name other components refer to, a driver ("MSSQL")
// or an alias, ordered parameter lines "NAME=value" and a login-prompt switch.
class Database : public QObject
{
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    // Registers the name with the session; throws EngineError when another live connection has it.
    void setConnectionName(const QString& name);
    QString connectionName() const { return m_connectionName; }
    void setDriverName(const QString& driver) { m_driverName = driver; }
    QString driverName() const { return m_driverName; }
    void setAliasName(const QString& alias) { m_aliasName = alias; }
    QString aliasName() const { return m_aliasName; }
    QStringList& params() { return m_params; }
    const QStringList& params() const { return m_params; }
    // Kept for callers; there is no login dialog, so an open always uses the stored parameters.
    void setLoginPrompt(bool prompt) { m_loginPrompt = prompt; }
    bool loginPrompt() const { return m_loginPrompt; }

    // Connects with the current parameters; throws EngineError with the server's text.
    void open();
    // Closes every query and table on this connection first (they watch closing()). Closing a closed one
    // does nothing.
    void close();
    bool isOpen() const { return m_backend != nullptr; }

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    // The live connection; throws EngineError when closed.
    Backend& backend();

signals:
    // Sent by close() before the connection ends, also when it is closed already.
    void closing();

private:
    QString m_connectionName;
    QString m_driverName;
    QString m_aliasName;
    QStringList m_params;
    bool m_loginPrompt = false;
    std::unique_ptr<Backend> m_backend;
};

} // namespace engine
