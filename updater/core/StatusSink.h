#pragma once

#include <QString>

// Where a workflow shows what it is doing: the status line of the form that runs it.
class StatusSink
{
public:
    virtual ~StatusSink() = default;
    virtual void showStatus(const QString& text) = 0;
    virtual void hideStatus() {}
    // A download starts that is expected to bring this many bytes.
    virtual void downloadStarts(int expectedBytes) { static_cast<void>(expectedBytes); }
};

// The status lines of the web download and the central copy, while their forms are open; each form
// registers itself.
enum class StatusForm
{
    Web,
    Central
};
void registerStatusSink(StatusForm form, StatusSink* sink);
void unregisterStatusSink(StatusForm form, const StatusSink* sink);
StatusSink* statusSink(StatusForm form);
