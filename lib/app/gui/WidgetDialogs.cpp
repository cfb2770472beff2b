#include "app/gui/WidgetDialogs.h"

#include "app/AppTexts.h"
#include "app/RegionalLocale.h"
#include <QApplication>

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include <map>

using namespace Qt::StringLiterals;

namespace app {
namespace {

QString captionFor(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning:
        return texts::warningCaption();
    case DialogKind::Confirmation:
        return texts::confirmationCaption();
    case DialogKind::Information:
        return texts::informationCaption();
    case DialogKind::Error:
        return texts::errorCaption();
    case DialogKind::Plain:
        break;
    }
    return QCoreApplication::applicationName();
}

QMessageBox::Icon iconFor(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning:
        return QMessageBox::Warning;
    case DialogKind::Confirmation:
        return QMessageBox::Question;
    case DialogKind::Information:
        return QMessageBox::Information;
    case DialogKind::Error:
        return QMessageBox::Critical;
    case DialogKind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

QString textFor(DialogButton button)
{
    switch (button) {
    case DialogButton::Ok:
        return texts::okButton();
    case DialogButton::Cancel:
        return texts::cancelButton();
    case DialogButton::Yes:
        return texts::yesButton();
    case DialogButton::No:
        return texts::noButton();
    case DialogButton::None:
        break;
    }
    return QString();
}

QMessageBox::ButtonRole roleFor(DialogButton button)
{
    switch (button) {
    case DialogButton::Ok:
        return QMessageBox::AcceptRole;
    case DialogButton::Yes:
        return QMessageBox::YesRole;
    case DialogButton::No:
        return QMessageBox::NoRole;
    default:
        return QMessageBox::RejectRole;
    }
}

// "description|pattern|description|pattern" as the file dialog's filters ("description (pattern)"); a
// description that already shows its pattern in parentheses is taken as it is.
QString fileDialogFilters(const QString& filter)
{
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts[i];
        const QString& pattern = parts[i + 1];
        filters.append(description.trimmed().endsWith(u')') ? description
                                                            : description + u" ("_s + pattern + u')');
    }
    return filters.join(u";;"_s);
}

} // namespace

void FileListDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    const auto* files = qobject_cast<const QFileSystemModel*>(index.model());
    if (!files)
        return;
    switch (index.column()) {
    case sizeColumn:
        if (!files->isDir(index))
            option->text = regionalLocale().formattedDataSize(files->size(index));
        break;
    case typeColumn: {
        const QFileInfo info = files->fileInfo(index);
        if (info.isDir())
            option->text = texts::folderType();
        else if (info.suffix().isEmpty())
            option->text = texts::fileType();
        else
            option->text = texts::fileTypeOfSuffix().arg(info.suffix().toUpper());
        break;
    }
    case dateColumn:
        option->text = regionalLocale().toString(files->lastModified(index), QLocale::ShortFormat);
        break;
    default:
        break;
    }
}

namespace {

// Every column of the detailed file list but the name as wide as its header and its texts, and the dialog
// wide enough for them; again whenever a folder's entries have come in.
void showWholeColumns(QFileDialog& dialog)
{
    auto* list = dialog.findChild<QTreeView*>(u"treeView"_s);
    if (!list)
        return;
    QHeaderView* header = list->header();
    int total = 0;
    for (int section = 0; section < header->count(); ++section) {
        if (section > 0)
            list->resizeColumnToContents(section);
        const int needed = header->sectionSizeHint(section);
        if (header->sectionSize(section) < needed)
            header->resizeSection(section, needed);
        if (!header->isSectionHidden(section))
            total += header->sectionSize(section);
    }
    const int missing = total + list->frameWidth() * 2 + list->verticalScrollBar()->sizeHint().width() -
                        list->viewport()->width();
    if (missing > 0)
        dialog.resize(dialog.width() + missing, dialog.height());
}

} // namespace

std::optional<QString> WidgetDialogs::askSaveFileName(const SaveFileRequest& request)
{
    FileListDelegate turkishList;
    QFileDialog dialog(QApplication::activeWindow(), texts::saveAsCaption(), QString(),
                       fileDialogFilters(request.filter));
    dialog.setObjectName(u"saveFileDialog"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOptions(QFileDialog::DontConfirmOverwrite | QFileDialog::DontUseNativeDialog);
    // The file list's sizes, types and dates in Turkish, not in the system's language (under the C locale
    // the month and the types would be named in English).
    dialog.setItemDelegate(&turkishList);
    QTimer::singleShot(0, &dialog, [&dialog] { showWholeColumns(dialog); });
    if (auto* files = dialog.findChild<QFileSystemModel*>())
        QObject::connect(files, &QFileSystemModel::directoryLoaded, &dialog,
                         [&dialog] { showWholeColumns(dialog); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() ||
        dialog.selectedFiles().first().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

DialogButton WidgetDialogs::show(const DialogRequest& request)
{
    QMessageBox box(iconFor(request.kind), captionFor(request.kind), request.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    std::map<QAbstractButton*, DialogButton> answers;
    for (DialogButton b : request.buttons) {
        QPushButton* pushButton = box.addButton(textFor(b), roleFor(b));
        answers[pushButton] = b;
        if (answers.size() == 1)
            box.setDefaultButton(pushButton);
    }
    box.exec();
    const auto it = answers.find(box.clickedButton());
    // Closing the box by its title bar counts as cancelled, as a dismissed Windows box does.
    return it == answers.end() ? DialogButton::Cancel : it->second;
}

} // namespace app
