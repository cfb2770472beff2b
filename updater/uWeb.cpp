#include "uWeb.h"

#include "app/gui/FormControls.h"

#include "HttpClient.h"
#include "Installation.h"
#include "ModuleStore.h"
#include "Proxy.h"
#include "RunState.h"
#include "TempArchives.h"
#include "Texts.h"
#include "ULog.h"
#include "VersionDetails.h"
#include "app/ProgramFolder.h"
#include "uAciklama.h"
#include "uAna.h"
#include "uGenel.h"
#include "uModuller.h"

#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/Guarded.h"
#include "app/gui/Cursor.h"
#include "app/gui/Forms.h"
#include "engine/database.h"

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

using namespace Qt::StringLiterals;

QPointer<TfWeb> fWeb;

namespace {

// Announced sizes at or below this are asked for again: a server that is still writing the archive answers
// with a stub first.
constexpr int32_t smallArchiveBytes = 10000;
constexpr int sizeAttempts = 10;
constexpr int overallUnitsPerModule = 100;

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

void applyProxy(HttpClient& client)
{
    if (ProxyInUse)
        client.setProxy(ProxyHost, ProxyPortText.toInt());
    else
        client.setProxy(QString(), 0);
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
    ScrollBox1->setGeometry(8, 26, 372, TfModuller::scrollBoxHeight);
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
    applyProxy(*IdHTTP1);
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
    HttpClient client; // a client of its own for each request
    applyProxy(client);
    WgetProxySwitch = proxy::wgetSwitchFor(ProxyInUse);
    const HttpResponse response = client.head(Url);
    if (response.status == 404 || response.contentLength < 0)
        return -1;
    return int32_t(std::min<qint64>(response.contentLength, INT32_MAX));
}

int32_t TfWeb::DosyaBoyut(const QString& ModuleName)
{
    const QFileInfo file(temporaryFolder() + ModuleName + u".tmp"_s);
    return file.exists() ? int32_t(std::min<qint64>(file.size(), INT32_MAX)) : 0;
}

void TfWeb::bbtnileriClick()
{
    app::guarded([this] { downloadModules(); });
}

QList<int32_t> TfWeb::announcedSizes()
{
    const EditionRecord& r = edition();
    QList<int32_t> sizes(r.ModuleCount, 0);
    for (int i = 0; i < r.ModuleCount; ++i) {
        if (!r.ModuleSelected[i])
            continue;
        int32_t size = 0;
        for (int attempt = 0; attempt < sizeAttempts; ++attempt) {
            size = GetFileSize(r.WebBaseUrl + r.ModuleNames[i] + u".rar"_s);
            if (size > smallArchiveBytes || size == -1)
                break;
        }
        sizes[i] = size == -1 ? 0 : size;
        ggGenel->setMaximum(ggGenel->maximum() + overallUnitsPerModule);
    }
    return sizes;
}

bool TfWeb::downloadAndStore(int index, int32_t expectedSize)
{
    const EditionRecord& r = edition();
    const QString name = r.ModuleNames[index];
    lblModul->setText(name);
    setRunState(index);
    DosyaSil(temporaryFolder(), name);
    const bool ran = fAna->GetInetFile(r.WebBaseUrl + name + u".rar"_s, temporaryFolder() + name + u".tmp"_s,
                                       expectedSize);
    if (!ran || DosyaBoyut(name) != expectedSize) {
        WriteLog(name + texts::logNotVerified());
        return false;
    }
    bool passed = false;
    try {
        passed = TempdenCikart(name, QString(), u"t"_s);
    } catch (const std::exception&) {
        passed = false; // an error during the test is a failed test, reported below
    }
    if (!passed) {
        WriteLog(name + texts::logArchiveNotVerified());
        return false;
    }
    // A failure to store is logged there and is no reason to ask for a retry.
    ModuleStore& store = *ModuleStore::current();
    store.TempToYerelSQL(*store.qrySil, r.WebVersions[index], r.WebVersionDates[index], name, this);
    return true;
}

void TfWeb::downloadModules()
{
    const EditionRecord& r = edition();
    lblModul->show();
    lblGenel->show();
    ggModul->show();
    ggGenel->show();
    bbtnDetay->hide();
    bbtnileri->hide();
    bbtnVazgec->move(bbtnileri->pos());
    lblAciklama->setText(texts::webLoading());
    lblAciklama->show();
    ggGenel->setMaximum(0);

    const QList<int32_t> expected = announcedSizes();
    ggGenel->setValue(0);
    ModuleStore& store = *ModuleStore::current();
    ModuleStore::YerelSQLParametreBaglan(*store.dbTempToYerelSQL);

    bool failed = false;
    for (int i = 0; i < r.ModuleCount; ++i) {
        if (!r.ModuleSelected[i])
            continue;
        // Once the end of the program is requested (the local connection's warning, for one) nothing more
        // is downloaded and the terminal update does not run: the program ends when this handler returns.
        if (app::application().terminated())
            return;
        if (!downloadAndStore(i, expected[i]))
            failed = true;
        ggGenel->setValue(ggGenel->value() + overallUnitsPerModule);
        app::processMessages();
    }

    if (failed && app::warningYesNo(texts::retryQuestion()) == app::DialogButton::Yes) {
        WriteLog(texts::clearAll());
        // Replaces this form with a new one; this one goes once this handler has returned.
        fAna->WebToBayiSQL();
        return;
    }

    lblAciklama->setText(texts::downloadsDone());
    store.closeConnections();
    closeByProgram();
    fAna->BayiSQLToTerminal();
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
            const EditionRecord& r = edition();
            for (int i = 0; i < r.ModuleCount; ++i)
                if (r.ModuleSelected[i])
                    GuncellemeDetayYaz(r.ModuleNames[i], r.LocalVersions[i]);
            if (fAciklama)
                fAciklama->trDetay->expandAll();
        }
        if (fAciklama)
            app::showModal(*fAciklama);
    });
}

void TfWeb::GuncellemeDetayYaz(const QString& ModuleName, const QString& Version)
{
    if (!fAciklama || !fAna)
        return;
    try {
        const HttpResponse answer =
            fAna->IdHTTP1->get(versionDetailsAddress(edition().VersionDetailUrl, ModuleName, Version));
        const QStringList versionTexts = versionDetailTexts(answer.body);
        QTreeWidgetItem* node = fAciklama->addModuleNode(ModuleName);
        for (const QString& text : versionTexts)
            fAciklama->addVersionNode(node, text);
    } catch (const std::exception&) {
        // Details are a courtesy: a module the service cannot answer for is left out without a message.
    }
}
