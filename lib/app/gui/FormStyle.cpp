#include "app/gui/FormStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionSlider>

namespace app {
namespace {

// Track 0.79 and handle 0.18 relative luminance: 3.6:1; the pressed or hovered handle 5:1.
const QColor track(230, 230, 230);
const QColor handle(118, 118, 118);
const QColor activeHandle(96, 96, 96);

} // namespace

FormStyle::FormStyle(QStyle* base) : QProxyStyle(base) {}

void FormStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   QPainter* painter, const QWidget* widget) const
{
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (control != CC_ScrollBar || !bar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    // The base style paints the frame and the arrow buttons; the track between them and the handle are ours.
    QStyleOptionSlider arrows = *bar;
    arrows.subControls &= ~SC_ScrollBarSlider;
    QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
    const QRect groove = subControlRect(control, bar, SC_ScrollBarGroove, widget);
    const QRect slider = subControlRect(control, bar, SC_ScrollBarSlider, widget);
    painter->save();
    if (bar->subControls & SC_ScrollBarGroove)
        painter->fillRect(groove, track);
    if ((bar->subControls & SC_ScrollBarSlider) && slider.isValid() && bar->maximum > bar->minimum) {
        const bool active =
            (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_Sunken | State_MouseOver));
        const bool horizontal = bar->orientation == Qt::Horizontal;
        // A thin gap to the track's edges, so the handle reads as a bar lying in it.
        painter->fillRect(
            slider.adjusted(horizontal ? 0 : 2, horizontal ? 2 : 0, horizontal ? 0 : -2, horizontal ? -2 : 0),
            active ? activeHandle : handle);
    }
    painter->restore();
}

void FormStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                            const QWidget* widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_TabBarTabLabel || !(option->state & State_HasFocus))
        return;
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(option->rect).adjusted(3, 3, -3, -3));
    painter->restore();
}

void useFormStyle()
{
    if (qobject_cast<FormStyle*>(QApplication::style()))
        return;
    QStyle* base = QStyleFactory::create(QApplication::style()->name());
    QApplication::setStyle(new FormStyle(base));
}

} // namespace app
