#pragma once

#include "engine/embedded/servercontext.h"
#include "engine/embedded/tsql/catalogue.h"

#include <QString>

namespace engine::embedded {

// What a login may reach, one check for every component (Query, Table, StoredProc) that reaches it.

// The engine's own tables (the catalogue, master's logins and databases) and SQLite's: no login reaches
// them by name, whatever its roles.
bool isInternalTableName(const QString& name);

// The user table of that name in the schema ("main": the connection's current database) that a read or a
// change of its rows reaches. Rows of user tables are open to every login of the database, as on the SQL
// path; the engine's own tables and names the catalogue does not hold are "Invalid object name".
tsql::CatalogueTable userTable(ServerContext& context, const QString& name,
                               const QString& schema = QStringLiteral("main"));

// CREATE / ALTER / DROP in the current database: its owner or sysadmin.
void requireDatabaseOwner(const ServerContext& context, const QString& action);

// A server-wide action that needs a member of that fixed role (or sysadmin).
void requireServerRole(const ServerContext& context, quint32 role, const QString& deniedText);

} // namespace engine::embedded
