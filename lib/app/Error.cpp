#include "app/Error.h"

#include "platform/error.h"

namespace app {

QString systemReason(const QString& qtErrorText)
{
    return QString::fromStdString(platform::systemMessage(qtErrorText.toStdString()));
}

} // namespace app
