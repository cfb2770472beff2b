#pragma once

// Whether the texts of a form's controls fit the controls as they are laid out. Show the form first: text
// boxes know whether they need their scroll bars only once they have been laid out.

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

// The room a list row gives its text, as the common style lays a row out: the visible width less the check
// box, when the item has one, and the text margins on both sides.
inline int listTextRoom(const QListWidget& list, const QListWidgetItem& item)
{
    const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
    // Items are checkable by default; the box shows only on those that hold a check state.
    const int checkBox =
        item.data(Qt::CheckStateRole).isValid()
            ? list.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &list) + 2 * margin
            : 0;
    return list.viewport()->width() - checkBox - 2 * margin;
}

// The controls (and list items) whose text is cut off: wider than the control, a list row wider than the
// list's visible area or lower than its row, a row out of reach below a list that cannot scroll, or a text
// box that needs a scroll bar for its text. Empty when everything fits.
inline QStringList controlsWithCutText(const QWidget& form)
{
    // A layout places its controls only once it is shown: a control it holds has no size of its own before.
    const auto unplaced = [&form](const QWidget* control) {
        return control->parentWidget() && control->parentWidget()->layout() && !control->isVisibleTo(&form);
    };
    QStringList cut;
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (!label->text().isEmpty() && !label->wordWrap() && !unplaced(label) &&
            (label->sizeHint().width() > label->width() ||
             label->fontMetrics().height() > label->contentsRect().height()))
            cut.append(label->objectName());
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty() && !unplaced(button) && button->sizeHint().width() > button->width())
            cut.append(button->objectName());
    for (const QComboBox* box : form.findChildren<QComboBox*>())
        if (box->sizeHint().width() > box->width())
            cut.append(box->objectName());
    for (const QGroupBox* box : form.findChildren<QGroupBox*>())
        if (box->minimumSizeHint().width() > box->width())
            cut.append(box->objectName());
    for (const QTabWidget* tabs : form.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabBar()->fontMetrics().horizontalAdvance(tabs->tabText(i).remove(QLatin1Char('&'))) >=
                    tabs->tabBar()->tabRect(i).width() ||
                tabs->tabBar()->tabRect(i).right() >= tabs->width())
                cut.append(tabs->objectName() + QLatin1Char('/') + tabs->tabText(i));
    for (const QListWidget* list : form.findChildren<QListWidget*>()) {
        const bool scrolls = list->isEnabled() && list->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        for (int i = 0; i < list->count(); ++i) {
            const QListWidgetItem& item = *list->item(i);
            const QRect row = list->visualItemRect(&item);
            if (list->fontMetrics().horizontalAdvance(item.text()) > listTextRoom(*list, item) ||
                list->fontMetrics().height() > row.height() ||
                (!scrolls && row.bottom() >= list->viewport()->height()))
                cut.append(list->objectName() + QLatin1Char('/') + item.text());
        }
    }
    for (const QPlainTextEdit* text : form.findChildren<QPlainTextEdit*>())
        if (text->horizontalScrollBar()->maximum() > 0 || text->verticalScrollBar()->maximum() > 0)
            cut.append(text->objectName());
    return cut;
}
