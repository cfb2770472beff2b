#pragma once

#include "engine/dataset.h"
#include "engine/field.h"

#include <QList>
#include <QVariant>

#include <memory>

namespace engine {

class Cursor;
struct ColumnInfo;

// A table opened by name: browse its rows, append one record and post it, and move a BLOB
// field between a file and the database in fixed-size chunks.
class Table : public DataSet
{
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);
    ~Table() override;

    void setTableName(const QString& name);
    QString tableName() const { return m_tableName; }

    // First row current; a missing table raises "Invalid object name 'X'.".
    void open();
    // Discards a record that was appended and not posted.
    void close() override;
    bool isOpen() const override { return m_cursor != nullptr; }

    bool isEmpty() const;
    bool eof() const;
    void next();

    // Starts a new record with every field null.
    void append();
    void setField(const QString& name, const QVariant& value);
    // Names the file the appended record's BLOB field takes at post(); read then, in chunks.
    void loadBlobFromFile(const QString& field, const QString& path);
    // Inserts the appended record as one unit: on failure no part of it stays and the record
    // can be posted again or discarded. The posted record becomes the current row.
    void post();
    void cancel();
    bool isAppending() const { return m_appending; }

    // The named field of the appended record, else of the current row (null at eof).
    Field field(const QString& name) const;
    // Writes the current row's field into path (created or replaced atomically, not flushed to disk).
    void saveBlobToFile(const QString& field, const QString& path);

private:
    struct PendingValue
    {
        QString column;
        QVariant value;
        QString blobFile;
    };

    void requireOpen() const;
    int columnIndex(const QString& name) const;
    void reopenAt(const QVariant& rowKey);

    QString m_tableName;
    std::unique_ptr<Cursor> m_cursor;
    bool m_empty = true;
    bool m_appending = false;
    QList<PendingValue> m_pending;
};

} // namespace engine
