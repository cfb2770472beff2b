#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// The exception of the platform layer. what() is the text the user sees: where the system refused
// something, it carries the system's own message and the path or name concerned.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The system's reason for an errno value, in Turkish: the C library's own text in the Turkish locale where
// that locale is installed, else a short Turkish text for the common errors (no such file, permission
// denied, read-only file system, no space left, connection refused, timed out ...), else the C library's
// text as it stands. Thread-safe unlike strerror().
std::string systemMessage(int errorNumber);

// The same for a reason already put in words by the C library in the C locale ("Read-only file system", as
// Qt's file classes give it): the Turkish text of that error, or the text unchanged when it is no common
// error's.
std::string systemMessage(const std::string& cLibraryText);

} // namespace platform
