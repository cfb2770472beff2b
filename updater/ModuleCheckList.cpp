#include "ModuleCheckList.h"

#include <QListWidget>
#include <QScrollArea>

using namespace Qt::StringLiterals;

QListWidget* moduleCheckList(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(u"cboxModuller"_s);
    list->setEnabled(false);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSpacing(0);
    // White as the scroll box around it, also while disabled: the user sees the marks on the box's white.
    QPalette palette = list->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, Qt::white);
    list->setPalette(palette);
    return list;
}

QListWidget* createModuleCheckList(QScrollArea* scrollBox)
{
    scrollBox->setObjectName(u"ScrollBox1"_s);
    scrollBox->setFixedHeight(moduleScrollBoxHeight);
    // The list fills the box's width (less the scroll bar when it scrolls); its height is that of its items.
    scrollBox->setWidgetResizable(true);
    scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox->setStyleSheet(u"QScrollArea { background: white; }"_s);
    QListWidget* list = moduleCheckList(nullptr);
    scrollBox->setWidget(list);
    return list;
}

void fitModuleCheckList(QListWidget* list)
{
    list->setFixedHeight(list->count() * moduleItemHeight);
}

QListWidgetItem* addModuleItem(QListWidget* list, const QString& title, bool checked)
{
    auto* item = new QListWidgetItem(title, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A width of 0 leaves the width to the list; only the height is fixed.
    item->setSizeHint(QSize(0, moduleItemHeight));
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}
