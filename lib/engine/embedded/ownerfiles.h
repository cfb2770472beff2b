#pragma once

#include <QString>

namespace engine::embedded {

// A server's files hold its logins' password hashes and the site's data: they are readable by their owner
// alone (files 0600, folders 0700).

// Makes the file, empty and owner-only, when it does not exist; false when it cannot be made.
bool createOwnerOnlyFile(const QString& path);
// Takes group and other rights from a file or folder that the running user owns; others are left alone
// (their owner tightens them on the next open).
void tightenToOwner(const QString& path);

} // namespace engine::embedded
