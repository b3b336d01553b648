#pragma once
// The sample bundle's own scripts: an image the player registers under "SampleScripts.dll", the
// name the sample data folder lists after the engine's image, so that the script manager opens it
// at start-up as it opens any script image. The first scene puts their behaviours on its objects.
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Ref.h"
#include "ScriptApi/Object.h"

// Logs its messages as the frames go by, and destroys its game object in its fifth Update.
class SampleBehaviour : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(SampleBehaviour, VemroEngine::MonoBehaviour, "SampleScripts.dll", "", "SampleBehaviour")
    MORLAT_MEMBERS(SampleBehaviour);
    SampleBehaviour() = default;

    void Awake();
    void OnEnable();
    // A coroutine: a line at once, one after a frame, one after a tenth of a second (unless the
    // game object is gone by then).
    morlat::Ref<System::Collections::IEnumerator> Start();
    void Update();
    void OnDisable();
    void OnDestroy();

    int32_t updates; // Update calls so far
};

// Reads through a reference it never set, every frame.
class FaultyBehaviour : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(FaultyBehaviour, VemroEngine::MonoBehaviour, "SampleScripts.dll", "", "FaultyBehaviour")
    MORLAT_MEMBERS(FaultyBehaviour);
    FaultyBehaviour() = default;

    void Update();

    morlat::Ref<System::Object> target; // stays null
};

// Before the script manager opens its images.
void RegisterSampleScriptClasses() noexcept;
