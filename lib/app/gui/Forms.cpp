#include "app/gui/Forms.h"

#include "app/Application.h"

#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace app {

int showModal(QDialog& form)
{
    if (application().terminated()) {
        // Never shown, so never closed: a form that frees itself on close is freed here instead.
        if (form.testAttribute(Qt::WA_DeleteOnClose))
            form.deleteLater();
        return QDialog::Rejected;
    }
    // An end requested while the form waits closes it at once, also before the main loop runs.
    const QPointer<QDialog> guard(&form);
    const int token = application().addTerminateListener([guard] {
        if (guard)
            guard->reject();
    });
    const int result = form.exec();
    application().removeTerminateListener(token);
    return result;
}

void fitTitle(QWidget& window)
{
    QFont titleFont(QStringLiteral("DejaVu Sans"));
    titleFont.setBold(true);
    titleFont.setPixelSize(15);
    // The icon, the three buttons and the title bar's margins.
    constexpr int titleBarControls = 120;
    const int needed = QFontMetrics(titleFont).horizontalAdvance(window.windowTitle()) + titleBarControls;
    window.setMinimumWidth(qMax(window.minimumWidth(), needed));
}

void centreOnDesktop(QWidget& form)
{
    const QScreen* screen = form.screen() ? form.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = form.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form.move(frame.topLeft());
}

} // namespace app
