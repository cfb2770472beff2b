#include "engine/embedded/tsql/errors.h"

#include "engine/engineerror.h"

using namespace Qt::StringLiterals;

namespace engine::tsql {

void raise(Text error, std::initializer_list<texts::Field> fields)
{
    throw EngineError(texts::format(error, fields));
}

} // namespace engine::tsql
