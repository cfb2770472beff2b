#include "app/Application.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace app {

Application& Application::instance()
{
    static Application theApplication;
    return theApplication;
}

void Application::terminate()
{
    m_terminated = true;
    // Copied first: a listener may remove itself.
    const auto listeners = m_terminateListeners;
    for (const auto& [token, listener] : listeners)
        listener();
    // Outside the main loop (start-up, tests) the flag alone carries the request: exec() checks it, and
    // QCoreApplication::exit() before exec() would be forgotten by it anyway.
    if (m_inMainLoop)
        QCoreApplication::exit(0);
}

void Application::halt(int exitCode)
{
    m_terminated = true;
    if (m_haltHandler) {
        m_haltHandler(exitCode);
        return;
    }
    std::fflush(nullptr);
    std::_Exit(exitCode);
}

void Application::setHaltHandlerForTesting(std::function<void(int)> handler)
{
    m_haltHandler = std::move(handler);
}

int Application::exec()
{
    if (m_terminated)
        return 0;
    m_inMainLoop = true;
    const int code = QCoreApplication::exec();
    m_inMainLoop = false;
    return code;
}

int Application::addTerminateListener(std::function<void()> listener)
{
    const int token = m_nextListenerToken++;
    m_terminateListeners.emplace(token, std::move(listener));
    return token;
}

void Application::removeTerminateListener(int token)
{
    m_terminateListeners.erase(token);
}

void Application::resetForTesting()
{
    m_terminated = false;
}

} // namespace app
