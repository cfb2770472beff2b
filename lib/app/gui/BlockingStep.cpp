#include "app/gui/BlockingStep.h"

#include <QEvent>
#include <QGuiApplication>

namespace app {
namespace {

class InputDrop : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (isPressOrKey(*event))
            return true;
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

bool isPressOrKey(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return true;
    default:
        return false;
    }
}

void runBlockingStep(const std::function<void()>& step)
{
    step();
    dropQueuedInput();
}

void dropQueuedInput()
{
    InputDrop drop;
    QCoreApplication::instance()->installEventFilter(&drop);
    // Delivers what is queued, asks the window system for everything it sent before this moment, and
    // delivers that too: all of it was made while the step ran.
    QGuiApplication::sync();
    QCoreApplication::instance()->removeEventFilter(&drop);
}

} // namespace app
