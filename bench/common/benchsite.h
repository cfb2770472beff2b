#pragma once

// What the engine benchmarks share: an embedded server BENCH with a database FIRMA and the product login in a
// folder of the benchmark's own, and a connection to it as that login.

#include "engine/admin.h"
#include "engine/database.h"
#include "engine/session.h"

#include <QFile>
#include <QString>

namespace bench {

// Writes the engine configuration into work and creates the server, the database and the login; false when
// the configuration cannot be written (the engine's own failures raise).
inline bool createBenchSite(const QString& work)
{
    const QString config = work + QStringLiteral("/engine.cfg");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("[Engine]\nVersion=1280\nDataRoot=data\n\n[Server:BENCH]\nBackend=embedded\n");
    file.close();
    engine::Session::setConfigurationFile(config);
    engine::admin::createServer(QStringLiteral("BENCH"), QStringLiteral("bench-sa"));
    engine::admin::createDatabase(QStringLiteral("BENCH"), QStringLiteral("FIRMA"));
    engine::admin::addLogin(QStringLiteral("BENCH"), QStringLiteral("KARVEXA"),
                            QStringLiteral("bench-login"));
    return true;
}

// Opens database on FIRMA as the product login, as the updater connects.
inline void connectAsProductLogin(engine::Database& database)
{
    database.setConnectionName(QStringLiteral("bench"));
    database.setDriverName(QStringLiteral("MSSQL"));
    database.params() << QStringLiteral("SERVER NAME=BENCH") << QStringLiteral("DATABASE NAME=FIRMA")
                      << QStringLiteral("USER NAME=KARVEXA") << QStringLiteral("PASSWORD=bench-login");
    database.open();
}

} // namespace bench
