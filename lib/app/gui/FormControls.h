#pragma once

#include <QString>
#include <QStyle>

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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

// Enter and Return on any control of the page but a push button press the page's forward button, as a
// dialog's default button would: check boxes, radio buttons and fields let the key pass to their page.
void pressOnEnter(QWidget& page, QAbstractButton& forward);

// A read-only text box the user reads by keyboard too: a visible focus, and the arrows, Home, End, Page Up
// and Page Down (with Ctrl, to the start and the end) move through the text.
void readableByKeyboard(QPlainTextEdit& text);
