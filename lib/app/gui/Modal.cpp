#include "app/gui/Modal.h"

#include "app/Application.h"

#include <QDialog>

namespace app {

int showModal(QDialog& form)
{
    if (application().terminated())
        return QDialog::Rejected;
    return form.exec();
}

} // namespace app
