#include "Player/SampleScripts.h"

void RegisterSampleScriptClasses() noexcept
{
    SampleBehaviour::StaticClass();
}
