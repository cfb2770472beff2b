#include "app/Application.h"
#include "app/Dialogs.h"
#include "app/gui/Forms.h"
#include "app/gui/GuiApplication.h"
#include "app/gui/Mnemonics.h"
#include "app/gui/WidgetDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

class TestAppControl : public QObject
{
    Q_OBJECT

private:
    app::ScriptedDialogs m_dialogs;

private slots:
    void initTestCase() { app::prepareForms(); }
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
        QObject thisTest; // the timer goes with the test: it must not end a later test's loop
        QTimer::singleShot(2000, &thisTest,
                           [] { QCoreApplication::exit(99); }); // would end a loop that wrongly ran
        QCOMPARE(app::application().exec(), 0);
    }

    void endRequestedInsideTheMainLoopEndsIt()
    {
        QTimer::singleShot(0, [] { app::application().terminate(); });
        QObject thisTest;
        QTimer::singleShot(5000, &thisTest, [] { QCoreApplication::exit(99); });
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

    void acceleratorLettersInTurkishLetterCase_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<QString>("pressed");
        const Qt::KeyboardModifiers alt = Qt::AltModifier;
        const Qt::KeyboardModifiers altShift = Qt::AltModifier | Qt::ShiftModifier;
        // Where both letters have a caption, each reaches its own; the dotted and the dotless I stay apart.
        QTest::newRow("Alt+i reaches İ") << int(Qt::Key_I) << u"i"_s << alt << u"dotted"_s;
        QTest::newRow("Alt+ı reaches I") << int(Qt::Key_I) << u"\u0131"_s << alt << u"dotless"_s;
        QTest::newRow("Alt+Shift+ı (I) reaches I") << int(Qt::Key_I) << u"I"_s << altShift << u"dotless"_s;
        QTest::newRow("Alt+Shift+i on the Turkish layout (İ) reaches İ")
            << int(0x130) << u"\u0130"_s << altShift << u"dotted"_s;
        QTest::newRow("Alt+ş reaches Ş") << int(0x15e) << u"\u015f"_s << alt << u"sh"_s;
        QTest::newRow("Alt+g reaches G") << int(Qt::Key_G) << u"g"_s << alt << u"ascii"_s;
        QTest::newRow("without a text, the key's own letter")
            << int(Qt::Key_I) << QString() << alt << u"dotless"_s;
        QTest::newRow("a disabled button is not pressed") << int(Qt::Key_K) << u"k"_s << alt << QString();
    }
    void acceleratorLettersInTurkishLetterCase()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(QString, pressed);
        QDialog form;
        QStringList clicks;
        const auto button = [&](const QString& name, const QString& caption, int top) {
            auto* b = new QPushButton(caption, &form);
            b->setObjectName(name);
            b->setGeometry(8, top, 120, 24);
            connect(b, &QPushButton::clicked, &form, [&clicks, name] { clicks.append(name); });
            return b;
        };
        button(u"dotted"_s, u"&İleri"_s, 8);
        button(u"dotless"_s, u"&Işık"_s, 36);
        button(u"sh"_s, u"&Şube"_s, 64);
        button(u"ascii"_s, u"&Güncelle"_s, 92);
        button(u"off"_s, u"&Kapat"_s, 120)->setEnabled(false);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTest::sendKeyEvent(QTest::Press, &form, Qt::Key(key), text, modifiers);
        QTest::sendKeyEvent(QTest::Release, &form, Qt::Key(key), text, modifiers);
        QTest::qWait(200); // longer than the click a press animates
        QCOMPARE(clicks, pressed.isEmpty() ? QStringList() : QStringList{pressed});
    }

    void messageBoxButtonsAnswerTheirLetters_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("answer");
        QTest::newRow("Alt+i: İptal") << int(Qt::Key_I) << u"i"_s << Qt::KeyboardModifiers(Qt::AltModifier)
                                      << int(app::DialogButton::Cancel);
        QTest::newRow("bare i: İptal, as a message box takes bare letters")
            << int(Qt::Key_I) << u"i"_s << Qt::KeyboardModifiers() << int(app::DialogButton::Cancel);
        QTest::newRow("Alt+h: Hayır") << int(Qt::Key_H) << u"h"_s << Qt::KeyboardModifiers(Qt::AltModifier)
                                      << int(app::DialogButton::No);
        QTest::newRow("bare e: Evet")
            << int(Qt::Key_E) << u"e"_s << Qt::KeyboardModifiers() << int(app::DialogButton::Yes);
    }
    void messageBoxButtonsAnswerTheirLetters()
    {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, answer);
        app::WidgetDialogs boxes;
        bool typed = false;
        QTimer typist;
        connect(&typist, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || typed || !box->isActiveWindow())
                return;
            typed = true;
            QTest::sendKeyEvent(QTest::Press, box, Qt::Key(key), text, modifiers);
            QTest::sendKeyEvent(QTest::Release, box, Qt::Key(key), text, modifiers);
        });
        typist.start(20);
        // Ends a box that no key answered, so that a failure cannot hang the run.
        QObject thisRow;
        QTimer::singleShot(5000, &thisRow, [] {
            if (QWidget* box = QApplication::activeModalWidget())
                box->close();
        });
        const app::DialogButton given =
            boxes.show({app::DialogKind::Confirmation,
                        u"soru"_s,
                        {app::DialogButton::Yes, app::DialogButton::No, app::DialogButton::Cancel}});
        QVERIFY(typed);
        QCOMPARE(int(given), answer);
    }
};

QTEST_MAIN(TestAppControl)
#include "tst_appcontrol.moc"
