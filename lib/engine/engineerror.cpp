#include "engine/engineerror.h"

namespace engine {

EngineError::EngineError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{}

} // namespace engine
