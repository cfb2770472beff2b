#include "app/gui/FormControls.h"

#include "app/gui/Glyphs.h"

#include <QLabel>
#include <QLineEdit>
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
