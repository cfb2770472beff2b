#include "uWeb.h"

#include "app/gui/FormControls.h"

#include "HttpClient.h"
#include "ModuleCheckList.h"
#include "PressGuard.h"
#include "Proxy.h"
#include "UpdateRoad.h"
#include "VersionDetails.h"
#include "WebDownload.h"
#include "app/ProgramFolder.h"
#include "core/Texts.h"
#include "uAciklama.h"
#include "uGenel.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/Guarded.h"
#include "app/gui/BlockingStep.h"
#include "app/gui/Cursor.h"
#include "app/gui/Forms.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

using namespace Qt::StringLiterals;

QPointer<TfWeb> fWeb;

namespace {

QProgressBar* gauge(QWidget* parent, const QString& name, const QString& colour)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Highlight, QColor(colour));
    bar->setPalette(palette);
    return bar;
}

} // namespace

TfWeb::TfWeb(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"fWeb"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts::webCaption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(400, 300);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setGeometry(6, 6, 388, 196);
    Label1 = boldLabel(Panel1, u"Label1"_s, texts::listHeading());
    Label1->setGeometry(8, 4, 300, 18);
    ScrollBox1 = new QScrollArea(Panel1);
    ScrollBox1->setGeometry(8, 26, 372, moduleScrollBoxHeight);
    cboxModuller = createModuleCheckList(ScrollBox1);

    lblAciklama = boldLabel(this, u"lblAciklama"_s, QString(), u"blue"_s);
    lblAciklama->setGeometry(8, 204, 384, 18);
    lblAciklama->hide();
    lblModul = boldLabel(this, u"lblModul"_s, texts::webModule());
    lblModul->setGeometry(8, 224, 160, 16);
    lblModul->hide();
    ggModul = gauge(this, u"ggModul"_s, u"blue"_s);
    ggModul->setGeometry(8, 240, 160, 14);
    ggModul->hide();
    lblGenel = boldLabel(this, u"lblGenel"_s, texts::webOverall());
    lblGenel->setGeometry(8, 258, 160, 16);
    lblGenel->hide();
    ggGenel = gauge(this, u"ggGenel"_s, u"navy"_s);
    ggGenel->setGeometry(8, 274, 160, 14);
    ggGenel->hide();

    bbtnDetay = glyphButton(this, u"bbtnDetay"_s, texts::details(), QStyle::SP_FileDialogInfoView);
    bbtnDetay->setGeometry(112, 262, 90, 28);
    bbtnVazgec = glyphButton(this, u"bbtnVazgec"_s, texts::cancel(), QStyle::SP_DialogCancelButton);
    bbtnVazgec->setGeometry(208, 262, 90, 28);
    bbtnileri = glyphButton(this, u"bbtnileri"_s, texts::next(), QStyle::SP_ArrowRight, true);
    bbtnileri->setGeometry(304, 262, 90, 28);

    IdHTTP1 = new HttpClient(this);
    IdHTTP1->setObjectName(u"IdHTTP1"_s);

    connect(bbtnileri, &QPushButton::clicked, this, &TfWeb::bbtnileriClick);
    connect(bbtnVazgec, &QPushButton::clicked, this, &TfWeb::bbtnVazgecClick);
    connect(bbtnDetay, &QPushButton::clicked, this, &TfWeb::bbtnDetayClick);
    // The application owns the form: one still open when the program ends goes with it.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
    app::centreOnDesktop(*this);
    registerStatusSink(StatusForm::Web, this);
    FormCreate();
}

TfWeb::~TfWeb()
{
    unregisterStatusSink(StatusForm::Web, this);
}

void TfWeb::showModules(const QStringList& titles, const QList<bool>& selected)
{
    cboxModuller->clear();
    for (int i = 0; i < titles.size() && i < selected.size(); ++i)
        addModuleItem(cboxModuller, titles[i], selected[i]);
}

void TfWeb::showStatus(const QString& text)
{
    lblAciklama->setText(text);
}

void TfWeb::downloadStarts(int expectedBytes)
{
    ggModul->setValue(0);
    ggModul->setMaximum(expectedBytes);
}

void TfWeb::FormCreate()
{
    proxy::apply(*IdHTTP1);
}

void TfWeb::followRoad(UpdateRoad& road, std::function<void(RoadNext)> next)
{
    m_road = &road;
    m_next = std::move(next);
}

void TfWeb::showEvent(QShowEvent* event)
{
    ggModul->setValue(0);
    ggGenel->setValue(0);
    QDialog::showEvent(event);
}

void TfWeb::fitListToItems()
{
    fitModuleCheckList(cboxModuller);
}

int32_t TfWeb::GetFileSize(const QString& Url)
{
    return ::GetFileSize(Url);
}

int32_t TfWeb::DosyaBoyut(const QString& ModuleName)
{
    return ::DosyaBoyut(ModuleName);
}

void TfWeb::bbtnileriClick()
{
    // Presses made while the download runs were aimed at what the form showed before it.
    app::runBlockingStep([this] { app::guarded([this] { downloadModules(); }); });
}

void TfWeb::downloadModules()
{
    lblModul->show();
    lblGenel->show();
    ggModul->show();
    ggGenel->show();
    bbtnDetay->hide();
    bbtnileri->hide();
    bbtnVazgec->move(bbtnileri->pos());
    // A double click's second press would land on it and ask the cancel question.
    ignorePressesForAMoment(*bbtnVazgec);
    lblAciklama->setText(texts::webLoading());
    lblAciklama->show();
    ggGenel->setMaximum(0);
    WebDownloadView& view = *this;
    // A form opened without a road (never by the program) has nothing chosen.
    const RoadNext next = WebDownload(view, m_road ? m_road->modules() : ModuleSet::of(edition())).run();
    // Copied first: a new download form may replace this one from within the call.
    if (const auto follow = m_next; follow && next != RoadNext::Stop)
        follow(next);
}

void TfWeb::moduleStarts(const QString& moduleName)
{
    lblModul->setText(moduleName);
}

void TfWeb::overallGrows(int units)
{
    ggGenel->setMaximum(ggGenel->maximum() + units);
}

void TfWeb::overallRestarts()
{
    ggGenel->setValue(0);
}

void TfWeb::overallAdvances(int units)
{
    ggGenel->setValue(ggGenel->value() + units);
}

void TfWeb::closeByProgram()
{
    m_closingByProgram = true;
    close();
}

void TfWeb::closeEvent(QCloseEvent* event)
{
    // Only the update's steps end this form: closed by the window manager or Esc it would vanish while the
    // main form is hidden, or be freed under its own running handler.
    if (!m_closingByProgram) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfWeb::reject()
{
    if (m_closingByProgram)
        QDialog::reject();
}

void TfWeb::bbtnVazgecClick()
{
    if (app::warningYesNo(texts::cancelQuestion()) == app::DialogButton::Yes) {
        app::application().halt(0);
        return;
    }
}

void TfWeb::bbtnDetayClick()
{
    app::guarded([this] {
        {
            const app::HourglassCursor hourglass;
            // The requests let window messages run: no second details form and no download may start
            // meanwhile.
            bbtnDetay->setEnabled(false);
            bbtnileri->setEnabled(false);
            const auto enableAgain = qScopeGuard([this] {
                bbtnDetay->setEnabled(true);
                bbtnileri->setEnabled(true);
            });
            fAciklama = new TfAciklama(); // owned by the application; frees itself when closed
            const ModuleSet modules = m_road ? m_road->modules() : ModuleSet();
            for (int i = 0; i < modules.count(); ++i)
                if (modules.selected[i])
                    GuncellemeDetayYaz(modules.names[i], modules.localVersions[i]);
            if (fAciklama)
                fAciklama->expandAll();
        }
        if (fAciklama)
            app::showModal(*fAciklama);
    });
}

void TfWeb::GuncellemeDetayYaz(const QString& ModuleName, const QString& Version)
{
    if (!fAciklama || !m_road)
        return;
    try {
        const HttpResponse answer =
            m_road->httpClient().get(versionDetailsAddress(edition().VersionDetailUrl, ModuleName, Version));
        const QStringList versionTexts = versionDetailTexts(answer.body);
        QTreeWidgetItem* node = fAciklama->addModuleNode(ModuleName);
        for (const QString& text : versionTexts)
            fAciklama->addVersionNode(node, text);
    } catch (const std::exception&) {
        // Details are a courtesy: a module the service cannot answer for is left out without a message.
    }
}
