#include "app/gui/GuiApplication.h"

#include "app/AppTexts.h"
#include "app/RunAndWait.h"
#include "app/gui/FormStyle.h"
#include "app/gui/Mnemonics.h"

#include <QAbstractItemView>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QThread>
#include <QTranslator>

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
    std::fputs((startingProgram + app::texts::displayNotOpened() + u'\n').toUtf8().constData(), stderr);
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

// Qt's own texts in Turkish, whatever the user's locale: the programs speak Turkish only. Without the
// translation files (the system's Qt translations package) Qt's texts stay English and nothing else changes.
void installQtTranslations()
{
    QCoreApplication* const application = QCoreApplication::instance();
    if (!application || application->findChild<QTranslator*>(u"qtTurkish"_s))
        return;
    auto* translator = new QTranslator(application);
    translator->setObjectName(u"qtTurkish"_s);
    if (translator->load(QLocale(QLocale::Turkish, QLocale::Turkey), u"qtbase"_s, u"_"_s,
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}

// The disabled module lists are the users' only view of what will be installed: their text stays grey, but
// at 5.2:1 on the classic window colour (212, 208, 200) and 8:1 on white, where the style's grey gives 1.2:1
// and 1.9:1.
void makeDisabledListsReadable()
{
    const QColor text(80, 80, 80);
    QPalette lists = QApplication::palette("QAbstractItemView");
    lists.setColor(QPalette::Disabled, QPalette::Text, text);
    lists.setColor(QPalette::Disabled, QPalette::WindowText, text);
    QApplication::setPalette(lists, "QAbstractItemView");
}

// A child shown in a terminal window takes the keyboard; when it ends the window manager may leave it
// nowhere, and the form the user was working in gets it back.
void returnTheKeyboardAfterVisibleChildren()
{
    setVisibleChildGuard([]() -> std::function<void()> {
        // Windows belong to the GUI thread; a child started from another thread leaves them alone.
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            return {};
        QPointer<QWidget> window = QApplication::activeWindow();
        return [window] {
            // Qt's own idea of the active window is stale here: the focus events wait in the queue.
            if (window && window->isVisible()) {
                window->raise();
                window->activateWindow();
            }
        };
    });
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
    return programName + app::texts::noDisplayNamed();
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
    useFormStyle();
    QApplication::setFont(formFont());
    TurkishMnemonics::install();
    installQtTranslations();
    makeDisabledListsReadable();
    returnTheKeyboardAfterVisibleChildren();
}

} // namespace app
