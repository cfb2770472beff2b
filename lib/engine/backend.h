#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantHash>

#include <memory>

class QIODevice;

namespace engine {

struct ColumnInfo
{
    QString name;
    bool isBlob = false;
};

// Rows of a result set or of a table, one row current at a time.
class Cursor
{
public:
    virtual ~Cursor() = default;
    virtual QList<ColumnInfo> columns() const = 0;
    virtual bool atEnd() const = 0;
    virtual void next() = 0;
    // For a BLOB column of a table cursor: null when the value is null, otherwise a marker;
    // the bytes themselves come from Backend::readValue / readBlob.
    virtual QVariant value(int column) const = 0;
    // Identifies the current row of a table cursor for readValue / readBlob.
    virtual QVariant rowKey() const { return {}; }
};

// One column value of a record being inserted; a BLOB is streamed from blobSource.
struct NewFieldValue
{
    QString column;
    QVariant value;
    QIODevice* blobSource = nullptr;
    qint64 blobSize = 0;
};

// One live connection to a server. The embedded backend serves it with SQLite; the ODBC
// backend speaks to a real server. A T-SQL interpreter sits inside the embedded execute().
class Backend
{
public:
    virtual ~Backend() = default;

    // Runs the batch; the result set of its last statement, or nullptr when it has none.
    // params maps names (without ':', ASCII lower case) to values.
    virtual std::unique_ptr<Cursor> execute(const QString& batch, const QVariantHash& params) = 0;

    virtual std::unique_ptr<Cursor> openTable(const QString& table) = 0;
    // Inserts one record as a unit: on failure nothing of it stays. Returns its row key.
    virtual QVariant insertRecord(const QString& table, const QList<NewFieldValue>& fields) = 0;
    virtual QVariant readValue(const QString& table, const QVariant& rowKey, const QString& column) = 0;
    // Streams the value in fixed-size chunks into out.
    virtual void readBlob(const QString& table, const QVariant& rowKey, const QString& column,
                          QIODevice& out) = 0;
    // Rewrites the table's storage without deleted records.
    virtual void pack(const QString& table) = 0;

    virtual void executeProcedure(const QString& name, const QVariantHash& params) = 0;

    virtual void startTransaction() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
};

} // namespace engine
