#pragma once

#include <QString>
#include <stdexcept>

namespace app {

// The application layer's exception: what() and message() carry the text the user sees.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A reason Qt's file classes give in the C library's words ("Read-only file system"), in Turkish where it is
// one of the common errors (platform::systemMessage).
QString systemReason(const QString& qtErrorText);

} // namespace app
