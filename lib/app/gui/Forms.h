#pragma once

class QDialog;
class QWidget;

namespace app {

// Shows a form modally; after an end request it returns at once as cancelled (QDialog::Rejected).
int showModal(QDialog& form);

// Places a form in the middle of the screen it is on (or the primary screen).
void centreOnDesktop(QWidget& form);

// Makes a window that sizes itself to its controls at least as wide as its title needs. A window manager
// draws the title in a font of its own, commonly a bold sans of 9 to 11 points, beside an icon and three
// buttons; narrower, it cuts the title in the middle.
void fitTitle(QWidget& window);

} // namespace app
