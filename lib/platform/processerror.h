#pragma once

#include <stdexcept>

namespace platform {

// A child process could not be run as asked; what() is the text the user sees.
class ProcessError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform
