#pragma once

// Small calls the engine tests share: catching the engine's message, a connection as the programs make one,
// running a statement and counting rows.

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"

#include <QString>
#include <QStringList>

#include <memory>

inline const QString noEngineError = QStringLiteral("(no error)");

// The engine's message of what the call threw; noEngineError when it threw nothing.
template <typename Call> QString errorOf(Call&& call)
{
    try {
        call();
    } catch (const engine::EngineError& e) {
        return e.message();
    }
    return noEngineError;
}

// A connection of the MSSQL driver with these parameter lines, not yet open and without a login prompt.
inline std::unique_ptr<engine::Database> mssqlDatabase(const QString& name, const QStringList& params)
{
    auto db = std::make_unique<engine::Database>();
    db->setConnectionName(name);
    db->setDriverName(QStringLiteral("MSSQL"));
    db->params() = params;
    db->setLoginPrompt(false);
    return db;
}

inline void execSql(engine::Database& db, const QString& sql)
{
    engine::Query q;
    q.setDatabase(&db);
    q.setSql({sql});
    q.execSql();
}

inline qint64 rowCount(engine::Database& db, const QString& table)
{
    engine::Query q;
    q.setDatabase(&db);
    q.setSql({QStringLiteral("select count(*) as N from ") + table});
    q.open();
    return q.field(QStringLiteral("N")).asInteger();
}
