#pragma once
// The sample bundle's own scripts: an image the player registers under "SampleScripts.dll", the
// name the sample data folder lists after the engine's image, so that the script manager opens it
// at start-up as it opens any script image.
#include "ScriptApi/Object.h"

class SampleBehaviour : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(SampleBehaviour, VemroEngine::MonoBehaviour, "SampleScripts.dll", "", "SampleBehaviour")
    SampleBehaviour() = default;
};

// Before the script manager opens its images.
void RegisterSampleScriptClasses() noexcept;
