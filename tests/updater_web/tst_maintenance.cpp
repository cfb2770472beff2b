// The maintenance form: opened from the main form before a mode has started, it deletes the stored releases
// of the checked modules on the main computer's embedded server, clears their installed versions in the
// product ini file, or both.
#include "webfixture.h"

#include "FormFit.h"
#include "ModuleStore.h"
#include "app/gui/GuiApplication.h"
#include "uAyarlar.h"

#include "app/IniFile.h"
#include "engine/database.h"

#include <QComboBox>
#include <QTabWidget>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

const QString installed = u"1.0.0"_s;

// What can stand in the way of the clean-up before any module is cleaned.
enum class Obstacle
{
    None,
    NoServerName,
    NoConnection
};

QStringList checkedItems(const QListWidget& list)
{
    QStringList checked;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked)
            checked.append(list.item(i)->text());
    return checked;
}

} // namespace

Q_DECLARE_METATYPE(Obstacle)

class TestMaintenance : public QObject
{
    Q_OBJECT

    std::unique_ptr<WebSite> m_web;
    WebSite& web() { return *m_web; }

    // Presses "  &Ayarlar" and hands the maintenance form, shown modally, to the action; then closes it.
    void withMaintenanceForm(TfAna& main, const std::function<void(TfAyarlar&)>& action)
    {
        QVERIFY2(withModalForm(main.bbtnAyarlar, u"fAyarlar"_s, action),
                 "the maintenance form was not shown");
        QVERIFY2(!fAyarlar, "the closed maintenance form was not freed");
    }

    QString iniValue(const QString& module)
    {
        return app::IniFile(web().site().programFile(u"Karvexa.ini"_s))
            .readString(u"SERVER"_s, module, u"<no key>"_s);
    }

private slots:
    void initTestCase() { app::prepareForms(); }
    void init()
    {
        m_web = std::make_unique<WebSite>();
        QVERIFY2(m_web->listening(), qPrintable(m_web->server().errorString()));
    }
    void cleanup()
    {
        QVERIFY2(m_web->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        if (fAna)
            fAna->setTag(-1); // the program may end without the exit question
        m_web.reset();
    }

    void theFormAsItOpens()
    {
        TfAna& main = web().start();
        main.show();
        withMaintenanceForm(main, [&](TfAyarlar& form) {
            QCOMPARE(form.windowTitle(), u"Internet Ayarları"_s);
            QCOMPARE(form.size(), QSize(388, 266));
            QCOMPARE(form.TabAyarlar->count(), 1);
            QCOMPARE(form.TabAyarlar->tabText(0), u"Bakım"_s);
            QCOMPARE(form.Label2->text(), u" Seçili Modülleri Temizle"_s);
            QCOMPARE(form.cboxTemizle->count(), 3);
            QCOMPARE(form.cboxTemizle->currentText(), u"Terminal' de"_s);
            QStringList titles;
            for (int i = 0; i < form.chclbModuller->count(); ++i)
                titles.append(form.chclbModuller->item(i)->text());
            QCOMPARE(titles, edition().ModuleTitles);
            QCOMPARE(checkedItems(*form.chclbModuller), QStringList());
            QCOMPARE(form.SpeedButton1->toolTip(), u"Tümünü Seç"_s);
            QCOMPARE(form.SpeedButton2->toolTip(), u"Seçimi Kaldır"_s);
            QCOMPARE(controlsWithCutText(form), QStringList());

            form.SpeedButton1->click();
            QCOMPARE(checkedItems(*form.chclbModuller), edition().ModuleTitles);
            form.SpeedButton2->click();
            QCOMPARE(checkedItems(*form.chclbModuller), QStringList());

            form.BitBtn2->click();
            QCOMPARE(web().dialogs().shown().size(), 1);
            QCOMPARE(web().dialogs().shown().first().kind, app::DialogKind::Information);
            QCOMPARE(
                web().dialogs().shown().first().text,
                u"Bu İşlem Program Modüllerini Silmez!!\r\rModüller İnternetten İndirilirken Bir Sorunla "
                "Karşılaşılmışsa, \r\rModülleri Tekrar İnternetten İndirmek Amacıyla Kullanılır!!"_s);
        });
        // Nothing of the form survives: opened again, it shows its first state.
        withMaintenanceForm(main, [&](TfAyarlar& form) {
            QCOMPARE(form.cboxTemizle->currentIndex(), 0);
            QCOMPARE(checkedItems(*form.chclbModuller), QStringList());
        });
    }

    void notOnceAModeHasStarted()
    {
        WebSite::createModuleTable(u"MORDELAN"_s);
        web().publishVersions({{u"MORDELAN"_s, u"1.2.0"_s, QDate(2024, 2, 1)}});
        TfAna& main = web().openWebForm();
        QVERIFY(fWeb);
        QVERIFY(!main.bbtnAyarlar->isEnabled());
        main.bbtnAyarlarClick();
        QVERIFY(!fAyarlar);
    }

    void cleaning_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QStringList>("checked");        // "*": every module, by "Tümünü Seç"
        QTest::addColumn<QString>("answer");             // to the question: "Yes" or "No"
        QTest::addColumn<QStringList>("noTable");        // modules whose table is missing
        QTest::addColumn<QStringList>("neverInstalled"); // modules without a key in the ini file
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<QStringList>("deleted");  // modules whose table is empty afterwards
        QTest::addColumn<QStringList>("cleared");  // modules whose installed version is empty afterwards
        QTest::addColumn<QStringList>("messages"); // after the question
        QTest::addColumn<bool>("connected");

        const QString done = u"Silme İşlemi Başarıyla Tamamlandı!"_s;
        const QString failed = u"En Az Bir Modülün Silme İşleminde Hata Oluştu!"_s;
        const QStringList three{u"MORDELAN"_s, u"TULPEMIR"_s, u"FUNDEL"_s};
        const QStringList none;

        QTest::newRow("nothing checked: looked up and connected, nothing cleaned")
            << 2 << none << u"Yes"_s << none << none << Obstacle::None << none << none << QStringList{done}
            << true;
        QTest::newRow("answer No: nothing happens, not even the connection")
            << 2 << three << u"No"_s << none << none << Obstacle::None << none << none << none << false;
        QTest::newRow("Terminal' de clears the versions, a never installed module gets an empty key")
            << 0 << QStringList{u"MORDELAN"_s, u"TULPEMIR"_s} << u"Yes"_s << none
            << QStringList{u"TULPEMIR"_s} << Obstacle::None << none
            << QStringList{u"MORDELAN"_s, u"TULPEMIR"_s} << QStringList{done} << true;
        QTest::newRow("Server' da deletes the rows; a missing table fails that module only")
            << 1 << three << u"Yes"_s << QStringList{u"TULPEMIR"_s} << none << Obstacle::None
            << QStringList{u"MORDELAN"_s, u"FUNDEL"_s} << none << QStringList{failed} << true;
        QTest::newRow("Tümünde with a failed delete keeps that module's version")
            << 2 << three << u"Yes"_s << QStringList{u"TULPEMIR"_s} << none << Obstacle::None
            << QStringList{u"MORDELAN"_s, u"FUNDEL"_s} << QStringList{u"MORDELAN"_s, u"FUNDEL"_s}
            << QStringList{failed} << true;
        QTest::newRow("Tümünü Seç and Tümünde clean every module, the updater itself included")
            << 2 << QStringList{u"*"_s} << u"Yes"_s << none << none << Obstacle::None << QStringList{u"*"_s}
            << QStringList{u"*"_s} << QStringList{done} << true;
        QTest::newRow("no server name: the program ends, nothing cleaned")
            << 2 << three << u"Yes"_s << none << none << Obstacle::NoServerName << none << none
            << QStringList{u"Karvexa.ini dosyasında Server Adı Mevcut Değil..."_s} << false;
        QTest::newRow("no connection: the program ends, nothing cleaned")
            << 2 << three << u"Yes"_s << none << none << Obstacle::NoConnection << none << none
            << QStringList{u"       Yerel Veritabanına Bağlanılamıyor.\r\rLütfen Ana Bilgisayar Bağlantınızı "
                           "Kontrol Ediniz..."_s}
            << false;
    }
    void cleaning()
    {
        QFETCH(int, place);
        QFETCH(QStringList, checked);
        QFETCH(QString, answer);
        QFETCH(QStringList, noTable);
        QFETCH(QStringList, neverInstalled);
        QFETCH(Obstacle, obstacle);
        QFETCH(QStringList, deleted);
        QFETCH(QStringList, cleared);
        QFETCH(QStringList, messages);
        QFETCH(bool, connected);

        TfAna& main = web().start();
        const QStringList modules = edition().ModuleNames;
        const auto every = [&](QStringList& list) {
            if (list == QStringList{u"*"_s})
                list = modules;
        };
        every(deleted);
        every(cleared);

        QByteArray ini =
            obstacle == Obstacle::NoServerName ? "[SERVER]\r\n"_ba : "[SERVER]\r\nServerAdi=SQLHOST\r\n"_ba;
        for (const QString& m : modules) {
            if (!noTable.contains(m)) {
                WebSite::createModuleTable(m);
                WebSite::insertRow(m, installed, "release");
            }
            if (!neverInstalled.contains(m))
                ini += (m + u'=' + installed + u"\r\n"_s).toUtf8();
        }
        web().site().writeProgramFile(u"Karvexa.ini"_s, ini);
        if (obstacle == Obstacle::NoConnection)
            edition().LocalPassword = u"not the login's password"_s;
        main.show();

        withMaintenanceForm(main, [&](TfAyarlar& form) {
            form.cboxTemizle->setCurrentIndex(place);
            if (checked == QStringList{u"*"_s})
                form.SpeedButton1->click();
            else
                for (const QString& m : checked)
                    form.chclbModuller->item(int(modules.indexOf(m)))->setCheckState(Qt::Checked);
            web().dialogs().answer(answer == u"Yes"_s ? app::DialogButton::Yes : app::DialogButton::No);
            form.BitBtn1->click();
        });

        QStringList shown = web().dialogs().shownTexts();
        QCOMPARE(shown.value(0), u"Modülleri Temizlemek İstediğinizden Emin misiniz?"_s);
        QCOMPARE(shown.mid(1), messages);
        QCOMPARE(main.road().store().dbYerelSQL->isOpen(), connected);
        QCOMPARE(app::application().terminated(), obstacle != Obstacle::None);
        for (const QString& m : modules) {
            if (!noTable.contains(m))
                QVERIFY2(WebSite::rows(m).isEmpty() == deleted.contains(m), qPrintable(m));
            const QString expected = cleared.contains(m)          ? QString()
                                     : neverInstalled.contains(m) ? u"<no key>"_s
                                                                  : installed;
            QVERIFY2(iniValue(m) == expected, qPrintable(m + u": "_s + iniValue(m)));
        }
        // A cleared version keeps its key: an empty value, not a missing one.
        for (const QString& m : cleared)
            QVERIFY(app::IniFile(web().site().programFile(u"Karvexa.ini"_s)).valueExists(u"SERVER"_s, m));
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
