#pragma once

#include "engine/dataset.h"
#include "engine/field.h"

#include <QStringList>
#include <QVariantHash>

#include <memory>

namespace engine {

class Cursor;

// SQL lines sent as one batch, with named :param values.
class Query : public DataSet
{
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    QStringList& sql() { return m_sql; }
    const QStringList& sql() const { return m_sql; }
    void setSql(const QStringList& lines);
    // name without ':'; compared without regard to ASCII case.
    void setParam(const QString& name, const QVariant& value);
    void clearParams() { m_params.clear(); }

    // Runs the batch and makes its first row current (none: eof). Throws EngineError.
    void open();
    // Runs the batch for its effect; a result set is discarded.
    void execSql();
    void close() override;
    bool isOpen() const override { return m_cursor != nullptr; }

    bool eof() const;
    void next();
    // The named field of the current row; at eof a null field. Throws for an unknown name.
    Field field(const QString& name) const;
    QStringList fieldNames() const;

private:
    QString batch() const;

    QStringList m_sql;
    QVariantHash m_params;
    std::unique_ptr<Cursor> m_cursor;
};

} // namespace engine
