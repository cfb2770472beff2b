#pragma once

#include <QString>
#include <QStyle>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The few kinds of control every form of the programs builds the same way.

// A bold label, in the given text colour when one is named.
QLabel* boldLabel(QWidget* parent, const QString& name, const QString& caption,
                  const QString& colour = QString());

// A button with a glyph, left of the text or, with glyphRight, right of it.
QPushButton* glyphButton(QWidget* parent, const QString& name, const QString& caption,
                         QStyle::StandardPixmap glyph, bool glyphRight = false);

// A password field's typed characters shown as "*", whatever the style's own mark.
void showPasswordAsStars(QLineEdit& field);
