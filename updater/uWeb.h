#pragma once

#include "WebDownload.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>

class HttpClient;
class UpdateRoad;
class QFrame;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QScrollArea;

// The web download form: sizes, downloads, tests and stores the archives of the modules that are newer on the
// update server, then hands over to the terminal update. Modeless; frees itself when closed.
class TfWeb : public QDialog, public WebDownloadView
{
    Q_OBJECT

public:
    explicit TfWeb(QWidget* parent = nullptr);
    ~TfWeb() override;

    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QListWidget* cboxModuller = nullptr;
    QLabel* lblAciklama = nullptr;
    QLabel* lblModul = nullptr;
    QProgressBar* ggModul = nullptr;
    QLabel* lblGenel = nullptr;
    QProgressBar* ggGenel = nullptr;
    QPushButton* bbtnDetay = nullptr;
    QPushButton* bbtnVazgec = nullptr;
    QPushButton* bbtnileri = nullptr;
    HttpClient* IdHTTP1 = nullptr;

    // The size the server announces for the address; -1 for 404 or no announced size. Other failures raise
    // HttpError.
    int32_t GetFileSize(const QString& Url);
    // The size of the module's temporary file; 0 when there is none.
    int32_t DosyaBoyut(const QString& ModuleName);

    // The road this form's download belongs to (its client answers the details), and what follows the
    // download, called from this form's handler.
    void followRoad(UpdateRoad& road, std::function<void(RoadNext)> next);

    void fitListToItems();
    // The modules of the web update, those newer on the update server checked.
    void showModules(const QStringList& titles, const QList<bool>& selected);

    // The status line under the list.
    void showStatus(const QString& text) override;
    // The module gauge starts again for a download of this many bytes.
    void downloadStarts(int expectedBytes) override;

    // Adds the module's details from the update server to the open details form; a module whose request fails
    // gets no node, and a failure while its nodes are added keeps those added so far. Nothing is shown.
    void GuncellemeDetayYaz(const QString& ModuleName, const QString& Version);

    // Closes the form from the update's own steps; the user cannot close it (no title-bar buttons, no Esc).
    void closeByProgram() override;

    void moduleStarts(const QString& moduleName) override;
    void overallGrows(int units) override;
    void overallRestarts() override;
    void overallAdvances(int units) override;

public slots:
    void bbtnileriClick();
    void bbtnVazgecClick();
    void bbtnDetayClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormCreate();
    void downloadModules();

    bool m_closingByProgram = false;
    QPointer<UpdateRoad> m_road;
    std::function<void(RoadNext)> m_next;
};

// The open web download form, if any.
extern QPointer<TfWeb> fWeb;
