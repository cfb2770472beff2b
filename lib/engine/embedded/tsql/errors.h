#pragma once

#include "engine/texts.h"

#include <QString>

#include <initializer_list>

namespace engine::tsql {

// Throws EngineError with the text of error, its fields filled in.
[[noreturn]] void raise(Text error, std::initializer_list<texts::Field> fields = {});

} // namespace engine::tsql
