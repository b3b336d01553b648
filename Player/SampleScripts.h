#pragma once
// The sample bundle's own scripts: an image the player registers under "SampleScripts.dll", the
// name the sample data folder lists after the engine's image, so that the script manager opens it
// at start-up as it opens any script image. The first scene puts their behaviours on its objects.
#include "Platform/morlat/Array.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/Ref.h"
#include "Platform/morlat/ValueClass.h"
#include "Platform/morlat/corlib/List.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Vector.h"

// A ball-and-strike count, stored inline wherever it is a field.
struct SampleCount
{
    MORLAT_MEMBERS(SampleCount);
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassSerializable;
    int32_t balls;
    int32_t strikes;
};
MORLAT_VALUE_TYPE_WITH_MEMBERS(SampleCount, "SampleScripts.dll", "", "SampleCount", true);

// The plate umpire, a class the behaviour stores field by field inside its own data.
class SampleUmpire final : public System::Object
{
    MORLAT_CLASS(SampleUmpire, System::Object, "SampleScripts.dll", "", "SampleUmpire")
    MORLAT_MEMBERS(SampleUmpire);
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassSerializable;
    SampleUmpire() = default;

    morlat::Ref<System::String> name;
    SampleCount count;
};

// Logs the values the scene stored for it when it wakes, then its messages as the frames go by, and
// destroys its game object in its fifth Update.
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

    // Stored in the scene, one field of each shape the scene writer lays out.
    morlat::Ref<morlat::Array<int32_t>> pitchCounts;
    morlat::Ref<System::Collections::Generic::List<float>> speeds;
    morlat::Ref<morlat::Array<VemroEngine::Vector3>> bases;
    SampleCount count;
    morlat::Ref<morlat::Array<SampleCount>> history;
    morlat::Ref<SampleUmpire> umpire;
    morlat::Ref<VemroEngine::Transform> plate;
    morlat::Ref<VemroEngine::AnimationCurve> fatigue; // pitch speed factor over the innings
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
