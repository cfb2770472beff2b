#pragma once

#include <QApplication>
#include <QString>

namespace app {

// The application object of the programs with windows. Before Qt's own start it makes sure there is a display
// to show them on: without one it prints a single line and ends with status 1, where Qt would abort with a
// core dump.
class GuiApplication : public QApplication
{
public:
    GuiApplication(int& argc, char** argv, const QString& programName);
    ~GuiApplication() override;
};

// Whether the environment names a display: an X11 or a Wayland one, or a Qt platform chosen by hand.
bool graphicalDisplayNamed();
// The one line a program prints when it has no display for its windows.
QString noDisplayLine(const QString& programName);

// What every form of the programs relies on: the accelerators that follow Turkish letters. Tests call it on
// their own application.
void prepareForms();

} // namespace app
