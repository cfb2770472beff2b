#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace platform {

// The exception of the platform layer. what() is the text the user sees: where the system refused
// something, it carries the system's own message and the path or name concerned.
class Error : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The system's message for an errno value ("Permission denied"), thread-safe unlike strerror().
inline std::string systemMessage(int errorNumber)
{
    return std::system_category().message(errorNumber);
}

} // namespace platform
