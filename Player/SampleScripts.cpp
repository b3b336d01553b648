#include "Player/SampleScripts.h"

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
} // namespace

void SampleBehaviour::Awake()
{
    SampleLog("SampleBehaviour: Awake");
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
