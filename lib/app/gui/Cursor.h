#pragma once

namespace app {

// Shows the hourglass while it lives; the previous cursor is back afterwards on every path.
class HourglassCursor
{
public:
    HourglassCursor();
    ~HourglassCursor();
    HourglassCursor(const HourglassCursor&) = delete;
    HourglassCursor& operator=(const HourglassCursor&) = delete;
};

// Lets pending window messages run once, so labels repaint during long steps.
void processMessages();

} // namespace app
