#include "Feedback.h"

namespace {

Feedback* receiver = nullptr;

} // namespace

void installFeedback(Feedback* feedback)
{
    receiver = feedback;
}

void WriteLog(const QString& Line)
{
    if (receiver)
        receiver->writeLog(Line);
}

BusyWhile::BusyWhile()
{
    if (receiver)
        receiver->busy(true);
}

BusyWhile::~BusyWhile()
{
    if (receiver)
        receiver->busy(false);
}
