#pragma once

class QDialog;
class QWidget;

namespace app {

// Shows a form modally; after an end request it returns at once as cancelled (QDialog::Rejected).
int showModal(QDialog& form);

// Places a form in the middle of the screen it is on (or the primary screen).
void centreOnDesktop(QWidget& form);

} // namespace app
