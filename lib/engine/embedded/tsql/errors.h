#pragma once

#include "engine/texts.h"

#include <QString>

#include <initializer_list>

namespace engine::tsql {

// Throws EngineError with the text of error, its fields filled in.
[[noreturn]] void raise(Text error, std::initializer_list<texts::Field> fields = {});

// Whether message is one of the texts a statement can meet, whatever its fields hold.
bool isServerText(const QString& message);
// What the server says where SQLite, running a statement the engine wrote, said message. databaseName names
// the database in the texts that name one. A text a statement can meet passes as it is; SQLite's wordings
// without a counterpart among them for become the server's internal error when sqliteOwn (the text is
// SQLite's last error as it gave it), and pass unchanged otherwise (another layer made them already).
QString fromSqlite(const QString& message, const QString& databaseName, bool sqliteOwn);

} // namespace engine::tsql
