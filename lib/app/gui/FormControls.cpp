#include "app/gui/FormControls.h"

#include "app/gui/Glyphs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

QLabel* boldLabel(QWidget* parent, const QString& name, const QString& caption, const QString& colour)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

QPushButton* glyphButton(QWidget* parent, const QString& name, const QString& caption,
                         QStyle::StandardPixmap glyph, bool glyphRight)
{
    auto* button = new QPushButton(app::glyphIcon(glyph), caption, parent);
    button->setObjectName(name);
    if (glyphRight)
        button->setLayoutDirection(Qt::RightToLeft);
    return button;
}

void showPasswordAsStars(QLineEdit& field)
{
    field.setStyleSheet(QStringLiteral("lineedit-password-character: %1;").arg(int(u'*')));
}

namespace {

class ForwardOnEnter : public QObject
{
public:
    ForwardOnEnter(QWidget& page, QAbstractButton& forward) : QObject(&page), m_forward(&forward) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        // A push button that has the focus keeps Enter for itself; one that lets it pass is not pressed
        // twice.
        if (!enter || !m_forward || qobject_cast<QPushButton*>(QApplication::focusWidget()) ||
            !m_forward->isVisible() || !m_forward->isEnabled())
            return QObject::eventFilter(watched, event);
        m_forward->click();
        return true;
    }

private:
    QPointer<QAbstractButton> m_forward;
};

} // namespace

void pressOnEnter(QWidget& page, QAbstractButton& forward)
{
    page.installEventFilter(new ForwardOnEnter(page, forward));
}

void readableByKeyboard(QPlainTextEdit& text)
{
    text.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text.setFocusPolicy(Qt::StrongFocus);
    // The style draws the text box's frame alike with and without the focus.
    text.setStyleSheet(QStringLiteral("QPlainTextEdit { border: 2px solid palette(mid); }"
                                      "QPlainTextEdit:focus { border: 2px solid palette(highlight); }"));
}
