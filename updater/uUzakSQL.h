#pragma once

#include "StatusSink.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QPushButton;

// The progress form of the central update: the modules whose archives are copied from the central database,
// and a status line. Modeless; frees itself when closed. Only the update's own steps close it: the close box
// asks the cancel question instead, so the form is never freed while the update still writes to it.
class TfUzakSQL : public QDialog, public StatusSink
{
    Q_OBJECT

public:
    explicit TfUzakSQL(QWidget* parent = nullptr);
    ~TfUzakSQL() override;

    QLabel* Label1 = nullptr;
    QListWidget* cboxModuller = nullptr;
    QLabel* lblAciklama = nullptr;
    QPushButton* bbtnVazgec = nullptr;

    // The modules of the central update, those newer on the central server checked.
    void showModules(const QStringList& titles, const QList<bool>& selected);
    // The status line under the list, shown from the first text on.
    void showStatus(const QString& text) override;

    void closeByProgram();

public slots:
    void bbtnVazgecClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    bool m_closingByProgram = false;
};

// The open central update form, if any.
extern QPointer<TfUzakSQL> fUzakSQL;
