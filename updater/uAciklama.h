#pragma once

#include "app/Dialogs.h"

#include <QDialog>
#include <QIcon>
#include <QList>
#include <QPointer>

class QFrame;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
struct DetailLine;

// The version details of the modules to update, as a tree of modules and their version lines, which can be
// saved as a text file. It frees itself when closed.
class TfAciklama : public QDialog
{
    Q_OBJECT

public:
    explicit TfAciklama(QWidget* parent = nullptr);

    QFrame* Panel1 = nullptr;
    QTreeWidget* trDetay = nullptr;
    QList<QIcon> imgList; // image 0 marks a module node, image 1 a version node
    QPushButton* bbtnSakla = nullptr;
    QPushButton* bbtnKapat = nullptr;
    app::SaveDialog sdSave;

    QTreeWidgetItem* addModuleNode(const QString& text);
    void addVersionNode(QTreeWidgetItem* moduleNode, const QString& text);
    // Opens every module node, so that all the details show.
    void expandAll();

    // Every node in tree order with its depth.
    QList<DetailLine> detailLines() const;

public slots:
    void bbtnSaklaClick();
    void bbtnKapatClick();
};

extern QPointer<TfAciklama> fAciklama;
