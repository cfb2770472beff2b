#include "app/gui/Mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

namespace app {
namespace {

constexpr char16_t dottedCapitalI = u'\u0130';
constexpr char16_t dotlessSmallI = u'\u0131';

QChar turkishUpper(QChar c)
{
    if (c == u'i')
        return QChar(dottedCapitalI);
    if (c == QChar(dotlessSmallI))
        return QChar(u'I');
    return c.toUpper();
}

// The letter of the key as the user typed it: the text the keyboard produced, else the key code's letter.
QChar typedLetter(const QKeyEvent& event)
{
    const QString text = event.text();
    if (text.size() == 1 && text.at(0).isLetter())
        return text.at(0);
    const int key = event.key();
    if (key > 0 && key <= 0xFFFF && QChar(char16_t(key)).isLetter())
        return QChar(char16_t(key));
    return QChar();
}

// The caption of a control an accelerator can reach: a button, or a label that names a buddy.
QString acceleratorCaption(const QWidget& widget)
{
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(&widget); label && label->buddy())
        return label->text();
    return QString();
}

QList<QWidget*> reachedControls(QWidget& window, QChar typed, bool buttonsOnly, bool exact)
{
    QList<QWidget*> reached;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // As with Qt's own accelerators: only what the user can see and use in this very window.
        if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled())
            continue;
        if (buttonsOnly && !qobject_cast<QAbstractButton*>(widget))
            continue;
        const QChar marked = mnemonicLetter(acceleratorCaption(*widget));
        if (!marked.isNull() && reachesMnemonic(typed, marked, exact))
            reached.append(widget);
    }
    return reached;
}

void activate(QWidget& control)
{
    if (auto* button = qobject_cast<QAbstractButton*>(&control)) {
        button->animateClick();
        return;
    }
    if (auto* label = qobject_cast<QLabel*>(&control)) {
        QWidget* buddy = label->buddy();
        buddy->setFocus(Qt::ShortcutFocusReason);
        if (auto* button = qobject_cast<QAbstractButton*>(buddy))
            button->animateClick();
    }
}

} // namespace

QChar mnemonicLetter(const QString& caption)
{
    for (qsizetype i = caption.indexOf(u'&'); i >= 0 && i + 1 < caption.size();
         i = caption.indexOf(u'&', i)) {
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1).isPrint() ? caption.at(i + 1) : QChar();
        i += 2; // "&&" shows one ampersand
    }
    return QChar();
}

bool reachesMnemonic(QChar typed, QChar marked, bool exact)
{
    const QChar a = turkishUpper(typed);
    const QChar b = turkishUpper(marked);
    if (a == b)
        return true;
    if (exact)
        return false;
    const auto dotless = [](QChar c) { return c == QChar(dottedCapitalI) ? QChar(u'I') : c; };
    return dotless(a) == dotless(b);
}

void TurkishMnemonics::install()
{
    static QPointer<TurkishMnemonics> installed;
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || installed)
        return;
    installed = new TurkishMnemonics(application); // the application owns it
    application->installEventFilter(installed);
}

bool TurkishMnemonics::eventFilter(QObject* watched, QEvent* event)
{
    const bool overriding = event->type() == QEvent::ShortcutOverride;
    if ((!overriding && event->type() != QEvent::KeyPress) || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->isAutoRepeat())
        return false;
    QWidget* window = static_cast<QWidget*>(watched)->window();
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const bool messageBox = qobject_cast<QMessageBox*>(window) != nullptr;
    if (modifiers != Qt::AltModifier && !(messageBox && modifiers == Qt::NoModifier))
        return false;
    const QChar typed = typedLetter(*key);
    if (typed.isNull())
        return false;
    QList<QWidget*> reached = reachedControls(*window, typed, messageBox, true);
    if (reached.isEmpty())
        reached = reachedControls(*window, typed, messageBox, false);
    if (reached.isEmpty())
        return false;
    key->accept();
    // Claimed before Qt's accelerators see the key: they compare key codes, and Key_I would reach a caption
    // that marks I where the user typed i. The press that follows then comes here.
    if (overriding)
        return true;
    if (reached.size() == 1) {
        activate(*reached.first());
    } else {
        // Several captions mark the letter: each press moves the focus on to the next, as Qt does.
        const qsizetype current = reached.indexOf(QApplication::focusWidget());
        reached.at((current + 1) % reached.size())->setFocus(Qt::ShortcutFocusReason);
    }
    return true;
}

} // namespace app
