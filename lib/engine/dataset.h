#pragma once

#include "engine/database.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

namespace engine {

class Database;

// What queries, tables and stored procedures share: the connection they run on, given as a
// Database or by its connection name (or an alias name), resolved when they open.
class DataSet : public QObject
{
    Q_OBJECT
public:
    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    void setDatabase(Database* database);
    Database* database() const { return m_database; }
    void setDatabaseName(const QString& name);
    QString databaseName() const;

    virtual void close() = 0;
    virtual bool isOpen() const = 0;

protected:
    // Resolves the connection, opens it when closed (a failure raises) and ties this data
    // set to it, so that closing the connection closes this one.
    Database& openDatabase();
    // Unties from the connection; called by close().
    void releaseDatabase();
    // The connection this open data set is tied to, or nullptr.
    Database* attachedDatabase() const { return m_attached; }

private:
    QPointer<Database> m_database;
    QString m_databaseName;
    QPointer<Database> m_attached;
    QMetaObject::Connection m_closing;
};

} // namespace engine
