#include "app/gui/Cursor.h"

#include <QApplication>
#include <QCursor>

namespace app {

HourglassCursor::HourglassCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

HourglassCursor::~HourglassCursor()
{
    QApplication::restoreOverrideCursor();
}

void processMessages()
{
    QCoreApplication::processEvents();
}

} // namespace app
