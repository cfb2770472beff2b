#pragma once

#include <QString>

// Registry routines of the wizard. Each works on HKEY_LOCAL_MACHINE, key "SOFTWARE\" + the given path, and
// never creates a key. Full access (needed by RegKeyExists and RegWriteString) means this user may write the
// hive: a key in a hive that is read-only to the user counts as absent, and nothing is written there.

bool RegKeyExists(const QString& Key);
void RegWriteString(const QString& Key, const QString& Name, const QString& Value);
// The value's text; empty when the key or the value does not exist.
QString RegReadString(const QString& Key, const QString& Name);
