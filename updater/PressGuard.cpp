#include "PressGuard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace {

class PressGuard : public QObject
{
public:
    explicit PressGuard(QAbstractButton& button) : QObject(&button) { button.installEventFilter(this); }

    void start() { m_since.start(); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            if (m_since.isValid() && m_since.elapsed() < QApplication::doubleClickInterval())
                return true;
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_since;
};

} // namespace

void ignorePressesForAMoment(QAbstractButton& button)
{
    auto* guard = button.findChild<PressGuard*>(QString(), Qt::FindDirectChildrenOnly);
    if (!guard)
        guard = new PressGuard(button); // owned by the button
    guard->start();
}
