#include "engine/engineerror.h"
#include "engine/texts.h"

#include "app/Error.h"

#include <QFileDevice>

namespace engine {

EngineError::EngineError(const QString& message)
    : std::runtime_error(message.toStdString()), m_message(message)
{}

QString cannotWriteTo(const QIODevice& target)
{
    const auto* file = qobject_cast<const QFileDevice*>(&target);
    const QString reason = app::systemReason(target.errorString());
    return file ? texts::format(Text::FileCannotBeWritten, {file->fileName(), reason}) : reason;
}

} // namespace engine
