#pragma once

// Presses the buttons of the real forms as a user would: whenever a form of a known name is shown, its
// action runs from the form's own loop; every message box is printed and answered.

#include "app/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

using namespace Qt::StringLiterals;

inline void say(const QString& line)
{
    std::fprintf(stdout, "%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Ends the driver with exit code 3 when it has not ended after `seconds`: a form nobody presses, or a child
// that never ends, must not keep an unattended run waiting. The forms wait inside child processes without
// running their loop, so the watch runs on a thread of its own.
class Watchdog
{
public:
    Watchdog(QString program, int seconds)
        : m_thread([this, program = std::move(program), seconds] {
              std::unique_lock lock(m_mutex);
              if (!m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_stop; })) {
                  std::fprintf(stderr, "%s: gave up after %d s without reaching the end\n",
                               program.toUtf8().constData(), seconds);
                  std::fflush(stdout);
                  std::_Exit(3);
              }
          })
    {}
    ~Watchdog()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_ended.notify_one();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_stop = false;
    std::thread m_thread;
};

class FormPresser : public QObject, public app::DialogService
{
public:
    explicit FormPresser(QString program) : m_program(std::move(program)) { qApp->installEventFilter(this); }
    ~FormPresser() override { qApp->removeEventFilter(this); }

    // Whenever the form `formName` is shown, `action` runs from its loop.
    void onShown(const QString& formName, std::function<void(QWidget&)> action)
    {
        m_actions.insert(formName, std::move(action));
    }
    // Questions whose text is `text` are answered with `button`; every other question with Yes.
    void answer(const QString& text, app::DialogButton button) { m_answers.insert(text, button); }

    // `action` runs when a message box with exactly this text is shown.
    void onMessage(const QString& text, std::function<void()> action) { m_messages.insert(text, action); }

    app::DialogButton show(const app::DialogRequest& request) override
    {
        say(u"[%1] %2"_s.arg(m_program, request.text));
        if (const auto found = m_messages.constFind(request.text); found != m_messages.constEnd())
            (*found)();
        if (request.buttons.size() <= 1)
            return request.buttons.isEmpty() ? app::DialogButton::Ok : request.buttons.first();
        const app::DialogButton button = m_answers.value(request.text, app::DialogButton::Yes);
        say(u"[%1]   -> %2"_s.arg(m_program, button == app::DialogButton::Yes ? u"Evet"_s : u"Hayır"_s));
        return button;
    }
    std::optional<QString> askSaveFileName(const app::SaveFileRequest&) override { return std::nullopt; }

    // Prints the press and clicks the button from the form's loop.
    static void clickLater(QWidget& form, const QString& buttonName)
    {
        if (auto* button = form.findChild<QAbstractButton*>(buttonName)) {
            say(u"  %1: \"%2\""_s.arg(form.objectName(), button->text()));
            QTimer::singleShot(0, button, &QAbstractButton::click);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* form = static_cast<QWidget*>(watched);
            const auto found = m_actions.constFind(form->objectName());
            if (found != m_actions.constEnd() && form->isWindow()) {
                QPointer<QWidget> guard(form);
                auto action = *found;
                QTimer::singleShot(0, form, [guard, action] {
                    if (guard && guard->isVisible())
                        action(*guard);
                });
            }
        }
        return false;
    }

private:
    QString m_program;
    QHash<QString, std::function<void(QWidget&)>> m_actions;
    QHash<QString, app::DialogButton> m_answers;
    QHash<QString, std::function<void()>> m_messages;
};

// A value the driver needs from the environment; ends the driver when it is missing.
inline QString required(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty()) {
        std::fprintf(stderr, "%s is not set\n", name);
        std::exit(2);
    }
    return value;
}

// How long a driver may take before it gives up: VELKA_DRIVER_TIMEOUT seconds, 300 by default.
inline int driverTimeoutSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("VELKA_DRIVER_TIMEOUT", &ok);
    return ok && seconds > 0 ? seconds : 300;
}
