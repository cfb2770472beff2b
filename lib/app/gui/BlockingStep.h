#pragma once

#include <functional>

class QEvent;

namespace app {

// A press or a key: a mouse button pressed, released or double-clicked, a key pressed or released.
bool isPressOrKey(const QEvent& event);

// Runs a step that holds the window while it works (a press whose handler connects, downloads or starts a
// program), then drops the mouse and key input that piled up meanwhile. That input was aimed at what the
// window showed before the step: a double click's second press would otherwise land on whatever the step
// put under the pointer (the next page's button), and keys typed into the frozen window on a page the user
// has not seen.
void runBlockingStep(const std::function<void()>& step);

// Delivers the events waiting in the queues, the window system's included, and drops the input among them.
void dropQueuedInput();

} // namespace app
