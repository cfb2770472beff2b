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
};

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length);

} // namespace engine::embedded
