#include "RunState.h"

namespace {

int state = 0;
bool failedStore = false;

} // namespace

int runState()
{
    return state;
}

void setRunState(int value)
{
    state = value;
}

bool storeFailed()
{
    return failedStore;
}

void noteStoreFailed()
{
    failedStore = true;
}

void clearStoreFailed()
{
    failedStore = false;
}
