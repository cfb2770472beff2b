#pragma once

#include <functional>
#include <map>

namespace app {

// The two ways the programs end. terminate() requests the end: it takes effect when control returns to the
// main loop, and from the request on no message box or modal form waits for the user. halt() ends at once.
class Application
{
public:
    static Application& instance();

    void terminate();
    bool terminated() const { return m_terminated; }

    // Ends the process at once with the exit code. Callers return right after it, because a test's
    // replacement only records the call.
    void halt(int exitCode = 0);
    void setHaltHandlerForTesting(std::function<void(int)> handler);

    // Runs the main loop, unless the end was requested before it started. Returns the exit code.
    int exec();

    // Called on an end request, so that modal forms already waiting close at once. Returns a token to remove
    // it.
    int addTerminateListener(std::function<void()> listener);
    void removeTerminateListener(int token);

    // Test support: forget an earlier end request.
    void resetForTesting();

private:
    Application() = default;

    bool m_terminated = false;
    bool m_inMainLoop = false;
    std::function<void(int)> m_haltHandler;
    std::map<int, std::function<void()>> m_terminateListeners;
    int m_nextListenerToken = 1;
};

inline Application& application()
{
    return Application::instance();
}

} // namespace app
