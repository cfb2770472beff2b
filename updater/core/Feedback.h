#pragma once

#include <QString>

// What the workflows report while they run, to whoever shows it: the log window's lines, and that an outside
// program runs (the hourglass). Without a receiver, as in a test that drives a workflow alone, nothing shows.
class Feedback
{
public:
    virtual ~Feedback() = default;
    virtual void writeLog(const QString& line) = 0;
    virtual void busy(bool on) = 0;
};

// The receiver from now on; nullptr removes it.
void installFeedback(Feedback* feedback);

// Hands the line to the log window; "__clear_all" (exact case) empties and hides it instead.
void WriteLog(const QString& Line);

// Shows that the program is busy while it lives.
class BusyWhile
{
public:
    BusyWhile();
    ~BusyWhile();
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;
};
