#include "app/gui/Glyphs.h"
#include "app/gui/GuiApplication.h"
#include "app/gui/WidgetDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
            auto* dates = dynamic_cast<app::RegionalDateDelegate*>(dialog->itemDelegate());
            QVERIFY(dates);
            QFileSystemModel model;
            const QModelIndex root = model.setRootPath(folder.path());
            QTRY_COMPARE(model.rowCount(root), 1);
            QStyleOptionViewItem option;
            dates->initStyleOption(&option, model.index(0, app::RegionalDateDelegate::dateColumn, root));
            date = option.text;
        });
        app::WidgetDialogs dialogs;
        QCOMPARE(dialogs.askSaveFileName({}), std::nullopt);
        qputenv("LC_ALL", oldLocale);
        QVERIFY2(!labels.contains(u"Look in:"_s) && !labels.contains(u"File name:"_s),
                 qPrintable(labels.join(u", "_s)));
        QCOMPARE(date, QLocale(QLocale::Turkish, QLocale::Turkey).toString(modified, QLocale::ShortFormat));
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
};

QTEST_MAIN(TestFormLook)
#include "tst_formlook.moc"
