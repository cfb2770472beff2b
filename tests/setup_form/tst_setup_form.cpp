#include "CompanyDatabase.h"
#include "FormFit.h"
#include "Kurdb.h"
#include "ServerDialog.h"
#include "TestSite.h"
#include "genel.h"

#include "app/IniFile.h"
#include "app/gui/GuiApplication.h"
#include "engine/admin.h"
#include "engine/database.h"
#include "engine/session.h"
#include "platform/registry.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Stands in a table of expected report lines for the lines the creation reports itself.
QString creationLines()
{
    return QStringLiteral("<creation>");
}

// A double click on a page's button as the window system delivers it: the second press is made while the
// first press's step still holds the window, so it waits in the queue and arrives after the page changed.
void doubleClickAcrossThePageChange(TFFirmaDB& form, QPushButton* button)
{
    QWindow* window = form.windowHandle();
    const QPoint global = button->mapToGlobal(button->rect().center());
    const QPointF at = window->mapFromGlobal(global);
    const QMetaObject::Connection queueSecondPress =
        QObject::connect(form.cxPage, &QTabWidget::currentChanged, form.cxPage, [window, at, global] {
            const QList<QEvent::Type> types{QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
                                            QEvent::MouseButtonRelease};
            for (QEvent::Type type : types)
                QCoreApplication::postEvent(
                    window,
                    new QMouseEvent(type, at, at, QPointF(global), Qt::LeftButton,
                                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                    Qt::NoModifier));
        });
    QTest::mouseClick(button, Qt::LeftButton);
    QObject::disconnect(queueSecondPress);
    QCoreApplication::processEvents();
}

QStringList reportOf(const TFFirmaDB& form)
{
    return form.Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestSetupForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestSite> m_site;
    std::unique_ptr<TFFirmaDB> m_form;

    TFFirmaDB& start(int row = 3)
    {
        SelectEdition(row);
        m_form = std::make_unique<TFFirmaDB>();
        m_form->show();
        return *m_form;
    }
    void writeIni(const QByteArray& body) { m_site->writeProgramFile(u"Karvexa.ini"_s, body); }
    QString iniValue(const QString& key) const
    {
        return app::IniFile(m_site->programFile(u"Karvexa.ini"_s)).readString(u"SERVER"_s, key, u"<none>"_s);
    }
    // An engine with the embedded server SQLHOST whose sa password is "sa-pw".
    void installEngineWithServer()
    {
        m_site->writeProgramFile(u"engine.cfg"_s, "[Engine]\nVersion=1280\nDataRoot=data\n");
        platform::Registry registry(platform::Hive::LocalMachine);
        QVERIFY(registry.openKey("\\SOFTWARE\\Borland\\Database Engine", true));
        registry.writeString("CONFIGFILE01", m_site->programFile(u"engine.cfg"_s).toStdString());
        engine::Session::setConfigurationFile(m_site->programFile(u"engine.cfg"_s));
        engine::admin::createServer(u"SQLHOST"_s, u"sa-pw"_s);
    }
    // The site as a whole creation leaves it, made over a connection of sa; the site settings are written.
    void makeCompleteSite(int row)
    {
        SelectEdition(row);
        engine::Database db;
        db.setConnectionName(u"tstSite"_s);
        db.setDriverName(u"MSSQL"_s);
        db.params() << u"SERVER NAME=SQLHOST"_s << u"USER NAME=sa"_s << u"PASSWORD=sa-pw"_s;
        db.open();
        QStringList errors;
        CompanyDatabase creation(&db, [&errors](const QString& line) {
            if (line.contains(u"Hata:"_s))
                errors.append(line);
        });
        creation.CreateCompanyDatabase();
        db.close();
        QCOMPARE(errors, QStringList());
    }

private slots:
    void initTestCase()
    {
        qunsetenv("DISPLAY");
        app::prepareForms();
    }
    void init()
    {
        edition() = EditionRecord();
        m_site = std::make_unique<TestSite>();
    }
    void cleanup()
    {
        QVERIFY2(m_site->dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        m_form.reset();
        engine::Session::setConfigurationFile(QString());
        m_site.reset();
    }

    void theFormOpensOnItsFirstPageWithItsDefaults()
    {
        TFFirmaDB& form = start();
        QCOMPARE(form.windowTitle(), u"KARVEXA Veritabanı Kurulumu"_s);
        QCOMPARE(form.RxLabel1->text(), u"KARVEXA VELKA VERİTABANI KURULUMU"_s);
        QCOMPARE(form.RxLabel1->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QCOMPARE(form.cxPage->count(), 4);
        QStringList pages;
        for (int i = 0; i < form.cxPage->count(); ++i)
            pages << form.cxPage->tabText(i);
        QCOMPARE(pages, (QStringList{u"Bağlan"_s, u"Güncelle"_s, u"Bitir"_s, u"Rapor"_s}));
        QCOMPARE(form.cxPage->currentIndex(), 0);
        QCOMPARE(form.cbTerminal->title(), u" Kurulum Yeri "_s);
        QCOMPARE(form.cbTerminalItemIndex(), 1);
        QCOMPARE(form.editUser->text(), u"KARVEXA"_s);
        QVERIFY(form.editServer->text().isEmpty());
        QVERIFY(form.editPass->text().isEmpty());
        QCOMPARE(form.editPass->echoMode(), QLineEdit::Password);
        QVERIFY(form.cbKaydet->isChecked());
        QVERIFY(!form.cbFirmalar->isChecked());
        QCOMPARE(form.btnConnect->text(), u"İleri"_s);
        QCOMPARE(form.Label3->text(), u"03.06.2010"_s);
        QVERIFY(form.cbGuncel->isChecked());
        QVERIFY(form.cbKisayol->isChecked());
        QVERIFY(!form.cbFirmaAc->isChecked());
        QCOMPARE(form.BitBtn2->text(), u"&Son"_s);
        for (QPushButton* hidden : {form.BitBtn1, form.Btn43, form.BitBtn4, form.BitBtn3})
            QVERIFY2(hidden->isHidden(), qPrintable(hidden->objectName()));
        QVERIFY(form.font().bold());
        QCOMPARE(form.connectionStep().btnConnectTag(), 0);
    }

    void everyTextFitsItsControl()
    {
        TFFirmaDB& form = start();
        for (int i = 0; i < form.cxPage->count(); ++i) {
            form.cxPage->setCurrentIndex(i);
            QCoreApplication::processEvents();
        }
        const QList<QWidget*> widgets = form.findChildren<QWidget*>();
        for (QWidget* w : widgets) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(w))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(w))
                text = button->text();
            if (text.isEmpty())
                continue;
            QVERIFY2(w->sizeHint().width() <= w->width() && w->sizeHint().height() <= w->height() + 4,
                     qPrintable(u"%1 \"%2\": needs %3x%4, has %5x%6"_s.arg(w->objectName(), text)
                                    .arg(w->sizeHint().width())
                                    .arg(w->sizeHint().height())
                                    .arg(w->width())
                                    .arg(w->height())));
        }
        QVERIFY(form.cbTerminal->sizeHint().width() <= form.cbTerminal->width());
        const QStringList cut = controlsWithCutText(form);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u", "_s)));

        ServerDialog dialog(u"SQLHOST"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(controlsWithCutText(dialog), QStringList());
        // A window manager's title: a bold 10-point sans beside the icon and three buttons of about 20
        // pixels.
        QFont titleFont(u"DejaVu Sans"_s);
        titleFont.setBold(true);
        titleFont.setPixelSize(13);
        QVERIFY2(dialog.width() >= QFontMetrics(titleFont).horizontalAdvance(dialog.windowTitle()) + 4 * 20,
                 qPrintable(QString::number(dialog.width())));
    }

    void theServerComesFromTheIniFile_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("report");
        const QStringList missing{u"Server Bağlantı Parametresi mevcut değil!"_s};
        QTest::newRow("no ini file") << QByteArray() << QString() << missing;
        QTest::newRow("no ServerAdi in it")
            << QByteArray("[SERVER]\r\nMORDELAN=1.0\r\n") << QString() << missing;
        QTest::newRow("an empty ServerAdi")
            << QByteArray("[SERVER]\r\nServerAdi=\r\n") << QString() << missing;
        QTest::newRow("a server name")
            << QByteArray("[server]\r\nserveradi= SQLHOST \r\n") << u"SQLHOST"_s << QStringList();
    }
    void theServerComesFromTheIniFile()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, server);
        QFETCH(QStringList, report);
        if (!ini.isEmpty())
            writeIni(ini);
        TFFirmaDB& form = start();
        QCOMPARE(form.editServer->text(), server);
        QCOMPARE(form.ServerName(), server);
        QCOMPARE(reportOf(form), report);
    }

    void theInstallPlaceSetsUserAndCreation()
    {
        TFFirmaDB& form = start();
        form.editPass->setText(u"typed"_s);
        form.setCbTerminalItemIndex(0);
        QCOMPARE(form.editUser->text(), u"sa"_s);
        QVERIFY(form.cbFirmalar->isChecked());
        form.setCbTerminalItemIndex(1);
        QCOMPARE(form.editUser->text(), u"KARVEXA"_s);
        QVERIFY(!form.cbFirmalar->isChecked());
        QCOMPARE(form.editPass->text(), u"typed"_s);
    }

    void row18HidesNewCompany_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("row 3") << 3 << false;
        QTest::newRow("row 18") << 18 << true;
    }
    void row18HidesNewCompany()
    {
        QFETCH(int, row);
        QFETCH(bool, hidden);
        TFFirmaDB& form = start(row);
        QCOMPARE(form.cbFirmaAc->isHidden(), hidden);
    }

    // Without the engine the first press only reports it; the second asks the questions. The page stays.
    void pressesWithoutTheEngineStayOnTheFirstPage()
    {
        // The download is offered only where a downloaded file could be checked.
        m_site->writeSiteSettings("[Site]\r\nBdeSetupSha256=" + QByteArray(64, '0') + "\r\n");
        TFFirmaDB& form = start();
        form.btnConnect->click();
        QCOMPARE(form.cxPage->currentIndex(), 0);
        QCOMPARE(form.connectionStep().btnConnectTag(), 1);
        QVERIFY(m_site->dialogs().shown().isEmpty());
        m_site->dialogs().answer(app::DialogButton::No);
        form.btnConnect->click();
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{u"BDE Kurulumu indirilsin mi?"_s});
        QCOMPARE(form.cxPage->currentIndex(), 0);
        QCOMPARE(reportOf(form), (QStringList{u"Server Bağlantı Parametresi mevcut değil!"_s,
                                              u"BDE Kurulu değil!"_s, u"BDE Kurulu değil!"_s}));
    }

    // Errors the step does not catch end the press in the error box; the page stays and the report keeps its
    // lines.
    void aFailedConnectionShowsItsTextAndStays_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("unreachable server")
            << u"NOSUCH"_s << u"sa-pw"_s
            << u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."_s;
        QTest::newRow("wrong password") << u"SQLHOST"_s << u"wrong"_s << u"Login failed for user 'sa'."_s;
        QTest::newRow("an empty server field")
            << QString() << u"sa-pw"_s
            << u"[DBNETLIB][ConnectionOpen (Connect()).]SQL Server does not exist or access denied."_s;
    }
    void aFailedConnectionShowsItsTextAndStays()
    {
        QFETCH(QString, server);
        QFETCH(QString, password);
        QFETCH(QString, message);
        installEngineWithServer();
        TFFirmaDB& form = start();
        form.setCbTerminalItemIndex(0);
        form.editServer->setText(server);
        form.editPass->setText(password);
        form.btnConnect->click();
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList{message});
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QCOMPARE(form.cxPage->currentIndex(), 0);
        QCOMPARE(reportOf(form),
                 (QStringList{u"Server Bağlantı Parametresi mevcut değil!"_s, u"BDE Versiyon: 1280"_s}));
        QVERIFY(!QFile::exists(m_site->programFile(u"Karvexa.ini"_s)));
        // The connection's lines as given, without a database name.
        QCOMPARE(form.dbFirma->params(),
                 (QStringList{u"SERVER NAME="_s + server, u"USER NAME=sa"_s, u"PASSWORD="_s + password,
                              u"LANGDRIVER="_s, u"DATE MODE=1"_s}));
    }

    // A press that connects: the report's lines, the ini file and the page, by install place and ticks.
    void aConnectingPressReportsAndMovesOn_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("siteThere"); // none, complete, or without its last module table
        QTest::addColumn<bool>("createTicked");
        QTest::addColumn<bool>("saveTicked");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("iniValues"); // ServerAdi, Firmalar
        const QString version = u"BDE Versiyon: 1280"_s;
        const QString connected = u"Server a bağlantı kuruldu."_s;
        const QString saved = u"Server Bağlantı parametresi kaydedildi"_s;
        const QString exists = u"Firmalar (FIRMAVELKA) Veritabanı mevcut."_s;
        const QString missing = u"Firmalar (FIRMAVELKA) Veritabanı mevcut değil !!!"_s;
        const QString incomplete = u"Firmalar (FIRMAVELKA) Veritabanı eksik: DEVIRVELKA"_s;
        QTest::newRow("complete site there: nothing made")
            << 3 << u"complete"_s << true << true << QStringList{version, connected, saved, exists}
            << QStringList{u"SQLHOST"_s, u"<none>"_s};
        // A site whose creation was cut off is finished as a missing one is made: once, then checked again.
        QTest::newRow("cut-off site: what it lacks is reported, made, then checked again")
            << 3 << u"cut off"_s << true << true
            << QStringList{version,         connected, saved,     exists, incomplete,
                           creationLines(), version,   connected, saved,  exists}
            << QStringList{u"SQLHOST"_s, u"<none>"_s};
        QTest::newRow("cut-off site, creation unticked: only reported")
            << 3 << u"cut off"_s << false << true
            << QStringList{version, connected, saved, exists, incomplete}
            << QStringList{u"SQLHOST"_s, u"<none>"_s};
        QTest::newRow("missing, creation unticked: only reported")
            << 3 << u"none"_s << false << true << QStringList{version, connected, saved, missing}
            << QStringList{u"SQLHOST"_s, u"<none>"_s};
        // The creation runs once, then the whole connection again.
        QTest::newRow("first install on the main computer: created, then checked again")
            << 3 << u"none"_s << true << true
            << QStringList{version, connected, saved, missing, creationLines(),
                           version, connected, saved, exists}
            << QStringList{u"SQLHOST"_s, u"<none>"_s};
        QTest::newRow("parameters not saved")
            << 3 << u"complete"_s << false << false << QStringList{version, connected, exists}
            << QStringList{u"<none>"_s, u"<none>"_s};
        QTest::newRow("row 18 saves its company database too")
            << 18 << u"complete"_s << false << true
            << QStringList{version, connected, saved, u"Firmalar (TOVRA) Veritabanı mevcut."_s}
            << QStringList{u"SQLHOST"_s, u"TOVRA"_s};
    }
    void aConnectingPressReportsAndMovesOn()
    {
        QFETCH(int, row);
        QFETCH(QString, siteThere);
        QFETCH(bool, createTicked);
        QFETCH(bool, saveTicked);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, iniValues);
        installEngineWithServer();
        m_site->writeSiteSettings(
            "[Site]\r\nSqlLoginPassword=Karvexa-pw-1\r\nRightsAdminPassword=Yonetici-1\r\n");
        if (siteThere != u"none"_s)
            makeCompleteSite(row);
        if (siteThere == u"cut off"_s)
            engine::admin::execute(u"SQLHOST"_s, u"FIRMAVELKA"_s, u"DROP TABLE DEVIRVELKA"_s);
        TFFirmaDB& form = start(row);
        form.setCbTerminalItemIndex(0);
        form.cbFirmalar->setChecked(createTicked);
        form.cbKaydet->setChecked(saveTicked);
        form.editServer->setText(u"SQLHOST"_s);
        form.editPass->setText(u"sa-pw"_s);
        form.btnConnect->click();
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList());
        const QStringList expected = QStringList{u"Server Bağlantı Parametresi mevcut değil!"_s} + lines;
        const QStringList report = reportOf(form);
        const qsizetype split = expected.indexOf(creationLines());
        if (split < 0) {
            QCOMPARE(report, expected);
        } else {
            // The creation's own lines sit between the press's lines and the re-check's.
            QVERIFY2(report.size() > expected.size(), qPrintable(report.join(u'\n')));
            QCOMPARE(report.mid(0, split), expected.mid(0, split));
            QCOMPARE(report.mid(report.size() - (expected.size() - split - 1)), expected.mid(split + 1));
            for (const QString& line : report)
                QVERIFY2(!line.startsWith(u"Hata:"_s), qPrintable(line));
        }
        QCOMPARE(form.cxPage->currentIndex(), 1);
        QCOMPARE(form.ServerName(), u"SQLHOST"_s);
        QCOMPARE((QStringList{iniValue(u"ServerAdi"_s), iniValue(u"Firmalar"_s)}), iniValues);
        QVERIFY(!form.dbFirma->isOpen());
    }

    void aPressAfterVisitingOtherPagesRepeatsTheStep()
    {
        installEngineWithServer();
        m_site->writeSiteSettings("[Site]\r\nSqlLoginPassword=Karvexa-pw-1\r\n");
        makeCompleteSite(3);
        writeIni("[SERVER]\r\nServerAdi=SQLHOST\r\n");
        TFFirmaDB& form = start();
        form.editUser->setText(u"sa"_s);
        form.editPass->setText(u"sa-pw"_s);
        form.btnConnect->click();
        QCOMPARE(form.cxPage->currentIndex(), 1);
        form.cxPage->setCurrentIndex(3);
        form.cxPage->setCurrentIndex(0);
        form.btnConnect->click();
        QCOMPARE(form.cxPage->currentIndex(), 1);
        QCOMPARE(reportOf(form).size(), 8);
        QCOMPARE(reportOf(form).mid(4), reportOf(form).mid(0, 4));
    }

    // An ini file that cannot be written ends the press after the connection; the page stays.
    void anUnwritableIniFileEndsThePress()
    {
        installEngineWithServer();
        QVERIFY(QDir(m_site->programFolder()).mkdir(u"Karvexa.ini"_s));
        TFFirmaDB& form = start();
        m_site->dialogs().clear(); // the folder could not be read when the form was shown either
        form.editServer->setText(u"SQLHOST"_s);
        form.editUser->setText(u"sa"_s);
        form.editPass->setText(u"sa-pw"_s);
        form.btnConnect->click();
        QCOMPARE(m_site->dialogs().shown().size(), 1);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QCOMPARE(form.cxPage->currentIndex(), 0);
        QCOMPARE(reportOf(form).mid(reportOf(form).size() - 2),
                 (QStringList{u"BDE Versiyon: 1280"_s, u"Server a bağlantı kuruldu."_s}));
    }

    // An ini file that cannot be read (here a folder in its place, which no user can read as a file).
    void anUnreadableIniFileIsReportedWhenShown()
    {
        QVERIFY(QDir(m_site->programFolder()).mkdir(u"Karvexa.ini"_s));
        TFFirmaDB& form = start();
        QCOMPARE(m_site->dialogs().shown().size(), 1);
        QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Error);
        QVERIFY2(m_site->dialogs().shownTexts().first().contains(u"Karvexa.ini"_s),
                 qPrintable(m_site->dialogs().shownTexts().first()));
        QVERIFY(form.editServer->text().isEmpty());
    }

    // The set-up program's own dialog: a server needs a name and an sa password typed the same twice.
    void theServerDialogAcceptsOnlyAComplete_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("warning");
        QTest::newRow("complete") << u"SQLHOST"_s << u"pw-1"_s << u"pw-1"_s << QString();
        QTest::newRow("blanks only as the name")
            << u"  "_s << u"pw-1"_s << u"pw-1"_s << u"Server adını giriniz."_s;
        QTest::newRow("no password") << u"SQLHOST"_s << QString() << QString() << u"sa şifresini giriniz."_s;
        QTest::newRow("the two differ")
            << u"SQLHOST"_s << u"pw-1"_s << u"pw-2"_s << u"İki şifre aynı değil."_s;
    }
    void theServerDialogAcceptsOnlyAComplete()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, again);
        QFETCH(QString, warning);
        ServerDialog dialog(u"DEFAULT"_s);
        QCOMPARE(dialog.editServer->text(), u"DEFAULT"_s);
        QCOMPARE(dialog.editPass->echoMode(), QLineEdit::Password);
        QCOMPARE(dialog.editPassAgain->echoMode(), QLineEdit::Password);
        dialog.editServer->setText(name);
        dialog.editPass->setText(password);
        dialog.editPassAgain->setText(again);
        dialog.open();
        dialog.btnOk->click();
        QCOMPARE(dialog.result() == QDialog::Accepted, warning.isEmpty());
        QCOMPARE(m_site->dialogs().shownTexts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        if (warning.isEmpty())
            QCOMPARE(dialog.serverName(), name);
    }

    // The dialog opens on its proposed name, selected, so what the user types replaces it; the passwords show
    // stars.
    void theServerDialogsProposalGivesWayToTyping()
    {
        ServerDialog dialog(u"DEFAULT"_s);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.editServer);
        QTest::keyClicks(dialog.editServer, u"SQLHOST"_s);
        QCOMPARE(dialog.editServer->text(), u"SQLHOST"_s);
        for (QLineEdit* field : {dialog.editPass, dialog.editPassAgain}) {
            field->setText(u"pw-1"_s);
            QCOMPARE(field->displayText(), u"****"_s);
        }
    }

    // Both page buttons stand where the next page's button stands: the second press of a double click must
    // not press that one. A press made on the new page still works.
    void aDoubleClickActsOnThePageItWasMadeOn_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("nextPage");
        QTest::newRow("İleri on Bağlan does not press Güncelle's İleri") << 0 << 1;
        QTest::newRow("İleri on Güncelle does not press &Son") << 1 << 2;
    }
    void aDoubleClickActsOnThePageItWasMadeOn()
    {
        QFETCH(int, page);
        QFETCH(int, nextPage);
        installEngineWithServer();
        engine::admin::createDatabase(u"SQLHOST"_s, u"FIRMAVELKA"_s);
        writeIni("[SERVER]\r\nServerAdi=SQLHOST\r\n");
        TFFirmaDB& form = start();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.editUser->setText(u"sa"_s);
        form.editPass->setText(u"sa-pw"_s);
        // Page "Güncelle"'s step then only moves on: no links, no updater.
        form.cbKisayol->setChecked(false);
        form.cbGuncel->setChecked(false);
        form.cxPage->setCurrentIndex(page);
        QPushButton* const buttons[] = {form.btnConnect, form.Button1, form.BitBtn2};
        QCOMPARE(buttons[page]->geometry(), buttons[nextPage]->geometry());

        doubleClickAcrossThePageChange(form, buttons[page]);
        QCOMPARE(form.cxPage->currentIndex(), nextPage);
        QVERIFY(form.isVisible());
        QCOMPARE(m_site->dialogs().shownTexts(), QStringList());

        // "İleri" moves on to "Bitir"; "&Son" closes the wizard.
        QTest::mouseClick(buttons[nextPage], Qt::LeftButton);
        if (nextPage == 1)
            QCOMPARE(form.cxPage->currentIndex(), 2);
        else
            QVERIFY(!form.isVisible());
    }

    // The first page takes the keyboard: the focus starts in the first field to type in, and Tab follows the
    // page, stopping once at the install place, on its selected item.
    void theKeyboardFollowsTheFirstPage_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<int>("place");
        QTest::addColumn<QStringList>("tabs"); // the focus at start, then after each Tab
        const QStringList fromTheServer{u"editServer"_s, u"editUser"_s,   u"editPass"_s,
                                        u"cbKaydet"_s,   u"cbFirmalar"_s, u"btnConnect"_s};
        QTest::newRow("no server known: the server field first, then down the page")
            << QByteArray() << 1 << fromTheServer;
        QTest::newRow("a known server: the password first")
            << QByteArray("[SERVER]\r\nServerAdi=SQLHOST\r\n") << 1
            << QStringList{u"editPass"_s, u"cbKaydet"_s, u"cbFirmalar"_s, u"btnConnect"_s};
    }
    void theKeyboardFollowsTheFirstPage()
    {
        QFETCH(QByteArray, ini);
        QFETCH(int, place);
        QFETCH(QStringList, tabs);
        if (!ini.isEmpty())
            writeIni(ini);
        TFFirmaDB& form = start();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.setCbTerminalItemIndex(place);
        QStringList seen{QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString()};
        while (seen.size() < tabs.size()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            seen << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(seen, tabs);
    }

    void theInstallPlaceIsOneTabStopAtItsSelectedItem_data()
    {
        QTest::addColumn<int>("place");
        QTest::addColumn<QString>("stop");
        QTest::newRow("Terminal selected") << 1 << u"cbTerminal_Terminal"_s;
        QTest::newRow("Ana Makine selected") << 0 << u"cbTerminal_AnaMakine"_s;
    }
    void theInstallPlaceIsOneTabStopAtItsSelectedItem()
    {
        QFETCH(int, place);
        QFETCH(QString, stop);
        TFFirmaDB& form = start();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.setCbTerminalItemIndex(place);
        form.editServer->setFocus();
        QTest::keyClick(form.editServer, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->objectName(), stop);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.editServer);
        // The arrow keys choose the other item, which becomes the stop.
        QTest::keyClick(form.editServer, Qt::Key_Backtab);
        QTest::keyClick(QApplication::focusWidget(), place == 1 ? Qt::Key_Left : Qt::Key_Right);
        QCOMPARE(form.cbTerminalItemIndex(), 1 - place);
        QCOMPARE(form.editUser->text(), place == 1 ? u"sa"_s : u"KARVEXA"_s);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(form.editServer, Qt::Key_Backtab);
        QCOMPARE(form.cbTerminalItemIndex() == 0 ? u"cbTerminal_AnaMakine"_s : u"cbTerminal_Terminal"_s,
                 QApplication::focusWidget()->objectName());
    }

    // Enter presses the focused page button, and in the fields of page "Bağlan" its "İleri".
    void enterPressesTheButtonItIsMeantFor_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pressed");
        QTest::newRow("Return on İleri") << 0 << u"btnConnect"_s << int(Qt::Key_Return) << u"btnConnect"_s;
        QTest::newRow("Enter on İleri") << 0 << u"btnConnect"_s << int(Qt::Key_Enter) << u"btnConnect"_s;
        QTest::newRow("Return in the server field")
            << 0 << u"editServer"_s << int(Qt::Key_Return) << u"btnConnect"_s;
        QTest::newRow("Return in the user field")
            << 0 << u"editUser"_s << int(Qt::Key_Return) << u"btnConnect"_s;
        QTest::newRow("Enter in the password field")
            << 0 << u"editPass"_s << int(Qt::Key_Enter) << u"btnConnect"_s;
        QTest::newRow("Return on Güncelle's İleri")
            << 1 << u"Button1"_s << int(Qt::Key_Return) << u"Button1"_s;
        QTest::newRow("Return on &Son") << 2 << u"BitBtn2"_s << int(Qt::Key_Return) << u"BitBtn2"_s;
        QTest::newRow("Return on a check box of Bağlan: its İleri")
            << 0 << u"cbKaydet"_s << int(Qt::Key_Return) << u"btnConnect"_s;
        QTest::newRow("Return on the install place: Bağlan's İleri")
            << 0 << u"cbTerminal_Terminal"_s << int(Qt::Key_Return) << u"btnConnect"_s;
        QTest::newRow("Return on Güncelle's first check box: its İleri")
            << 1 << u"cbGuncel"_s << int(Qt::Key_Return) << u"Button1"_s;
        QTest::newRow("Enter on Güncelle's second check box: its İleri")
            << 1 << u"cbKisayol"_s << int(Qt::Key_Enter) << u"Button1"_s;
        QTest::newRow("Return on Bitir's check box: &Son")
            << 2 << u"cbFirmaAc"_s << int(Qt::Key_Return) << u"BitBtn2"_s;
    }
    void enterPressesTheButtonItIsMeantFor()
    {
        QFETCH(int, page);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(QString, pressed);
        TFFirmaDB& form = start();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        form.cbKisayol->setChecked(false);
        form.cbGuncel->setChecked(false);
        form.cxPage->setCurrentIndex(page);
        auto* target = form.findChild<QWidget*>(focus);
        auto* button = form.findChild<QPushButton*>(pressed);
        target->setFocus();
        QSignalSpy presses(button, &QPushButton::clicked);
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(presses.size(), 1);
    }

    // The password is shown as stars; the report keeps the start of its lines in view when a long one
    // arrives.
    void thePasswordShowsStars()
    {
        TFFirmaDB& form = start();
        form.editPass->setText(u"sa-pw"_s);
        QCOMPARE(form.editPass->displayText(), u"*****"_s);
    }
    // The report's lines arrive while page "Rapor" is hidden; shown, it starts at the start of its lines,
    // also when the last line is wider than the report.
    void theReportKeepsTheStartOfItsLinesInView()
    {
        TFFirmaDB& form = start();
        QFont large = form.Memo1->font();
        large.setPixelSize(80);
        form.Memo1->setFont(large);
        form.cxPage->setCurrentIndex(3);
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.btnConnect->click(); // without the engine: "BDE Kurulu değil!"
        QVERIFY(form.Memo1->fontMetrics().horizontalAdvance(reportOf(form).last()) >
                form.Memo1->viewport()->width());
        QCoreApplication::processEvents();
        QVERIFY(form.Memo1->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(form.Memo1->horizontalScrollBar()->value(), 0);
    }

    // The report is read by keyboard: it takes the focus, and the keys move its view.
    void theReportScrollsByKeyboard_data()
    {
        QTest::addColumn<QList<int>>("keys"); // pressed in this order, after Ctrl+End
        QTest::addColumn<QString>("vertical");
        QTest::addColumn<QString>("horizontal");
        using K = QList<int>;
        const int ctrl = int(Qt::ControlModifier);
        QTest::newRow("Ctrl+End: the last line") << K{} << u"end"_s << u"start"_s;
        QTest::newRow("Ctrl+Home: the first line") << K{ctrl | Qt::Key_Home} << u"start"_s << u"start"_s;
        QTest::newRow("Page Up: off the last line") << K{Qt::Key_PageUp} << u"between"_s << u"start"_s;
        QTest::newRow("Page Down after Ctrl+Home: off the first line")
            << K{ctrl | Qt::Key_Home, Qt::Key_PageDown} << u"between"_s << u"start"_s;
        QTest::newRow("End on the long first line: its end")
            << K{ctrl | Qt::Key_Home, Qt::Key_End} << u"start"_s << u"end"_s;
        QTest::newRow("Home after End: the start of the line")
            << K{ctrl | Qt::Key_Home, Qt::Key_End, Qt::Key_Home} << u"start"_s << u"start"_s;
    }
    void theReportScrollsByKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QString, vertical);
        QFETCH(QString, horizontal);
        TFFirmaDB& form = start();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QStringList lines{QString(400, u'Ş')};
        for (int line = 1; line < 200; ++line)
            lines << u"satır %1"_s.arg(line);
        form.Memo1->setPlainText(lines.join(u'\n'));
        form.cxPage->setCurrentIndex(3);
        form.cxPage->tabBar()->setFocus();
        QTest::keyClick(form.cxPage->tabBar(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.Memo1);
        QTest::keyClick(form.Memo1, Qt::Key_End, Qt::ControlModifier);
        for (const int key : keys)
            QTest::keyClick(form.Memo1, Qt::Key(key & ~Qt::KeyboardModifierMask),
                            Qt::KeyboardModifiers(key & Qt::KeyboardModifierMask));
        const auto where = [](const QScrollBar* bar) {
            return bar->value() == bar->minimum()   ? u"start"_s
                   : bar->value() == bar->maximum() ? u"end"_s
                                                    : u"between"_s;
        };
        QVERIFY(form.Memo1->verticalScrollBar()->maximum() > 0);
        QVERIFY(form.Memo1->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(where(form.Memo1->verticalScrollBar()), vertical);
        QCOMPARE(where(form.Memo1->horizontalScrollBar()), horizontal);
    }

    // The downloader's command line carries the program folder between double quotes: a folder whose name
    // holds one is refused at start, with the updater's message.
    void aQuoteInTheProgramFolderIsRefusedAtStart_data()
    {
        QTest::addColumn<QString>("subfolder");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a quote in the name: refused") << u"Karvexa \"yeni\""_s << false;
        QTest::newRow("a plain name with blanks: taken") << u"Karvexa yeni"_s << true;
    }
    void aQuoteInTheProgramFolderIsRefusedAtStart()
    {
        QFETCH(QString, subfolder);
        QFETCH(bool, taken);
        m_site.reset();
        m_site = std::make_unique<TestSite>(subfolder);
        QCOMPARE(takeProgramFolder(), taken);
        const QString refusal = u"Program Klasörünün Adında Çift Tırnak (\") Var:\r\r"_s +
                                m_site->programFolder() +
                                u"\r\rLütfen Programı Adında Çift Tırnak Olmayan Bir Klasöre Taşıyınız..."_s;
        QCOMPARE(m_site->dialogs().shownTexts(), taken ? QStringList() : QStringList{refusal});
        if (!taken)
            QCOMPARE(m_site->dialogs().shown().first().kind, app::DialogKind::Warning);
    }

    void sonClosesTheForm()
    {
        TFFirmaDB& form = start();
        form.cxPage->setCurrentIndex(2);
        form.BitBtn2->click();
        QVERIFY(!form.isVisible());
    }
};

QTEST_MAIN(TestSetupForm)
#include "tst_setup_form.moc"
