#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/SceneManager.h"
#include "TestSupport/ScriptedWorld.h"

// A script listening to the engine's scene events, as a game registers it.
namespace SceneNotificationScripts
{
using VemroEngine::SceneManagement::LoadSceneMode;
using VemroEngine::SceneManagement::Scene;

class SceneListener final : public System::Object
{
    MORLAT_CLASS(SceneListener, System::Object, "Assembly-CSharp.dll", "SceneNotificationScripts",
                 "SceneListener")
    MORLAT_MEMBERS(SceneListener);
    SceneListener() = default;

    static void Note(const std::string& call) { ScriptedWorld::ScriptCalls().push_back(call); }
    void Loaded(Scene scene, LoadSceneMode mode)
    {
        Note("loaded " + std::to_string(scene.m_Handle) + " mode " + std::to_string(int(mode)));
    }
    void Unloaded(Scene scene) { Note("unloaded " + std::to_string(scene.m_Handle)); }
    void Changed(Scene previous, Scene scene)
    {
        Note("active " + std::to_string(previous.m_Handle) + "->" + std::to_string(scene.m_Handle));
    }
};
} // namespace SceneNotificationScripts

MORLAT_DESCRIBE(SceneNotificationScripts::SceneListener, r)
{
    r.method("Loaded", &SceneListener::Loaded);
    r.method("Unloaded", &SceneListener::Unloaded);
    r.method("Changed", &SceneListener::Changed);
}

void TouchDownloadScriptClasses();
void TouchCollectionScriptClasses();

void ScriptedWorld::TouchScriptClasses()
{
    VemroEngine::SceneManagement::SceneManager::StaticClass();
    SceneNotificationScripts::SceneListener::StaticClass();
    TouchDownloadScriptClasses();
    TouchCollectionScriptClasses();
}

namespace
{
using SceneNotifications = ScriptedWorld::ScriptedWorldTest;

std::string Handle(const VemroScene* scene)
{
    return std::to_string(scene != nullptr ? scene->GetHandle() : 0);
}

TEST_F(SceneNotifications, LoadsActivationsAndUnloadsReachTheManagedSceneManager)
{
    using namespace VemroEngine::SceneManagement;
    auto listener = morlat::New<SceneNotificationScripts::SceneListener>();
    auto loaded = morlat::MakeDelegate<SceneLoadedAction>(listener, "Loaded");
    auto changed = morlat::MakeDelegate<ActiveSceneChangedAction>(listener, "Changed");
    SceneManager::add_sceneLoaded(loaded);
    SceneManager::add_activeSceneChanged(changed);
    VemroEngine::StoreEventField(SceneManager::sceneUnloaded,
                                 morlat::MakeDelegate<SceneUnloadedAction>(listener, "Unloaded"));

    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    VemroScene* first = scenes.GetActiveScene();
    ASSERT_NE(first, nullptr);

    VemroScene* loading = scenes.CreateSceneForLoad(core::string("level1"), core::string(""), 1);
    scenes.AddLoadingScene(loading);
    scenes.PushIntegratingScene(loading);
    scenes.SceneLoaded(*loading, 1);
    EXPECT_EQ(Calls(), "loaded " + Handle(loading) + " mode 1 ") << "an active scene exists: no change";

    ASSERT_TRUE(scenes.SetActiveScene(loading));
    EXPECT_EQ(Calls(), "active " + Handle(first) + "->" + Handle(loading) + " ");

    const std::string unloaded = Handle(loading);
    ASSERT_TRUE(scenes.UnloadScene(loading));
    // The scene on its way out is no longer active when the next one takes over.
    EXPECT_EQ(Calls(), "active 0->" + Handle(first) + " unloaded " + unloaded + " ");
    EXPECT_EQ(m_Log.Take(), "");

    SceneManager::remove_sceneLoaded(loaded);
    SceneManager::remove_activeSceneChanged(changed);
    VemroEngine::StoreEventField(SceneManager::sceneUnloaded, {});
}
} // namespace
