#pragma once

#include <QProxyStyle>

namespace app {

// The programs' style: the platform's own, with scroll bars whose handle stands out from its track (more than
// 3:1), where the base style paints both in nearly the same light grey and a list looks as if it would not
// scroll, and a page tab with the keyboard focus framed plainly, where the base style only tints it.
class FormStyle : public QProxyStyle
{
    Q_OBJECT
public:
    explicit FormStyle(QStyle* base);

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Makes FormStyle the application's style, once.
void useFormStyle();

} // namespace app
