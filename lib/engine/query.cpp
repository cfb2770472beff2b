#include "engine/query.h"

#include "engine/backend.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

using namespace Qt::StringLiterals;

namespace engine {

Query::Query(QObject* parent) : DataSet(parent) {}

Query::~Query()
{
    close();
}

void Query::setSql(const QStringList& lines)
{
    close();
    m_sql = lines;
}

void Query::setParam(const QString& name, const QVariant& value)
{
    m_params.insert(asciiLower(name.startsWith(u':') ? name.mid(1) : name), value);
}

QString Query::batch() const
{
    const QString text = m_sql.join(u'\n');
    if (text.trimmed().isEmpty())
        throw EngineError(texts::format(Text::QueryWithoutSql));
    return text;
}

void Query::open()
{
    if (isOpen())
        return;
    const QString text = batch();
    Database& database = openDatabase();
    std::unique_ptr<Cursor> cursor = database.backend().execute(text, m_params);
    if (!cursor)
        throw EngineError(texts::format(Text::QueryWithoutResult));
    m_cursor = std::move(cursor);
}

void Query::execSql()
{
    close();
    const QString text = batch();
    Database& database = openDatabase();
    database.backend().execute(text, m_params);
    releaseDatabase();
}

void Query::close()
{
    m_cursor.reset();
    releaseDatabase();
}

bool Query::eof() const
{
    return !m_cursor || m_cursor->atEnd();
}

void Query::next()
{
    if (!m_cursor)
        throw EngineError(texts::format(Text::QueryClosed));
    m_cursor->next();
}

Field Query::field(const QString& name) const
{
    if (!m_cursor)
        throw EngineError(texts::format(Text::QueryClosed));
    const QList<ColumnInfo> columns = m_cursor->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (sameName(columns.at(i).name, name))
            return Field(columns.at(i).name, m_cursor->atEnd() ? QVariant() : m_cursor->value(i));
    }
    throw EngineError(texts::format(Text::FieldNotFound, {name}));
}

QStringList Query::fieldNames() const
{
    QStringList names;
    if (m_cursor) {
        for (const ColumnInfo& column : m_cursor->columns())
            names.append(column.name);
    }
    return names;
}

} // namespace engine
