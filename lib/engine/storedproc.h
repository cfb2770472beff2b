#pragma once

#include "engine/dataset.h"

#include <QVariantHash>

namespace engine {

// A stored procedure called by name with named parameters; success is no raised error.
class StoredProc : public DataSet
{
    Q_OBJECT
public:
    explicit StoredProc(QObject* parent = nullptr);
    ~StoredProc() override;

    void setStoredProcName(const QString& name);
    QString storedProcName() const { return m_name; }
    // name with or without its '@'; compared without regard to ASCII case.
    void setParam(const QString& name, const QVariant& value);
    void clearParams() { m_params.clear(); }

    // Opens the connection (implicitly) and checks that a procedure is named.
    void prepare();
    bool isPrepared() const { return m_prepared; }
    void execProc();

    void close() override;
    bool isOpen() const override { return m_prepared; }

private:
    QString m_name;
    QVariantHash m_params;
    bool m_prepared = false;
};

} // namespace engine
