// The main form's central update: the module tables filled from a central server of the customer network
// (unit uAna). The road does the work; the form shows its progress form.

#include "uAna.h"

#include "ModuleStore.h"
#include "uUzakSQL.h"

#include <QFrame>

void TfAna::MerkezSQLParametreBaglan(engine::Database& Database)
{
    ModuleStore::MerkezSQLParametreBaglan(Database);
}

void TfAna::MerkezSQLToBayiSQL()
{
    if (m_road->centralToStore(*this) == RoadNext::Terminal)
        BayiSQLToTerminal();
}

void TfAna::openCentralProgress(const QStringList& titles, const QList<bool>& selected)
{
    fUzakSQL = new TfUzakSQL(); // owned by the application; frees itself when closed
    fUzakSQL->showModules(titles, selected);
}

void TfAna::discardCentralProgress()
{
    if (fUzakSQL)
        fUzakSQL->deleteLater(); // never shown
}

void TfAna::showCentralProgress()
{
    pBekle->hide();
    hide();
    if (fUzakSQL)
        fUzakSQL->show();
}

void TfAna::closeCentralProgress()
{
    if (fUzakSQL)
        fUzakSQL->closeByProgram();
}

// The central copy's status goes to its progress form while that is open; a cancelled one is gone.
void TfAna::showStatus(const QString& text)
{
    if (fUzakSQL)
        fUzakSQL->showStatus(text);
}

void TfAna::hideStatus()
{
    if (fUzakSQL)
        fUzakSQL->hideStatus();
}
