// The version details: the details service's answers as tree nodes, the details form opened from the web
// download form against the loopback update server, and the tree saved as a text file.
#include "webfixture.h"

#include "FormFit.h"
#include "Proxy.h"
#include "VersionDetails.h"
#include "app/gui/GuiApplication.h"
#include "loggingproxy.h"
#include "uAciklama.h"

#include "platform/registry.h"

#include <QTemporaryDir>
#include <QTreeWidget>

#include <optional>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QDate releaseDate(2024, 2, 1);

// The tree as "module: version line, version line".
QStringList treeOf(const QTreeWidget& tree)
{
    // A module without children still gives an entry, as "module: " with nothing behind it.
    QStringList modules;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        const QTreeWidgetItem* module = tree.topLevelItem(i);
        QStringList versions;
        for (int j = 0; j < module->childCount(); ++j)
            versions.append(module->child(j)->text(0));
        modules.append(module->text(0) + u": "_s + versions.join(u", "_s));
    }
    return modules;
}

bool everyModuleExpanded(const QTreeWidget& tree)
{
    // Modules without children are not checked, since expanding them shows nothing, and an empty
    // tree counts as fully expanded.
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        if (tree.topLevelItem(i)->childCount() > 0 && !tree.topLevelItem(i)->isExpanded())
            return false;
    return true;
}

} // namespace

class TestDetails : public QObject
{
    Q_OBJECT

    std::unique_ptr<WebSite> m_web;
    // Valid only between init and cleanup, which create and reset m_web.
    WebSite& web() { return *m_web; }

    // MORDELAN stored at 1.0.0 and TULPEMIR, FUNDEL not stored are newer on the server; NUBDA is current.
    void publishModules()
    {
        for (const QString& m : {u"MORDELAN"_s, u"TULPEMIR"_s, u"FUNDEL"_s, u"NUBDA"_s})
            WebSite::createModuleTable(m);
        WebSite::insertRow(u"MORDELAN"_s, u"1.0.0"_s, "old release");
        WebSite::insertRow(u"NUBDA"_s, u"1.1.0"_s, "current");
        // NUBDA's server version equals its stored one, so only MORDELAN, TULPEMIR and FUNDEL
        // count as modules to update.
        web().publishVersions({{u"MORDELAN"_s, u"1.2.1"_s, releaseDate},
                               {u"TULPEMIR"_s, u"2.0.1"_s, releaseDate},
                               {u"FUNDEL"_s, u"0.0.1"_s, releaseDate},
                               {u"NUBDA"_s, u"1.1.0"_s, releaseDate}});
    }
    void publishDetails(const QByteArray& lines)
    {
        // The loopback server answers the details requests from this file, whose lines are
        // module|version|text.
        QFile file(web().editionFolder() + updateserver::UpdateServer::detailsFileName());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(lines);
    }
    // The path used as the key for request counts and misbehaviour.
    static QString detailsPath() { return editionPath + u"versiondetay_check.asp"_s; }

    // Presses "&Detaylar" and hands the details form, shown modally, to the action; the form is closed after
    // it.
    void withDetailsForm(const std::function<void(TfAciklama&)>& action)
    {
        // A failing QVERIFY here returns only from this helper, and the failure is still recorded
        // for the calling test.
        QVERIFY(fWeb);
        QVERIFY2(withModalForm(fWeb->bbtnDetay, u"fAciklama"_s, action), "the details form was not shown");
        QVERIFY2(!fAciklama, "the closed details form was not freed");
    }

private slots:
    void initTestCase() { app::prepareForms(); }
    void init()
    {
        // A fresh site per test keeps server misbehaviour, request counts and recorded dialogs
        // from carrying over.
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

    // Each row gives a raw service answer and the nodes versionDetailTexts should make of it. The
    // first empty line stops the reading, so an answer that starts with one gives no nodes.
    void answerLines_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("nodes");

        QTest::newRow("an empty line ends the list")
            << "1.2.4|A\r\n1.2.5|B\r\n\r\n1.2.6|C\r\n"_ba << QStringList{u"(v1.2.4) A"_s, u"(v1.2.5) B"_s};
        QTest::newRow("text behind a second bar is not shown")
            << "1.2.4|A|B\r\n"_ba << QStringList{u"(v1.2.4) A"_s};
        QTest::newRow("an empty answer has no version lines") << ""_ba << QStringList{};
        QTest::newRow("an answer that begins with an empty line has none")
            << "\r\n1.2.4|A\r\n"_ba << QStringList{};
        QTest::newRow("a line without a bar shows its version without text")
            << "1.2.4\r\n"_ba << QStringList{u"(v1.2.4) "_s};
        QTest::newRow("LF and CR end lines as CR LF does, the last line needs none")
            << "1.2.4|A\n1.2.5|B\r1.2.6|C"_ba
            << QStringList{u"(v1.2.4) A"_s, u"(v1.2.5) B"_s, u"(v1.2.6) C"_s};
        // The answer bytes must be decoded as code page 1254, which gives the expected string in
        // this row.
        QTest::newRow("texts are read in code page 1254")
            << "2.0.1|Fatura d\xfczeltmesi, \xfe\x75\x62\x65 se\xe7imi\r\n"_ba
            << QStringList{u"(v2.0.1) Fatura düzeltmesi, şube seçimi"_s};
    }
    void answerLines()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, nodes);
        QCOMPARE(versionDetailTexts(answer), nodes);
    }

    void theRequestCarriesModuleAndSiteVersionAndAddsNoParameter()
    {
        // The base already ends in '?', so the parameters follow it directly.
        const QString base = u"http://127.0.0.1:8/Karvexa/Velka/Bayi/versiondetay_check.asp?"_s;
        QCOMPARE(versionDetailsAddress(base, u"MORDELAN"_s, u"1.2.4"_s),
                 base + u"modul=MORDELAN&version=1.2.4"_s);
        // A version from a site's table travels as a value, never as a parameter of its own.
        QCOMPARE(versionDetailsAddress(base, u"MORDELAN"_s, u"1.0&modul=X"_s),
                 base + u"modul=MORDELAN&version=1.0%26modul%3DX"_s);
    }

    void eachModuleToUpdateIsAskedAndAFailingOneIsLeftOut()
    {
        // The details file holds lines for every module, and the tree keeps only the lines above
        // each module's stored version. FUNDEL's text behind the second bar is dropped.
        publishModules();
        publishDetails("MORDELAN|1.0.0|Eski s\xfcr\xfcm\r\n"
                       "MORDELAN|1.2.0|Yeni fatura\r\n"
                       "TULPEMIR|2.0.1|Servis\r\n"
                       "FUNDEL|0.0.1|Bak\xfdm ekran\xfd|i\xe7 not\r\n"
                       "NUBDA|1.1.0|G\xfcncel\r\n"
                       "MORDELAN|1.2.1|D\xfczeltme\r\n"_ba);
        // Only the TULPEMIR request gets a 500 answer; the other modules are served normally.
        web().server().setMisbehaviour(detailsPath() + u"?modul=TULPEMIR"_s, failingWith(500));
        web().openWebForm();
        // Taken as the baseline after the form has opened, so the later differences count only the
        // requests made by pressing the button.
        const int pressedBefore = web().server().getCount(detailsPath());

        QStringList tree;
        withDetailsForm([&](TfAciklama& form) {
            QCOMPARE(form.windowTitle(), u"Versiyon Detayları"_s);
            QCOMPARE(form.trDetay->indentation(), 19);
            tree = treeOf(*form.trDetay);
            QVERIFY(everyModuleExpanded(*form.trDetay));
            // An empty list means no control on the form shows cut-off text.
            QCOMPARE(controlsWithCutText(form), QStringList());
        });
        // Only the lines newer than the site's stored version; the module the service failed for has no node.
        QCOMPARE(tree, (QStringList{u"MORDELAN: (v1.2.0) Yeni fatura, (v1.2.1) Düzeltme"_s,
                                    u"FUNDEL: (v0.0.1) Bakım ekranı"_s}));
        // Three requests: MORDELAN, the failing TULPEMIR and FUNDEL. NUBDA is current and is not
        // asked.
        QCOMPARE(web().server().getCount(detailsPath()) - pressedBefore, 3);
        // The failed request shows no dialog and only leaves its module out.
        QVERIFY(web().dialogs().shown().isEmpty());

        // Every press asks the server again and builds a new form.
        web().server().clearMisbehaviour(detailsPath() + u"?modul=TULPEMIR"_s);
        withDetailsForm([&](TfAciklama& form) { tree = treeOf(*form.trDetay); });
        QCOMPARE(tree, (QStringList{u"MORDELAN: (v1.2.0) Yeni fatura, (v1.2.1) Düzeltme"_s,
                                    u"TULPEMIR: (v2.0.1) Servis"_s, u"FUNDEL: (v0.0.1) Bakım ekranı"_s}));
        // The second press makes three more requests, so the form does not keep the earlier
        // answers.
        QCOMPARE(web().server().getCount(detailsPath()) - pressedBefore, 6);
        QVERIFY(fWeb->bbtnDetay->isEnabled());
        QVERIFY(fWeb->bbtnileri->isEnabled());
    }

    void noDetailsServiceGivesAnEmptyTree()
    {
        publishModules();
        web().openWebForm();
        // Preset to a non-empty value so the comparison proves that the action ran and read an
        // empty tree.
        QStringList tree{u"not read"_s};
        withDetailsForm([&](TfAciklama& form) { tree = treeOf(*form.trDetay); });
        QCOMPARE(tree, QStringList());
        // A missing details file shows no error dialog either.
        QVERIFY(web().dialogs().shown().isEmpty());
    }

    void theRequestsGoThroughTheProxyOfTheMainFormsClient()
    {
        LoggingProxyThread proxy;
        QVERIFY2(proxy.listen(), qPrintable(proxy.errorString()));
        {
            // The proxy settings are written before the web form opens, and the registry handle is
            // closed when this block ends.
            platform::Registry registry(platform::Hive::CurrentUser);
            registry.openKey(proxy::internetSettingsKey(), true);
            registry.writeString("ProxyServer", "127.0.0.1:" + std::to_string(proxy.port()));
            registry.writeInteger("ProxyEnable", 1);
        }
        WebSite::createModuleTable(u"MORDELAN"_s);
        WebSite::insertRow(u"MORDELAN"_s, u"1.0.0"_s, "old release");
        web().publishVersions({{u"MORDELAN"_s, u"1.2.0"_s, releaseDate}});
        publishDetails("MORDELAN|1.2.0|Yeni\r\n"_ba);
        web().openWebForm();
        // Drops the requests made while the form opened, so only the details request is left to
        // compare.
        proxy.clear();

        QStringList tree;
        withDetailsForm([&](TfAciklama& form) { tree = treeOf(*form.trDetay); });
        QCOMPARE(tree, QStringList{u"MORDELAN: (v1.2.0) Yeni"_s});
        const QString base = web().server().rootUrl() + editionPath;
        // The proxy sees exactly one GET, carrying the full address with MORDELAN and its stored
        // version 1.0.0.
        QCOMPARE(proxy.requests(),
                 (QList<ProxiedRequest>{
                     {u"GET"_s, base + u"versiondetay_check.asp?modul=MORDELAN&version=1.0.0"_s}}));
    }

    void saving_data()
    {
        // Each row gives the answer to the save dialog and whether notes.txt exists beforehand. An
        // empty written name means no file is written.
        QTest::addColumn<std::optional<QString>>("chosen"); // nothing: the dialog is cancelled
        QTest::addColumn<QByteArray>("existing");           // notes.txt before the save
        QTest::addColumn<QString>("written");               // the file holding the tree afterwards

        QTest::newRow("a name without extension gets .txt")
            << std::optional(u"notes"_s) << QByteArray() << u"notes.txt"_s;
        // The older content is longer than the new text, so a comparison of the whole file shows
        // that it was truncated and not just partly overwritten.
        QTest::newRow("an existing notes.txt is overwritten without a question")
            << std::optional(u"notes.txt"_s) << "older notes, longer than the new text will be\r\n"_ba
            << u"notes.txt"_s;
        QTest::newRow("choosing notes over an existing notes.txt overwrites it")
            << std::optional(u"notes"_s) << "older notes\r\n"_ba << u"notes.txt"_s;
        QTest::newRow("the extension is recognised in any case")
            << std::optional(u"notes.TxT"_s) << QByteArray() << u"notes.TxT"_s;
        QTest::newRow("another extension gets .txt behind it")
            << std::optional(u"notes.log"_s) << QByteArray() << u"notes.log.txt"_s;
        QTest::newRow("a cancelled dialog writes nothing")
            << std::optional<QString>() << QByteArray() << QString();
    }
    void saving()
    {
        QFETCH(std::optional<QString>, chosen);
        QFETCH(QByteArray, existing);
        QFETCH(QString, written);

        QTemporaryDir folder;
        // A default QByteArray is null, which marks a row without an existing file; an empty but
        // non-null array would still create one.
        if (!existing.isNull()) {
            QFile file(folder.filePath(u"notes.txt"_s));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(existing);
        }
        WebSite::createModuleTable(u"MORDELAN"_s);
        WebSite::insertRow(u"MORDELAN"_s, u"1.0.0"_s, "old release");
        web().publishVersions({{u"MORDELAN"_s, u"1.2.1"_s, releaseDate}});
        publishDetails("MORDELAN|1.2.0|Yeni fatura|i\xe7 not\r\nMORDELAN|1.2.1|D\xfczeltme\r\n"_ba);
        web().openWebForm();

        withDetailsForm([&](TfAciklama& form) {
            // The answer is registered before the click because the dialog is answered from it.
            // nullopt plays a cancelled dialog.
            web().dialogs().answerFileName(chosen ? std::optional(folder.filePath(*chosen)) : std::nullopt);
            form.bbtnSakla->click();
            QCOMPARE(web().dialogs().fileRequests().size(), 1);
            QCOMPARE(web().dialogs().fileRequests().first().filter, u"Metin Dosyası ( *.txt)|*.txt"_s);
            // Saving, whether it succeeds or not, leaves the details form open.
            QVERIFY(form.isVisible());
        });
        QVERIFY2(web().dialogs().shown().isEmpty(), qPrintable(web().dialogs().shownTexts().join(u'\n')));

        QStringList expectedFiles;
        if (!written.isEmpty())
            expectedFiles.append(written);
        // The folder should hold the written file, plus notes.txt when that file existed and the
        // save went to another name.
        if (!existing.isNull() && written != u"notes.txt"_s)
            expectedFiles.append(u"notes.txt"_s);
        expectedFiles.sort();
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), expectedFiles);
        if (!written.isEmpty())
            QCOMPARE(fileBytes(folder.filePath(written)),
                     "MORDELAN\r\n\t(v1.2.0) Yeni fatura\r\n\t(v1.2.1) D\xfczeltme\r\n"_ba);
    }

    void aFailedSaveIsShownAndTheFormStaysOpen()
    {
        QTemporaryDir folder;
        // The subfolder "missing" does not exist, so the file cannot be created.
        const QString chosen = folder.filePath(u"missing/notes"_s);
        WebSite::createModuleTable(u"MORDELAN"_s);
        // No row is stored for MORDELAN, so its published version still counts as an update and
        // its details are requested.
        web().publishVersions({{u"MORDELAN"_s, u"1.2.1"_s, releaseDate}});
        publishDetails("MORDELAN|1.2.1|D\xfczeltme\r\n"_ba);
        web().openWebForm();

        withDetailsForm([&](TfAciklama& form) {
            web().dialogs().answerFileName(chosen);
            form.bbtnSakla->click();
            QVERIFY(form.isVisible());
        });
        QCOMPARE(web().dialogs().shown().size(), 1);
        QCOMPARE(web().dialogs().shown().first().kind, app::DialogKind::Error);
        // The error names the chosen path with ".txt" appended, as in a successful save.
        QVERIFY2(web().dialogs().shown().first().text.startsWith(u"'"_s + chosen +
                                                                 u".txt' dosyası yazılamıyor: "_s),
                 qPrintable(web().dialogs().shown().first().text));
        // The failed save leaves the folder empty, and creates neither the subfolder nor any file.
        QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList());
    }
};

QTEST_MAIN(TestDetails)
#include "tst_details.moc"
