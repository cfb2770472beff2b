#include "uAciklama.h"

#include "VersionDetails.h"
#include "app/gui/FormControls.h"
#include "app/gui/Glyphs.h"
#include "core/Texts.h"

#include "app/Guarded.h"
#include "app/gui/Forms.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

#include <functional>

using namespace Qt::StringLiterals;

QPointer<TfAciklama> fAciklama;

TfAciklama::TfAciklama(QWidget* parent) : QDialog(parent), sdSave(texts::detailsFilter())
{
    setObjectName(u"fAciklama"_s);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(texts::detailsCaption());
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(460, 340);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setGeometry(4, 4, 452, 292);
    trDetay = new QTreeWidget(Panel1);
    trDetay->setObjectName(u"trDetay"_s);
    trDetay->setGeometry(4, 4, 444, 284);
    trDetay->setHeaderHidden(true);
    trDetay->setIndentation(19);
    trDetay->setEditTriggers(QAbstractItemView::NoEditTriggers);

    imgList = {app::glyphIcon(QStyle::SP_DirIcon), app::glyphIcon(QStyle::SP_FileIcon)};

    bbtnSakla = glyphButton(this, u"bbtnSakla"_s, texts::saveDetails(), QStyle::SP_DialogSaveButton);
    bbtnSakla->setGeometry(270, 304, 90, 28);
    bbtnKapat = glyphButton(this, u"bbtnKapat"_s, texts::close(), QStyle::SP_DialogCloseButton);
    bbtnKapat->setGeometry(366, 304, 90, 28);

    connect(bbtnSakla, &QPushButton::clicked, this, &TfAciklama::bbtnSaklaClick);
    connect(bbtnKapat, &QPushButton::clicked, this, &TfAciklama::bbtnKapatClick);
    app::centreOnDesktop(*this);
}

QTreeWidgetItem* TfAciklama::addModuleNode(const QString& text)
{
    auto* node = new QTreeWidgetItem(trDetay, QStringList{text});
    node->setIcon(0, imgList[0]);
    return node;
}

void TfAciklama::addVersionNode(QTreeWidgetItem* moduleNode, const QString& text)
{
    auto* node = new QTreeWidgetItem(moduleNode, QStringList{text});
    node->setIcon(0, imgList[1]); // the same image selected or not
}

QList<DetailLine> TfAciklama::detailLines() const
{
    QList<DetailLine> lines;
    const std::function<void(const QTreeWidgetItem*, int)> add = [&](const QTreeWidgetItem* node, int level) {
        lines.append({level, node->text(0)});
        for (int i = 0; i < node->childCount(); ++i)
            add(node->child(i), level + 1);
    };
    for (int i = 0; i < trDetay->topLevelItemCount(); ++i)
        add(trDetay->topLevelItem(i), 0);
    return lines;
}

void TfAciklama::bbtnSaklaClick()
{
    if (!sdSave.execute())
        return;
    // A failed write is shown in the error box; the form stays open for another try.
    app::guarded([this] { saveVersionDetails(sdSave.fileName(), detailLines()); });
}

void TfAciklama::bbtnKapatClick()
{
    close();
}

void TfAciklama::expandAll()
{
    trDetay->expandAll();
}
