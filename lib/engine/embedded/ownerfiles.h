#pragma once

#include <QString>

namespace engine::embedded {

// A server's files hold its logins' password hashes and the site's data: they are readable by their owner
// alone (files 0600, folders 0700).

// Makes the file, empty and owner-only, when it does not exist; false when it cannot be made.
bool createOwnerOnlyFile(const QString& path);
// Makes the folder and every missing folder above it owner-only, whatever the umask; folders that exist are
// left as they are. False when one cannot be made.
bool makeOwnerOnlyPath(const QString& path);
// Takes group and other rights from a file or folder that the running user owns; others are left alone
// (their owner tightens them on the next open).
void tightenToOwner(const QString& path);

// Whether this process may write the file or folder: false when it cannot, when its rights give nobody write
// access (marked read-only, which holds for root too) or when it lies on a read-only file system.
bool mayWrite(const QString& path);
// Whether anyone may write it: false when its rights give nobody write access or its file system is
// read-only.
bool anyoneMayWrite(const QString& path);

} // namespace engine::embedded
