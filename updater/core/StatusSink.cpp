#include "StatusSink.h"

namespace {

StatusSink* webSink = nullptr;
StatusSink* centralSink = nullptr;

StatusSink*& slot(StatusForm form)
{
    return form == StatusForm::Web ? webSink : centralSink;
}

} // namespace

void registerStatusSink(StatusForm form, StatusSink* sink)
{
    slot(form) = sink;
}

void unregisterStatusSink(StatusForm form, const StatusSink* sink)
{
    if (slot(form) == sink)
        slot(form) = nullptr;
}

StatusSink* statusSink(StatusForm form)
{
    return slot(form);
}
