#include "engine/table.h"

#include "engine/backend.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

#include "app/Error.h"
#include "platform/error.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>

using namespace Qt::StringLiterals;

namespace engine {

Table::Table(QObject* parent) : DataSet(parent) {}

Table::~Table()
{
    close();
}

void Table::setTableName(const QString& name)
{
    if (name != m_tableName)
        close();
    m_tableName = name;
}

void Table::open()
{
    if (isOpen())
        return;
    if (m_tableName.trimmed().isEmpty())
        throw EngineError(texts::format(Text::TableWithoutName));
    Database& database = openDatabase();
    m_cursor = database.backend().openTable(m_tableName);
    m_empty = m_cursor->atEnd();
}

void Table::close()
{
    m_cursor.reset();
    m_appending = false;
    m_pending.clear();
    m_empty = true;
    releaseDatabase();
}

void Table::requireOpen() const
{
    if (!m_cursor)
        throw EngineError(texts::format(Text::TableClosed));
}

bool Table::isEmpty() const
{
    requireOpen();
    return m_empty;
}

bool Table::eof() const
{
    return !m_cursor || m_cursor->atEnd();
}

void Table::next()
{
    requireOpen();
    m_cursor->next();
}

int Table::columnIndex(const QString& name) const
{
    const QList<ColumnInfo> columns = m_cursor->columns();
    for (int i = 0; i < columns.size(); ++i) {
        if (sameName(columns.at(i).name, name))
            return i;
    }
    throw EngineError(texts::format(Text::TableFieldNotFound, {m_tableName, name}));
}

void Table::append()
{
    requireOpen();
    m_appending = true;
    m_pending.clear();
}

void Table::cancel()
{
    m_appending = false;
    m_pending.clear();
}

void Table::setField(const QString& name, const QVariant& value)
{
    requireOpen();
    if (!m_appending)
        throw EngineError(texts::format(Text::TableNotInInsertMode, {m_tableName}));
    const QString column = m_cursor->columns().at(columnIndex(name)).name;
    for (PendingValue& pending : m_pending) {
        if (pending.column == column) {
            pending = PendingValue{column, value, {}};
            return;
        }
    }
    m_pending.append(PendingValue{column, value, {}});
}

void Table::loadBlobFromFile(const QString& field, const QString& path)
{
    requireOpen();
    if (!m_appending)
        throw EngineError(texts::format(Text::TableNotInInsertMode, {m_tableName}));
    const ColumnInfo column = m_cursor->columns().at(columnIndex(field));
    if (!column.isBlob)
        throw EngineError(texts::format(Text::NotABlobField, {m_tableName, column.name}));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EngineError(
            texts::format(Text::FileCannotBeOpened, {path, app::systemReason(file.errorString())}));
    for (PendingValue& pending : m_pending) {
        if (pending.column == column.name) {
            pending = PendingValue{column.name, {}, path};
            return;
        }
    }
    m_pending.append(PendingValue{column.name, {}, path});
}

void Table::post()
{
    requireOpen();
    if (!m_appending)
        throw EngineError(texts::format(Text::TableNotInInsertMode, {m_tableName}));
    std::list<QFile> files; // stable addresses for the devices handed to the backend
    QList<NewFieldValue> values;
    for (const PendingValue& pending : std::as_const(m_pending)) {
        NewFieldValue value{pending.column, pending.value, nullptr, 0};
        if (!pending.blobFile.isEmpty()) {
            QFile& file = files.emplace_back(pending.blobFile);
            if (!file.open(QIODevice::ReadOnly))
                throw EngineError(texts::format(Text::FileCannotBeOpened,
                                                {pending.blobFile, app::systemReason(file.errorString())}));
            value.blobSource = &file;
            value.blobSize = file.size();
        }
        values.append(value);
    }
    Backend& backend = openDatabase().backend();
    const QVariant rowKey = backend.insertRecord(m_tableName, values);
    m_appending = false;
    m_pending.clear();
    reopenAt(rowKey);
}

void Table::reopenAt(const QVariant& rowKey)
{
    m_cursor.reset();
    m_cursor = openDatabase().backend().openTable(m_tableName);
    m_empty = m_cursor->atEnd();
    while (!m_cursor->atEnd() && m_cursor->rowKey() != rowKey)
        m_cursor->next();
}

Field Table::field(const QString& name) const
{
    requireOpen();
    const int index = columnIndex(name);
    const ColumnInfo column = m_cursor->columns().at(index);
    if (m_appending) {
        for (const PendingValue& pending : m_pending) {
            if (pending.column == column.name && pending.blobFile.isEmpty())
                return Field(column.name, pending.value);
        }
        return Field(column.name, QVariant());
    }
    if (m_cursor->atEnd())
        return Field(column.name, QVariant());
    const QVariant value = m_cursor->value(index);
    if (!column.isBlob)
        return Field(column.name, value);
    const QVariant rowKey = m_cursor->rowKey();
    const QString table = m_tableName;
    const QPointer<Database> database = attachedDatabase();
    return Field::deferred(column.name, value.isNull(), [database, table, rowKey, name = column.name] {
        if (!database || !database->isOpen())
            throw EngineError(texts::format(Text::TableConnectionClosed, {table}));
        return database->backend().readValue(table, rowKey, name);
    });
}

void Table::saveBlobToFile(const QString& field, const QString& path)
{
    requireOpen();
    const ColumnInfo column = m_cursor->columns().at(columnIndex(field));
    if (m_appending || m_cursor->atEnd())
        throw EngineError(texts::format(Text::NoCurrentRecord, {m_tableName}));
    // Written whole under a temporary name in the same folder and renamed into place, so no reader ever sees
    // part of it and an error leaves the file untouched. Not flushed to disk: the file is a copy of what the
    // database keeps, and a crash only costs making it again.
    QTemporaryFile file(path + u".XXXXXX"_s);
    if (!file.open())
        throw EngineError(
            texts::format(Text::FileCannotBeCreated, {path, app::systemReason(file.errorString())}));
    openDatabase().backend().readBlob(m_tableName, m_cursor->rowKey(), column.name, file);
    if (!file.flush())
        throw EngineError(
            texts::format(Text::FileCannotBeWritten, {path, app::systemReason(file.errorString())}));
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        throw EngineError(texts::format(Text::FileCannotBeWritten,
                                        {path, QString::fromStdString(platform::systemMessage(errno))}));
    file.setAutoRemove(false); // it is the target now
}

} // namespace engine
