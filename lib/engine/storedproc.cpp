#include "engine/storedproc.h"

#include "engine/backend.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

using namespace Qt::StringLiterals;

namespace engine {

StoredProc::StoredProc(QObject* parent) : DataSet(parent) {}

StoredProc::~StoredProc()
{
    close();
}

void StoredProc::setStoredProcName(const QString& name)
{
    if (name != m_name)
        close();
    m_name = name;
}

void StoredProc::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(asciiLower(name.startsWith(u'@') ? name.mid(1) : name), value);
}

void StoredProc::prepare()
{
    if (m_name.trimmed().isEmpty())
        throw EngineError(texts::format(Text::ProcedureWithoutName));
    openDatabase();
    m_prepared = true;
}

void StoredProc::execProc()
{
    if (!m_prepared)
        prepare();
    Database* database = attachedDatabase();
    if (!database)
        throw EngineError(texts::format(Text::ProcedureWithoutConnection, {m_name}));
    database->backend().executeProcedure(m_name, m_params);
}

void StoredProc::close()
{
    m_prepared = false;
    releaseDatabase();
}

} // namespace engine
