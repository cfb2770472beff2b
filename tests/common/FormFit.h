#pragma once

// Whether the texts of a form's controls fit the controls as they are laid out.

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QStringList>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QWidget>

// The controls (and list items) whose text is cut off: wider than the control, or a list item wider than the
// list's visible area. Empty when everything fits.
inline QStringList controlsWithCutText(const QWidget& form)
{
    QStringList cut;
    for (const QLabel* label : form.findChildren<QLabel*>())
        if (!label->text().isEmpty() && label->sizeHint().width() > label->width())
            cut.append(label->objectName());
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>())
        if (!button->text().isEmpty() && button->sizeHint().width() > button->width())
            cut.append(button->objectName());
    for (const QComboBox* box : form.findChildren<QComboBox*>())
        if (box->sizeHint().width() > box->width())
            cut.append(box->objectName());
    for (const QTabWidget* tabs : form.findChildren<QTabWidget*>())
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabBar()->fontMetrics().horizontalAdvance(tabs->tabText(i).remove(QLatin1Char('&'))) >=
                    tabs->tabBar()->tabRect(i).width() ||
                tabs->tabBar()->tabRect(i).right() >= tabs->width())
                cut.append(tabs->objectName() + QLatin1Char('/') + tabs->tabText(i));
    for (const QListWidget* list : form.findChildren<QListWidget*>()) {
        const int indicator = list->style()->pixelMetric(QStyle::PM_IndicatorWidth) +
                              2 * list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 8;
        for (int i = 0; i < list->count(); ++i)
            if (list->fontMetrics().horizontalAdvance(list->item(i)->text()) + indicator >
                list->viewport()->width())
                cut.append(list->objectName() + QLatin1Char('/') + list->item(i)->text());
    }
    return cut;
}
