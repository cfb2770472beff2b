#pragma once

#include <QString>

#include <stdexcept>

// A failed request: no connection, a status outside the success range, or a redirect (never followed), or no
// network module to send it with. message() is the text the error box shows; status() is the HTTP status, 0
// when there was none.
class HttpError : public std::runtime_error
{
public:
    HttpError(const QString& message, int status)
        : std::runtime_error(message.toStdString()), m_message(message), m_status(status)
    {}
    const QString& message() const { return m_message; }
    int status() const { return m_status; }

private:
    QString m_message;
    int m_status;
};
