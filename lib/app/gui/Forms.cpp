#include "app/gui/Forms.h"

#include "app/Application.h"

#include <QDialog>
#include <QGuiApplication>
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
    return form.exec();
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
