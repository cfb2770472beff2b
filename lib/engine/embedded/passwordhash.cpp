#include "engine/embedded/passwordhash.h"

#include "engine/engineerror.h"

#include <QRandomGenerator>

#include <openssl/evp.h>

namespace engine::embedded {

namespace {

constexpr int defaultIterations = 100000;
constexpr int saltLength = 16;
constexpr int hashLength = 32;

bool constantTimeEqual(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray derived(length, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                                     iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(derived.data()));
    if (ok != 1)
        throw EngineError(QStringLiteral("The password hash could not be computed."));
    return derived;
}

PasswordHash PasswordHash::create(const QString& password)
{
    PasswordHash result;
    result.salt.resize(saltLength);
    QRandomGenerator::system()->generate(result.salt.begin(), result.salt.end());
    result.iterations = defaultIterations;
    result.hash = pbkdf2Sha256(password.toUtf8(), result.salt, result.iterations, hashLength);
    return result;
}

bool PasswordHash::matches(const QString& password) const
{
    if (iterations <= 0 || salt.isEmpty() || hash.isEmpty())
        return false;
    return constantTimeEqual(pbkdf2Sha256(password.toUtf8(), salt, iterations, int(hash.size())), hash);
}

} // namespace engine::embedded
