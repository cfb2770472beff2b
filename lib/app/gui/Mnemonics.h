#pragma once

#include <QChar>
#include <QObject>
#include <QString>

namespace app {

// The letter a caption marks with '&' for its accelerator, or a null QChar ("&&" is a literal ampersand).
QChar mnemonicLetter(const QString& caption);

// Whether the letter typed reaches a caption's marked letter. Exact: the same letter in Turkish letter case
// (i goes with İ, ı with I). Otherwise the dotted and the dotless I count as one letter, so that a keyboard
// without the other one still reaches it ("&İleri" by Alt+i on a US layout, or by Alt+ı).
bool reachesMnemonic(QChar typed, QChar marked, bool exact);

// Qt registers an accelerator under the letter's plain upper case (İ for "&İleri") and compares it with the
// key code the keyboard delivers; the I key delivers Key_I on a US and on a Turkish layout alike, so "&İleri"
// would only answer Alt+Shift+i on a Turkish layout. Installed on the application, this filter takes every
// Alt + letter press that reaches a caption of the active window and hands it to the control whose caption
// marks that letter in Turkish letter case (and, in a message box, the bare letter, as Qt's message box
// does).
class TurkishMnemonics : public QObject
{
public:
    using QObject::QObject;

    // Installs one filter on the running application; a second call changes nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace app
