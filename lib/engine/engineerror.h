#pragma once

#include <QString>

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

} // namespace engine
