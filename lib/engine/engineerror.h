#pragma once

#include <QString>

class QIODevice;

#include <stdexcept>

namespace engine {

// The engine's one exception type. message() is the server-style text the user sees.
class EngineError : public std::runtime_error
{
public:
    explicit EngineError(const QString& message);

    QString message() const { return m_message; }

private:
    QString m_message;
};

// The error of a copy out of the database that the target refused: names the target file and the reason.
QString cannotWriteTo(const QIODevice& target);

} // namespace engine
