#include "Player/SampleScripts.h"

#include <cstdio>
#include <string>

#include "Platform/morlat/String.h"
#include "ScriptApi/Coroutine.h"
#include "ScriptApi/Debug.h"

namespace
{
void SampleLog(const std::string& text)
{
    VemroEngine::Debug::Log(System::String::FromUtf8(text));
}
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", double(value));
    return text;
}

std::string Text(const SampleCount& count)
{
    return std::to_string(count.balls) + "-" + std::to_string(count.strikes);
}

// "[a, b]", "null" for no array.
template <class T, class Format>
std::string Elements(const morlat::Ref<morlat::Array<T>>& array, Format format)
{
    if (array.IsNull())
        return "null";
    std::string text = "[";
    for (int32_t i = 0; i < array->get_Length(); ++i)
        text += (i == 0 ? "" : ", ") + format((*array)[i]);
    return text + "]";
}

void LogStoredValues(SampleBehaviour& behaviour)
{
    SampleLog("SampleBehaviour: pitchCounts " +
              Elements(behaviour.pitchCounts, [](int32_t n) { return std::to_string(n); }));
    const morlat::Ref<System::Collections::Generic::List<float>>& speeds = behaviour.speeds;
    std::string speedText = "null";
    if (!speeds.IsNull())
    {
        speedText = "[";
        for (int32_t i = 0; i < speeds->get_Count(); ++i)
            speedText += (i == 0 ? "" : ", ") + Number(speeds->get_Item(i));
        speedText += "] of capacity " + std::to_string(speeds->get_Capacity());
    }
    SampleLog("SampleBehaviour: speeds " + speedText);
    SampleLog("SampleBehaviour: bases " +
              Elements(behaviour.bases, [](const VemroEngine::Vector3& v)
                       { return "(" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + ")"; }));
    SampleLog("SampleBehaviour: count " + Text(behaviour.count) + ", history " +
              Elements(behaviour.history, Text));
    const morlat::Ref<SampleUmpire>& umpire = behaviour.umpire;
    SampleLog("SampleBehaviour: umpire " +
              (umpire.IsNull() ? std::string("null")
                               : (umpire->name.IsNull() ? std::string("null") : umpire->name->ToUtf8()) +
                                     " at " + Text(umpire->count)));
    const morlat::Ref<VemroEngine::Transform>& plate = behaviour.plate;
    SampleLog("SampleBehaviour: plate " +
              (plate == nullptr ? std::string("null") : plate->get_gameObject()->get_name()->ToUtf8()));
    const morlat::Ref<VemroEngine::AnimationCurve>& fatigue = behaviour.fatigue;
    std::string curveText = "null";
    if (!fatigue.IsNull())
    {
        curveText = Elements(fatigue->get_keys(), [](const VemroEngine::Keyframe& key)
                             { return "(" + Number(key.time) + ", " + Number(key.value) + ")"; });
        curveText += ", after " + Number(4.5f) + " innings " + Number(fatigue->Evaluate(4.5f)) +
                     ", post-wrap " + std::to_string(fatigue->get_postWrapMode());
    }
    SampleLog("SampleBehaviour: fatigue " + curveText);
}
} // namespace

void SampleBehaviour::Awake()
{
    SampleLog("SampleBehaviour: Awake");
    LogStoredValues(*this);
}

void SampleBehaviour::OnEnable()
{
    SampleLog("SampleBehaviour: OnEnable");
}

morlat::Ref<System::Collections::IEnumerator> SampleBehaviour::Start()
{
    SampleLog("SampleBehaviour: Start");
    co_yield nullptr;
    SampleLog("SampleBehaviour: Start goes on after a frame, at update " + std::to_string(updates));
    co_yield morlat::New<VemroEngine::WaitForSeconds>(0.1f);
    SampleLog("SampleBehaviour: Start ends after 0.1 seconds, at update " + std::to_string(updates));
}

void SampleBehaviour::Update()
{
    ++updates;
    SampleLog("SampleBehaviour: Update " + std::to_string(updates));
    if (updates == 5)
        Destroy(get_gameObject());
}

void SampleBehaviour::OnDisable()
{
    SampleLog("SampleBehaviour: OnDisable");
}

void SampleBehaviour::OnDestroy()
{
    SampleLog("SampleBehaviour: OnDestroy");
}

void FaultyBehaviour::Update()
{
    SampleLog("FaultyBehaviour: Update reads " + target->ToString()->ToUtf8());
}

MORLAT_DESCRIBE(SampleBehaviour, r)
{
    r.field("updates", &SampleBehaviour::updates);
    r.field("pitchCounts", &SampleBehaviour::pitchCounts, morlat::kFieldPublic);
    r.field("speeds", &SampleBehaviour::speeds, morlat::kFieldPublic);
    r.field("bases", &SampleBehaviour::bases, morlat::kFieldPublic);
    r.field("count", &SampleBehaviour::count, morlat::kFieldPublic);
    r.field("history", &SampleBehaviour::history, morlat::kFieldPublic);
    r.field("umpire", &SampleBehaviour::umpire, morlat::kFieldPublic);
    r.field("plate", &SampleBehaviour::plate, morlat::kFieldPublic);
    r.field("fatigue", &SampleBehaviour::fatigue, morlat::kFieldPublic);
    r.method("Awake", &SampleBehaviour::Awake);
    r.method("OnEnable", &SampleBehaviour::OnEnable);
    r.method("Start", &SampleBehaviour::Start);
    r.method("Update", &SampleBehaviour::Update);
    r.method("OnDisable", &SampleBehaviour::OnDisable);
    r.method("OnDestroy", &SampleBehaviour::OnDestroy);
}

MORLAT_DESCRIBE(SampleCount, r)
{
    r.field("balls", &SampleCount::balls, morlat::kFieldPublic);
    r.field("strikes", &SampleCount::strikes, morlat::kFieldPublic);
}

MORLAT_DESCRIBE(SampleUmpire, r)
{
    r.field("name", &SampleUmpire::name, morlat::kFieldPublic);
    r.field("count", &SampleUmpire::count, morlat::kFieldPublic);
}

MORLAT_DESCRIBE(FaultyBehaviour, r)
{
    r.field("target", &FaultyBehaviour::target);
    r.method("Update", &FaultyBehaviour::Update);
}

void RegisterSampleScriptClasses() noexcept
{
    // The field classes first: a behaviour's fields are selected when its class is first asked for.
    morlat::ValueClass<SampleCount>::Get();
    SampleUmpire::StaticClass();
    SampleBehaviour::StaticClass();
    FaultyBehaviour::StaticClass();
}
