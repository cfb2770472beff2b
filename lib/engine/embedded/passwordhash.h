#pragma once

#include <QByteArray>
#include <QString>

namespace engine::embedded {

// A login password as the master database keeps it: PBKDF2-HMAC-SHA256 over a random salt.
struct PasswordHash
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;

    static PasswordHash create(const QString& password);
    bool matches(const QString& password) const;
    // matches(), remembering a success for the life of the process: the next check of the same password
    // against the same record for the same scope (server and login) needs no key derivation. Only a keyed
    // hash of the password is kept, in memory; another record (a changed password, a login made anew) or
    // another scope is checked in full, and a failure is never remembered.
    bool matchesRemembered(const QString& scope, const QString& password) const;
};

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

} // namespace engine::embedded
