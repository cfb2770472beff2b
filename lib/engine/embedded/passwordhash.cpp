#include "engine/embedded/passwordhash.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

namespace engine::embedded {

namespace {

constexpr int defaultIterations = 60000;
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
    QByteArray derived;
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, password);
    for (quint32 block = 1; derived.size() < length; ++block) {
        QByteArray blockIndex(4, '\0');
        blockIndex[0] = char((block >> 24) & 0xFF);
        blockIndex[1] = char((block >> 16) & 0xFF);
        blockIndex[2] = char((block >> 8) & 0xFF);
        blockIndex[3] = char(block & 0xFF);
        mac.reset();
        mac.addData(salt);
        mac.addData(blockIndex);
        QByteArray u = mac.result();
        QByteArray t = u;
        for (int i = 1; i < iterations; ++i) {
            mac.reset();
            mac.addData(u);
            u = mac.result();
            for (qsizetype j = 0; j < t.size(); ++j)
                t[j] = char(t.at(j) ^ u.at(j));
        }
        derived.append(t);
    }
    return derived.left(length);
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
