#pragma once

class QDialog;

namespace app {

// Shows a form modally; after an end request it returns at once as cancelled (QDialog::Rejected).
int showModal(QDialog& form);

} // namespace app
