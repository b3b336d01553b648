#include "Player/SampleScripts.h"

#include <string>

#include "Platform/morlat/String.h"
#include "ScriptApi/Debug.h"

namespace
{
void SampleLog(const std::string& text)
{
    VemroEngine::Debug::Log(System::String::FromUtf8(text));
}
} // namespace

void SampleBehaviour::Awake()
{
    SampleLog("SampleBehaviour: Awake");
}

void SampleBehaviour::OnEnable()
{
    SampleLog("SampleBehaviour: OnEnable");
}

void SampleBehaviour::Start()
{
    SampleLog("SampleBehaviour: Start");
}

void SampleBehaviour::Update()
{
    ++updates;
    SampleLog("SampleBehaviour: Update " + std::to_string(updates));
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
    r.method("Awake", &SampleBehaviour::Awake);
    r.method("OnEnable", &SampleBehaviour::OnEnable);
    r.method("Start", &SampleBehaviour::Start);
    r.method("Update", &SampleBehaviour::Update);
    r.method("OnDisable", &SampleBehaviour::OnDisable);
    r.method("OnDestroy", &SampleBehaviour::OnDestroy);
}

MORLAT_DESCRIBE(FaultyBehaviour, r)
{
    r.field("target", &FaultyBehaviour::target);
    r.method("Update", &FaultyBehaviour::Update);
}

void RegisterSampleScriptClasses() noexcept
{
    SampleBehaviour::StaticClass();
    FaultyBehaviour::StaticClass();
}
