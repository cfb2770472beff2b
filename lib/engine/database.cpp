#include "engine/database.h"

#include "engine/backend.h"
#include "engine/config.h"
#include "engine/connect.h"
#include "engine/engineerror.h"
#include "engine/session.h"
#include "engine/texts.h"

using namespace Qt::StringLiterals;

namespace engine {

Database::Database(QObject* parent) : QObject(parent) {}

Database::~Database()
{
    close();
    Session::unregisterDatabase(this);
}

void Database::setConnectionName(const QString& name)
{
    if (name == m_connectionName)
        return;
    Session::registerDatabase(this, name);
    m_connectionName = name;
}

void Database::open()
{
    if (m_backend)
        return;
    m_backend = openBackend(Session::configuration(), m_driverName, m_aliasName, m_params);
}

void Database::close()
{
    emit closing();
    // An open transaction ends with the connection: SQL Server rolls it back.
    m_backend.reset();
}

void Database::startTransaction()
{
    if (!isOpen())
        open();
    m_backend->startTransaction();
}

void Database::commit()
{
    backend().commit();
}

void Database::rollback()
{
    backend().rollback();
}

bool Database::inTransaction() const
{
    return m_backend && m_backend->inTransaction();
}

Backend& Database::backend()
{
    if (!m_backend)
        throw EngineError(texts::format(Text::ConnectionNotOpen, {m_connectionName}));
    return *m_backend;
}

} // namespace engine
