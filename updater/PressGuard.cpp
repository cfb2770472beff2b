#include "PressGuard.h"

#include "app/gui/BlockingStep.h"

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
        if (app::isPressOrKey(*event) && m_since.isValid() &&
            m_since.elapsed() < QApplication::doubleClickInterval())
            return true;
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
