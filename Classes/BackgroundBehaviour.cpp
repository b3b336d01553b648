#include "Classes/BackgroundBehaviour.h"

namespace
{
int32_t s_BehaviourInBackground = 0;
}

int32_t GetBehaviourInBackground() noexcept
{
    return s_BehaviourInBackground;
}

void SetBehaviourInBackground(int32_t behaviour) noexcept
{
    s_BehaviourInBackground = behaviour;
}
