#include "engine/embedded/passwordhash.h"

#include "engine/engineerror.h"
#include "engine/texts.h"

#include <QHash>
#include <QRandomGenerator>

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <mutex>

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

// A password verified against a stored record, as a keyed hash under a key drawn once per process.
struct VerifiedPassword
{
    PasswordHash record;
    QByteArray tag;
};

std::mutex verifiedMutex;

QHash<QString, VerifiedPassword>& verifiedPasswords()
{
    static QHash<QString, VerifiedPassword> verified;
    return verified;
}

QByteArray passwordTag(const QByteArray& salt, const QString& password)
{
    static const QByteArray key = [] {
        QByteArray k(32, Qt::Uninitialized);
        QRandomGenerator::system()->generate(k.begin(), k.end());
        return k;
    }();
    const QByteArray message = salt + password.toUtf8();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.constData(), int(key.size()),
              reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()), digest,
              &length))
        throw EngineError(texts::format(Text::PasswordHashFailed));
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

bool sameRecord(const PasswordHash& a, const PasswordHash& b)
{
    return a.iterations == b.iterations && a.salt == b.salt && a.hash == b.hash;
}

} // namespace

QByteArray pbkdf2Sha256(const QByteArray& password, const QByteArray& salt, int iterations, int length)
{
    QByteArray derived(length, Qt::Uninitialized);
    const int ok = PKCS5_PBKDF2_HMAC(
        password.constData(), int(password.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
        int(salt.size()), iterations, EVP_sha256(), length, reinterpret_cast<unsigned char*>(derived.data()));
    if (ok != 1)
        throw EngineError(texts::format(Text::PasswordHashFailed));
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

bool PasswordHash::matchesRemembered(const QString& scope, const QString& password) const
{
    const QByteArray tag = passwordTag(salt, password);
    {
        const std::lock_guard lock(verifiedMutex);
        const auto known = verifiedPasswords().constFind(scope);
        if (known != verifiedPasswords().constEnd() && sameRecord(known->record, *this) &&
            constantTimeEqual(known->tag, tag))
            return true;
    }
    if (!matches(password))
        return false;
    const std::lock_guard lock(verifiedMutex);
    verifiedPasswords().insert(scope, VerifiedPassword{*this, tag});
    return true;
}

} // namespace engine::embedded
