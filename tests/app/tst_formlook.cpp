#include "app/gui/Glyphs.h"
#include "app/gui/GuiApplication.h"
#include "app/gui/WidgetDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <cmath>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

double luminance(QColor c)
{
    const auto channel = [](double v) {
        v /= 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

// The glyphs the forms ask for.
const QList<QPair<const char*, QStyle::StandardPixmap>> formGlyphs{
    {"arrow right", QStyle::SP_ArrowRight},
    {"reload", QStyle::SP_BrowserReload},
    {"apply", QStyle::SP_DialogApplyButton},
    {"cancel", QStyle::SP_DialogCancelButton},
    {"close", QStyle::SP_DialogCloseButton},
    {"help", QStyle::SP_DialogHelpButton},
    {"ok", QStyle::SP_DialogOkButton},
    {"reset", QStyle::SP_DialogResetButton},
    {"save", QStyle::SP_DialogSaveButton},
    {"folder", QStyle::SP_DirIcon},
    {"open folder", QStyle::SP_DirOpenIcon},
    {"detailed view", QStyle::SP_FileDialogDetailedView},
    {"info view", QStyle::SP_FileDialogInfoView},
    {"new folder", QStyle::SP_FileDialogNewFolder},
    {"file", QStyle::SP_FileIcon},
    {"information", QStyle::SP_MessageBoxInformation},
    {"trash", QStyle::SP_TrashIcon},
};

bool hasVisiblePixels(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0)
                return true;
    return false;
}

QImage glyphImage(QStyle::StandardPixmap glyph, int size)
{
    return app::glyphIcon(glyph).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
}

double contrast(QColor a, QColor b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// How the forms look whatever form shows them: Qt's own texts and the disabled lists.
class TestFormLook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { app::prepareForms(); }

    // Qt's standard texts come out Turkish: the edits' context menu and the standard buttons.
    void qtsOwnTextsAreTurkish()
    {
        QLineEdit edit;
        const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
        QStringList texts;
        for (const QAction* action : menu->actions())
            if (!action->isSeparator())
                texts << action->text().remove(u'&').section(u'\t', 0, 0);
        QVERIFY2(!texts.contains(u"Undo"_s) && !texts.contains(u"Paste"_s) &&
                     !texts.contains(u"Select All"_s),
                 qPrintable(texts.join(u", "_s)));
        QVERIFY2(texts.contains(u"Yapıştır"_s), qPrintable(texts.join(u", "_s)));
        QDialogButtonBox buttons(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
        QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), u"İptal"_s);
    }

    // The save dialog speaks Turkish and writes its files' dates in the regional settings the programs read
    // dates with: under the C locale the Turkish ones, without English month names.
    void theSaveDialogIsTurkishWithRegionalDates()
    {
        const QByteArray oldLocale = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        QTemporaryDir folder;
        QFile file(folder.filePath(u"notlar.txt"_s));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QDateTime modified = QFileInfo(file).lastModified();

        QStringList labels;
        QString date;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                labels << label->text();
            auto* dates = dynamic_cast<app::FileListDelegate*>(dialog->itemDelegate());
            QVERIFY(dates);
            QFileSystemModel model;
            const QModelIndex root = model.setRootPath(folder.path());
            QTRY_COMPARE(model.rowCount(root), 1);
            QStyleOptionViewItem option;
            dates->initStyleOption(&option, model.index(0, app::FileListDelegate::dateColumn, root));
            date = option.text;
        });
        app::WidgetDialogs dialogs;
        QCOMPARE(dialogs.askSaveFileName({}), std::nullopt);
        qputenv("LC_ALL", oldLocale);
        QVERIFY2(!labels.contains(u"Look in:"_s) && !labels.contains(u"File name:"_s),
                 qPrintable(labels.join(u", "_s)));
        QCOMPARE(date, QLocale(QLocale::Turkish, QLocale::Turkey).toString(modified, QLocale::ShortFormat));
    }

    // The save dialog's file list names types and sizes in Turkish under the C locale, where Qt's own are
    // English.
    void theSaveDialogsFileListIsTurkish_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a folder's type") << u"arsiv"_s << app::FileListDelegate::typeColumn << u"Klasör"_s;
        QTest::newRow("a file's type by its suffix")
            << u"notlar.txt"_s << app::FileListDelegate::typeColumn << u"TXT Dosyası"_s;
        QTest::newRow("a file without a suffix")
            << u"BENIOKU"_s << app::FileListDelegate::typeColumn << u"Dosya"_s;
        QTest::newRow("a file's size") << u"notlar.txt"_s << app::FileListDelegate::sizeColumn << u"5 bayt"_s;
        QTest::newRow("a folder has no size") << u"arsiv"_s << app::FileListDelegate::sizeColumn << QString();
    }
    void theSaveDialogsFileListIsTurkish()
    {
        QFETCH(QString, entry);
        QFETCH(int, column);
        QFETCH(QString, shown);
        const QByteArray oldLocale = qgetenv("LC_ALL");
        qputenv("LC_ALL", "C");
        const auto restore = qScopeGuard([&] { qputenv("LC_ALL", oldLocale); });
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkdir(u"arsiv"_s));
        for (const QString& name : {u"notlar.txt"_s, u"BENIOKU"_s}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("12345");
        }
        QFileSystemModel model;
        const QModelIndex root = model.setRootPath(folder.path());
        QTRY_COMPARE(model.rowCount(root), 3);
        const QModelIndex at = model.index(folder.filePath(entry), column);
        QVERIFY(at.isValid());
        app::FileListDelegate list;
        QStyleOptionViewItem option;
        list.initStyleOption(&option, at);
        QCOMPARE(option.text, shown);
    }

    // The detailed file list shows every column header whole.
    void theSaveDialogShowsWholeHeaders()
    {
        QStringList cut;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            const auto close = qScopeGuard([dialog] { dialog->reject(); });
            auto* list = dialog->findChild<QTreeView*>(u"treeView"_s);
            QVERIFY(list);
            QTest::qWait(50);
            QHeaderView* header = list->header();
            int right = 0;
            for (int section = 0; section < header->count(); ++section) {
                if (header->isSectionHidden(section))
                    continue;
                const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
                if (header->sectionSize(section) < header->sectionSizeHint(section))
                    cut << title;
                right =
                    std::max(right, header->sectionViewportPosition(section) + header->sectionSize(section));
            }
            if (right > list->viewport()->width())
                cut << u"beyond the list's right edge"_s;
        });
        app::WidgetDialogs dialogs;
        QCOMPARE(dialogs.askSaveFileName({}), std::nullopt);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));
    }

    // Each glyph the forms use is the programs' own (not the style's, which costs the theme look-up and the
    // image plugins), drawn at 16 and 32 pixels, looks unlike every other one at both sizes, and is painted
    // once: the buttons asking for it again get the same icon.
    void theFormsGlyphsArePaintedOnceEach_data()
    {
        QTest::addColumn<QStyle::StandardPixmap>("glyph");
        for (const auto& [name, glyph] : formGlyphs)
            QTest::newRow(name) << glyph;
    }
    void theFormsGlyphsArePaintedOnceEach()
    {
        QFETCH(QStyle::StandardPixmap, glyph);
        const QIcon icon = app::glyphIcon(glyph);
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32}) {
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
            const QImage image = glyphImage(glyph, size);
            QCOMPARE(image.size(), QSize(size, size));
            QVERIFY2(hasVisiblePixels(image), qPrintable(QString::number(size)));
            const QImage stylesOwn = QApplication::style()->standardIcon(glyph).pixmap(size).toImage();
            QVERIFY2(stylesOwn.convertToFormat(QImage::Format_ARGB32) != image,
                     qPrintable(QString::number(size)));
            for (const auto& [otherName, other] : formGlyphs)
                if (other != glyph)
                    QVERIFY2(glyphImage(other, size) != image,
                             qPrintable(u"%1 at %2"_s.arg(QLatin1StringView(otherName)).arg(size)));
        }
        QCOMPARE(app::glyphIcon(glyph).cacheKey(), icon.cacheKey());
    }

    // A disabled list's text, measured on a grab of the list: its darkest pixel against the background, at
    // least 4.5:1 on white (the module check lists) and on the classic window colour (the result lists).
    void aDisabledListsTextIsReadable_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::newRow("on white") << QColor(Qt::white);
        QTest::newRow("on the classic window colour") << QColor(212, 208, 200);
    }
    void aDisabledListsTextIsReadable()
    {
        QFETCH(QColor, background);
        QListWidget list;
        list.resize(300, 60);
        QPalette palette = list.palette();
        palette.setColor(QPalette::Base, background);
        list.setPalette(palette);
        list.addItem(u"MORDELAN 1.0.2.3 Güncellendi"_s);
        list.setEnabled(false);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        const QImage grab = list.viewport()->grab().toImage();
        QColor darkest = background;
        for (int y = 0; y < grab.height(); ++y)
            for (int x = 0; x < grab.width(); ++x)
                if (luminance(grab.pixelColor(x, y)) < luminance(darkest))
                    darkest = grab.pixelColor(x, y);
        QVERIFY2(contrast(darkest, background) >= 4.5,
                 qPrintable(u"text %1 on %2: %3:1"_s.arg(darkest.name(), background.name())
                                .arg(contrast(darkest, background), 0, 'f', 1)));
        QVERIFY(!list.isEnabled());
    }

    // A scroll bar's handle, measured on a grab, stands out from its track by at least 3:1, at rest and
    // under the pointer, in both directions.
    void aScrollBarsHandleStandsOutFromItsTrack_data()
    {
        QTest::addColumn<Qt::Orientation>("orientation");
        QTest::addColumn<bool>("hovered");
        QTest::newRow("vertical") << Qt::Vertical << false;
        QTest::newRow("horizontal") << Qt::Horizontal << false;
        QTest::newRow("vertical under the pointer") << Qt::Vertical << true;
    }
    void aScrollBarsHandleStandsOutFromItsTrack()
    {
        QFETCH(Qt::Orientation, orientation);
        QFETCH(bool, hovered);
        QScrollBar bar(orientation);
        bar.resize(orientation == Qt::Vertical ? QSize(16, 300) : QSize(300, 16));
        bar.setRange(0, 100);
        bar.setPageStep(20);
        bar.setValue(0);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QStyleOptionSlider option;
        option.initFrom(&bar);
        option.orientation = orientation;
        option.minimum = bar.minimum();
        option.maximum = bar.maximum();
        option.sliderPosition = bar.value();
        option.sliderValue = bar.value();
        option.pageStep = bar.pageStep();
        option.singleStep = bar.singleStep();
        option.subControls = QStyle::SC_All;
        const QRect handle =
            bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
        const QRect groove =
            bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
        if (hovered)
            QTest::mouseMove(&bar, handle.center());
        QTest::qWait(50);
        const QImage grab = bar.grab().toImage();
        // The track's middle past the handle, where the handle lies at the start.
        const QPoint trackPoint = orientation == Qt::Vertical
                                      ? QPoint(groove.center().x(), (handle.bottom() + groove.bottom()) / 2)
                                      : QPoint((handle.right() + groove.right()) / 2, groove.center().y());
        const QColor handleColour = grab.pixelColor(handle.center());
        const QColor trackColour = grab.pixelColor(trackPoint);
        QVERIFY2(contrast(handleColour, trackColour) >= 3.0,
                 qPrintable(u"handle %1 on %2: %3:1"_s.arg(handleColour.name(), trackColour.name())
                                .arg(contrast(handleColour, trackColour), 0, 'f', 1)));
    }

    // A page tab that has the keyboard focus is framed: the frame, against the tab, at least 3:1 (the base
    // style's tint alone is 1.1:1).
    void aFocusedPageTabIsFramed()
    {
        QTabWidget pages;
        pages.addTab(new QWidget, u"Bağlan"_s);
        pages.addTab(new QWidget, u"Rapor"_s);
        auto* field = new QLineEdit(pages.widget(0));
        pages.resize(300, 120);
        pages.show();
        QVERIFY(QTest::qWaitForWindowActive(&pages));
        field->setFocus();
        const QImage before = pages.tabBar()->grab().toImage();
        QTest::keyClick(field, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), pages.tabBar());
        const QImage after = pages.tabBar()->grab().toImage();
        // Where the tab was light (not its text), the strongest change the focus brought.
        const QRect tab = pages.tabBar()->tabRect(0);
        double strongest = 1.0;
        for (int y = tab.top(); y <= tab.bottom(); ++y)
            for (int x = tab.left(); x <= tab.right(); ++x)
                if (luminance(before.pixelColor(x, y)) > 0.6)
                    strongest =
                        std::max(strongest, contrast(after.pixelColor(x, y), before.pixelColor(x, y)));
        QVERIFY2(strongest >= 3.0, qPrintable(u"%1:1"_s.arg(strongest, 0, 'f', 1)));
    }
};

QTEST_MAIN(TestFormLook)
#include "tst_formlook.moc"
