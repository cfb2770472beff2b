#include "app/gui/GuiApplication.h"

#include "app/gui/Mnemonics.h"

#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

namespace app {
namespace {

QString startingProgram;
QtMessageHandler qtHandler = nullptr;

// While Qt opens the display: a display that is named but cannot be opened is fatal to Qt (an abort and a
// core dump); the program ends with its own line instead. Qt's warnings before it still say why.
void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtFatalMsg) {
        if (qtHandler)
            qtHandler(type, context, message);
        return;
    }
    std::fputs((startingProgram + u": Bu program grafik bir ekran gerektirir; ekran açılamadı."_s + u'\n')
                   .toUtf8()
                   .constData(),
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

// Runs before QApplication's constructor, which needs the display.
int& argcWithDisplay(int& argc, const QString& programName)
{
    if (!graphicalDisplayNamed()) {
        std::fputs((noDisplayLine(programName) + u'\n').toUtf8().constData(), stderr);
        std::exit(1);
    }
    startingProgram = programName;
    qtHandler = qInstallMessageHandler(startupMessages);
    return argc;
}

} // namespace

GuiApplication::GuiApplication(int& argc, char** argv, const QString& programName)
    : QApplication(argcWithDisplay(argc, programName), argv)
{
    qInstallMessageHandler(qtHandler);
    setApplicationName(programName);
    prepareForms();
}

GuiApplication::~GuiApplication() = default;

bool graphicalDisplayNamed()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

QString noDisplayLine(const QString& programName)
{
    return programName +
           u": Bu program grafik bir ekran gerektirir; DISPLAY ve WAYLAND_DISPLAY tanımlı değil."_s;
}

QFont formFont()
{
    QFont font(u"DejaVu Sans Condensed"_s);
    font.setPixelSize(10);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

void prepareForms()
{
    QApplication::setFont(formFont());
    TurkishMnemonics::install();
}

} // namespace app
