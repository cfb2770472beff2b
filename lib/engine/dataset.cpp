#include "engine/dataset.h"

#include "engine/database.h"
#include "engine/session.h"

namespace engine {

DataSet::DataSet(QObject* parent) : QObject(parent) {}

DataSet::~DataSet()
{
    releaseDatabase();
}

void DataSet::setDatabase(Database* database)
{
    if (database != m_database && isOpen())
        close();
    m_database = database;
}

void DataSet::setDatabaseName(const QString& name)
{
    if (name != m_databaseName && isOpen())
        close();
    m_databaseName = name;
    m_database = nullptr;
}

QString DataSet::databaseName() const
{
    return m_database ? m_database->connectionName() : m_databaseName;
}

Database& DataSet::openDatabase()
{
    Database& database = m_database ? *m_database : Session::databaseFor(m_databaseName);
    if (!database.isOpen())
        database.open();
    if (m_attached != &database) {
        releaseDatabase();
        m_closing = connect(&database, &Database::closing, this, [this] { close(); });
        m_attached = &database;
    }
    return database;
}

void DataSet::releaseDatabase()
{
    disconnect(m_closing);
    m_attached = nullptr;
}

} // namespace engine
