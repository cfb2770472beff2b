#pragma once

#include <QString>

namespace engine {

// Folds A-Z to a-z and leaves every other character alone. Server, database, table and
// connection names are compared this way: a locale-aware conversion would turn i/I into
// dotted/dotless forms under a Turkish locale.
QString asciiLower(const QString& text);
bool sameName(const QString& a, const QString& b);

// A server or database name that can safely become a file or folder name: letters, digits,
// '_', '-', '.', '$', '#', '@', not starting with '.', at most 128 characters.
bool isSafeObjectName(const QString& name);

} // namespace engine
