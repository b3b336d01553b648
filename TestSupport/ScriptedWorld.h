#pragma once
// A world for tests of scripted behaviours and the object services: the object model with the
// time and delayed-call managers on a clock the test moves, the script manager started on the
// engine's managed API and the test's script image, and helpers that make game objects and bind
// behaviours as loading does. Header-only; one test program includes it once, with its main().
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/ResourceManager.h"
#include "Runtime/player/TimeManager.h"
#include "Runtime/player/TimeSinceStartup.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/Object.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptingObjectModel.h"

namespace ScriptedWorld
{
// Makes the test's script classes known; their image exists once one of them has been used, and
// the script manager opens it as "Assembly-CSharp".
void TouchScriptClasses();

// What the test's scripts recorded, in order.
inline std::vector<std::string>& ScriptCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Further engine classes a test program's world needs (set before the environment starts).
inline void (*gScriptedWorldExtraClasses)() noexcept = nullptr;

inline double gScriptedWorldNow = 500.0;
inline double ScriptedWorldClock()
{
    return gScriptedWorldNow;
}

class ScriptedWorldEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetTimeSinceStartupClock(&ScriptedWorldClock);
        StartScriptingObjectModel(
            []() noexcept
            {
                RegisterTimeManagerClass();
                RegisterDelayedCallManagerClass();
                RegisterTextAssetClass();
                RegisterMonoScriptClass();
                RegisterMonoManagerClass();
                RegisterMonoBehaviourClass();
                RegisterRuntimeInitializeOnLoadManagerClass();
                RegisterResourceManagerClass();
                if (gScriptedWorldExtraClasses != nullptr)
                    gScriptedWorldExtraClasses();
            });
        ExecuteRuntimeInitializers();
        VemroEngine::VemroException::StaticClass();
        TouchScriptClasses();
        // The script manager opens the engine and script images and fills the class tables.
        m_Manager = static_cast<MonoManager*>(
            Object::Produce(MonoManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        dynamic_array<core::string> assemblies(kMemTempAlloc);
        assemblies.push_back(core::string("VemroEngine.dll"));
        assemblies.push_back(core::string("Assembly-CSharp"));
        m_Manager->SetAssemblyNames(assemblies);
        SetManagerInTable(ManagerContext::kMonoManager, m_Manager);
        m_Manager->AfterLoad(0);
        CreateRuntimeSceneManager();
        GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
    }
    void TearDown() override
    {
        DestroyRuntimeSceneManager();
        SetManagerInTable(ManagerContext::kMonoManager, nullptr);
        DeleteObjectInternal(m_Manager);
        ExecuteRuntimeCleanups();
        StopScriptingObjectModel();
        SetTimeSinceStartupClock(nullptr);
    }

private:
    MonoManager* m_Manager = nullptr;
};

// "Class: message" of the managed exception `action` raises; "" when none.
template <class Action>
std::string RaisedBy(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get())) + std::string(": ") +
               thrown.Exception()->get_Message()->ToUtf8();
    }
    return "";
}

class ScriptedWorldTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ScriptCalls().clear();
        m_Time = static_cast<TimeManager*>(
            Object::Produce(TimeManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInTable(ManagerContext::kTimeManager, m_Time);
        m_Calls = static_cast<DelayedCallManager*>(
            Object::Produce(DelayedCallManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kDelayedCallManager, m_Calls);
        Frame();
        Frame();
        m_Log.Take();
    }
    void TearDown() override
    {
        for (int32_t id : m_Roots)
            if (Object* object = Object::ResolveInstanceID(id))
                DestroyGameObjectHierarchy(*static_cast<GameObject*>(object));
        m_Roots.clear();
        SetManagerInTable(ManagerContext::kDelayedCallManager, nullptr);
        DeleteObjectInternal(m_Calls);
        SetManagerInTable(ManagerContext::kTimeManager, nullptr);
        DeleteObjectInternal(m_Time);
    }

    // One frame of `seconds`: the delayed calls of the frame pass.
    void Frame(double seconds = 0.1)
    {
        gScriptedWorldNow += seconds;
        m_Time->Update();
        m_Calls->Update(DelayedCallManager::kRunStartupFrame);
        m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    }

    // An active game object with a transform.
    GameObject& Make(const char* name, GameObject* parent = nullptr, bool active = true)
    {
        auto& gameObject = *static_cast<GameObject*>(
            Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.Reset();
        gameObject.SetName(name);
        AddComponentByType(gameObject, Transform::GetTypeStatic());
        if (parent != nullptr)
            gameObject.QueryTransform()->SetParent(parent->QueryTransform(), kLocalPositionStays);
        else
            m_Roots.push_back(gameObject.GetInstanceID());
        if (active)
            gameObject.Activate();
        else
            gameObject.SetActive(false);
        return gameObject;
    }

    static MonoBehaviour& Attach(GameObject& gameObject, MorlatClass* klass)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        gameObject.AddComponentInternal(behaviour);
        behaviour->SetClass(klass);
        return *behaviour;
    }

    static std::string Calls()
    {
        std::string text;
        for (const std::string& call : ScriptCalls())
            text += call + " ";
        ScriptCalls().clear();
        return text;
    }

    static MorlatObject* TypeOf(MorlatClass* klass) { return morlat_class_get_type_object(klass); }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    std::vector<int32_t> m_Roots;
    LogCapture m_Log;
};

} // namespace ScriptedWorld

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    VemroEngine::RegisterScriptApiClasses();
    testing::AddGlobalTestEnvironment(new ScriptedWorld::ScriptedWorldEnvironment);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
