#include "RunState.h"

namespace {

int state = 0;

} // namespace

int runState()
{
    return state;
}

void setRunState(int value)
{
    state = value;
}
