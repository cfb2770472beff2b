#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/gui/Forms.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestAppControl : public QObject
{
    Q_OBJECT

private:
    app::ScriptedDialogs m_dialogs;

private slots:
    void init()
    {
        app::application().resetForTesting();
        m_dialogs.clear();
        app::setDialogService(&m_dialogs);
    }

    void questionsTakeQueuedAnswers()
    {
        m_dialogs.answer(app::DialogButton::No);
        QCOMPARE(app::confirmYesNo(u"Programdan Çıkmak İstediğinizden Emin misiniz?"_s),
                 app::DialogButton::No);
        app::warning(u"tek düğme"_s);
        QCOMPARE(m_dialogs.shownTexts(),
                 (QStringList{u"Programdan Çıkmak İstediğinizden Emin misiniz?"_s, u"tek düğme"_s}));
        QVERIFY(m_dialogs.unanswered().isEmpty());
    }

    void anUnansweredQuestionIsRecordedAndCancelled()
    {
        QCOMPARE(app::warningYesNo(u"soru"_s), app::DialogButton::Cancel);
        QCOMPARE(m_dialogs.unanswered().size(), 1);
    }

    void afterTheEndRequestNoBoxOrFormWaits()
    {
        app::application().terminate();
        m_dialogs.answer(app::DialogButton::Yes);
        QCOMPARE(app::confirmYesNo(u"soru"_s), app::DialogButton::Cancel);
        app::information(u"bilgi"_s);
        QVERIFY(m_dialogs.shown().isEmpty());
        QDialog form;
        QCOMPARE(app::showModal(form), int(QDialog::Rejected));
        QVERIFY(!form.isVisible());
    }

    void endRequestedWhileAModalFormWaitsClosesIt()
    {
        QDialog form;
        QTimer::singleShot(0, [] { app::application().terminate(); });
        QTimer::singleShot(5000, &form, [&form] { form.done(42); }); // would end a form that wrongly stayed
        QCOMPARE(app::showModal(form), int(QDialog::Rejected));
    }

    void endRequestedBeforeTheMainLoopEndsItAtOnce()
    {
        app::application().terminate();
        QTimer::singleShot(2000, [] { QCoreApplication::exit(99); }); // would end a loop that wrongly ran
        QCOMPARE(app::application().exec(), 0);
    }

    void endRequestedInsideTheMainLoopEndsIt()
    {
        QTimer::singleShot(0, [] { app::application().terminate(); });
        QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
        QCOMPARE(app::application().exec(), 0);
        QVERIFY(app::application().terminated());
    }

    void haltGoesThroughTheReplaceableHandler()
    {
        int code = -1;
        app::application().setHaltHandlerForTesting([&code](int c) { code = c; });
        app::application().halt(0);
        QCOMPARE(code, 0);
        QVERIFY(app::application().terminated());
        app::application().setHaltHandlerForTesting({});
    }
};

QTEST_MAIN(TestAppControl)
#include "tst_appcontrol.moc"
