#pragma once

#include "app/Dialogs.h"

#include <QString>

#include <exception>

namespace app {

// Runs an event handler the way the application's message loop does: an error that escapes it ends the
// handler, and the general error box shows the error's own message. Every layer's exception carries that text
// in what(). False when an error ended the handler.
template <typename Handler> bool guarded(Handler&& handler)
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        showError(QString::fromStdString(e.what()));
        return false;
    }
}

} // namespace app
