#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "TestSupport/ScriptedWorld.h"

// The managed side of the scene notifications, as the engine's managed API declares it.
namespace VemroEngine::SceneManagement
{
class SceneManager final : public System::Object
{
    MORLAT_CLASS(SceneManager, System::Object, "VemroEngine.dll", "VemroEngine.SceneManagement",
                 "SceneManager")
    MORLAT_MEMBERS(SceneManager);
    SceneManager() = default;

    static void Note(const std::string& call) { ScriptedWorld::ScriptCalls().push_back(call); }
    static void Internal_SceneLoaded(int32_t scene, int32_t mode)
    {
        Note("loaded " + std::to_string(scene) + " mode " + std::to_string(mode));
    }
    static void Internal_SceneUnloaded(int32_t scene) { Note("unloaded " + std::to_string(scene)); }
    static void Internal_ActiveSceneChanged(int32_t previous, int32_t scene)
    {
        Note("active " + std::to_string(previous) + "->" + std::to_string(scene));
    }
};
} // namespace VemroEngine::SceneManagement

MORLAT_DESCRIBE(VemroEngine::SceneManagement::SceneManager, r)
{
    r.method("Internal_SceneLoaded", &SceneManager::Internal_SceneLoaded);
    r.method("Internal_SceneUnloaded", &SceneManager::Internal_SceneUnloaded);
    r.method("Internal_ActiveSceneChanged", &SceneManager::Internal_ActiveSceneChanged);
}

void TouchDownloadScriptClasses();

void ScriptedWorld::TouchScriptClasses()
{
    VemroEngine::SceneManagement::SceneManager::StaticClass();
    TouchDownloadScriptClasses();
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
}
} // namespace
