// The creation of the site through the wizard's own connection step, as the installer meets it on page
// "Bağlan".

#include "Kurdb.h"
#include "companyfixture.h"

#include "app/Guarded.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class TestCompanyForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<CompanySite> m_site;
    std::unique_ptr<TFFirmaDB> m_form;

    // The form on the main computer, with the server from the ini file and sa's password typed.
    TFFirmaDB& start()
    {
        m_site->site().writeProgramFile(u"Karvexa.ini"_s, "[SERVER]\r\nServerAdi=SQLHOST\r\n");
        m_form = std::make_unique<TFFirmaDB>();
        m_form->show();
        m_form->setCbTerminalItemIndex(0);
        m_form->editPass->setText(CompanySite::saPassword);
        return *m_form;
    }
    QStringList report() const { return m_form->Memo1->toPlainText().split(u'\n', Qt::SkipEmptyParts); }

private slots:
    void initTestCase() { qunsetenv("DISPLAY"); }
    void init() { m_site = std::make_unique<CompanySite>(); }
    void cleanup()
    {
        QVERIFY2(m_site->site().dialogs().unanswered().isEmpty(),
                 "a question was asked that the test did not answer");
        m_form.reset();
        m_site.reset();
    }

    // A first install on the main computer: the connection, the missing database, the creation's lines, then
    // the re-check finds the database; the page moves on once.
    void aFirstInstallCreatesTheSite()
    {
        TFFirmaDB& form = start();
        form.btnConnect->click();
        QVERIFY2(m_site->site().dialogs().shown().isEmpty(),
                 qPrintable(m_site->site().dialogs().shownTexts().join(u'\n')));
        const QStringList connection{u"BDE Versiyon: 1280"_s, u"Server a bağlantı kuruldu."_s,
                                     u"Server Bağlantı parametresi kaydedildi"_s};
        QCOMPARE(report(), connection + QStringList{u"Firmalar (FIRMAVELKA) Veritabanı mevcut değil !!!"_s} +
                               CompanySite::newLoginLines() + CompanySite::moduleLines() + connection +
                               QStringList{u"Firmalar (FIRMAVELKA) Veritabanı mevcut."_s});
        QVERIFY(!CompanySite::mentionsAPassword(report()));
        QCOMPARE(form.cxPage->currentIndex(), 1);
        QVERIFY(CompanySite::productLoginConnects(u"FIRMAVELKA"_s));
        QCOMPARE(m_site->columns(u"FIRMAVELKA"_s, u"GUNCELVELKA"_s).size(), 3);

        // Pressed again, the database is found: nothing is created.
        form.cxPage->setCurrentIndex(0);
        const qsizetype before = report().size();
        form.btnConnect->click();
        QCOMPARE(report().mid(before),
                 connection + QStringList{u"Firmalar (FIRMAVELKA) Veritabanı mevcut."_s});
        QCOMPARE(form.cxPage->currentIndex(), 1);
    }

    // A module table that cannot be made: its error in the error box, the press ends, the page stays.
    void aFailingModuleTableEndsThePress()
    {
        engine::admin::createDatabase(CompanySite::serverName, u"FIRMAVELKA"_s);
        CompanySite::sql(u"FIRMAVELKA"_s, u"CREATE TABLE PK_VELKAMIRDUSE (X int)"_s);
        // The database exists, so the press creates nothing; the creation is asked for directly on its
        // connection.
        TFFirmaDB& form = start();
        form.dbFirma->params() =
            QStringList{u"SERVER NAME=SQLHOST"_s, u"USER NAME=sa"_s, u"PASSWORD="_s + CompanySite::saPassword,
                        u"LANGDRIVER="_s, u"DATE MODE=1"_s};
        form.dbFirma->open();
        app::guarded([&form] { form.Btn43Click(); });
        QCOMPARE(m_site->site().dialogs().shownTexts(),
                 QStringList{u"There is already an object named 'PK_VELKAMIRDUSE' in the database."_s});
        QCOMPARE(report(), CompanySite::newLoginLines() + QStringList{u"GUNCELVELKA tablosu oluşturuldu."_s});
        QCOMPARE(form.cxPage->currentIndex(), 0);
    }
};

QTEST_MAIN(TestCompanyForm)
#include "tst_companyform.moc"
