#pragma once

#include <QApplication>
#include <QFont>
#include <QString>

namespace app {

// The application object of the programs with windows. Before Qt's own start it makes sure there is a display
// to show them on: without one it prints a single line and ends with status 1, where Qt would abort with a
// core dump. Then it prepares the forms (prepareForms).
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

// The font the forms are laid out for. Their controls have fixed pixel sizes, made for an 8-point sans-serif
// whose letters are narrower than those of today's sans-serifs; DejaVu Sans Condensed at 10 pixels is about
// as wide, so that every fixed text fits its control (the installation form's closing request is the
// tightest), and it covers the Turkish letters. A pixel size, so that the texts keep their width at any
// resolution.
QFont formFont();

// What every form of the programs relies on: the application font, the accelerators that follow Turkish
// letters, Qt's own texts in Turkish (file dialogs, the edits' context menus, standard buttons) and disabled
// lists that stay readable. Tests call it on their own application.
void prepareForms();

} // namespace app
