#include "UpdateSteps.h"

namespace {

UpdateSteps* registered = nullptr;

} // namespace

void registerUpdateSteps(UpdateSteps* steps)
{
    registered = steps;
}

void unregisterUpdateSteps(const UpdateSteps* steps)
{
    if (registered == steps)
        registered = nullptr;
}

UpdateSteps* updateSteps()
{
    return registered;
}
