#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "Runtime/platform/tests/startup/StartupTestSupport.h"
#include "Runtime/player/ModuleCallbacks.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
typedef std::vector<std::string> Lines;

// A class whose three registry hooks note when the engine calls them.
class StartupProbe : public Object
{
public:
    explicit StartupProbe(MemLabelIdentifier label) noexcept : Object(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static TypeRTTI ms_Type;

    static void Register()
    {
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {Object::GetTypeStorage(), &Produce, "StartupProbe", "", 9402, int32_t(sizeof(StartupProbe)),
             kRuntimeTypeIndexUnassigned, 0, false, false},
            ClassTypeStorage<StartupProbe>(&ms_Type),
            {&Initialize, &GraphicsInitialize, &Cleanup}});
    }

private:
    static Object* Produce(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(StartupProbe, label)(label);
    }
    static void Initialize()
    {
        Note(PlayerLoopCallbacks[84] == nullptr ? "class initialize hooks, steps not stored"
                                                : "class initialize hooks, steps stored");
    }
    static void GraphicsInitialize() { Note("class graphics hooks"); }
    static void Cleanup() { Note("class cleanup hooks"); }
};
TypeRTTI StartupProbe::ms_Type = TYPE_RTTI_UNREGISTERED;

void RegisterProbedClasses()
{
    Note("register classes");
    RegisterStartupStandIns();
    StartupProbe::Register();
}

void RegisterProbedModules(ModuleCallbacks& callbacks)
{
    Note("register modules");
    callbacks.initialize.Register([] { Note("modules initialize"); });
    callbacks.cleanup.Register([] { Note("modules cleanup"); });
}

void NoteGlobalCallbacks()
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.globalManagersLoaded.Register(
        []
        {
            Note(PlayerLoopCallbacks[84] != nullptr ? "global managers loaded, steps stored"
                                                    : "global managers loaded, steps not stored");
        });
    callbacks.engineGraphicsReady.Register([] { Note("engine graphics ready"); });
    callbacks.graphicsInitialized.Register([] { Note("graphics initialized"); });
    callbacks.beforeFirstSceneLoad.Register([] { Note("before first scene load"); });
    callbacks.playerQuit.Register([] { Note("player quit"); });
    callbacks.beforeDestroyAllObjects.Register([] { Note("before destroy all objects"); });
    callbacks.destroyNonManagerObjects.Register([] { Note("destroy non-manager objects"); });
}

// Boots the player the way the shell does, with the order points noted.
void BootWithProbes(const std::string& app)
{
    RuntimePreInitialize();
    SetRegisterModuleClasses(&RegisterProbedClasses);
    SetModuleRegistrationList(&RegisterProbedModules);
    NoteGlobalCallbacks();
    VemroInitNoGraphics(app.c_str());
}

class StartupSequence : public ::testing::Test
{
protected:
    void TearDown() override { RemoveApplicationFolder(m_App); }
    std::string m_App;
};

TEST_F(StartupSequence, LaunchActivationFrameAndShutdownRunTheirStepsInOrder)
{
    m_App = MakeApplicationFolder(DataFolderContents());
    const std::string app = m_App;
    const ChildResult result = RunInChild(
        [&app]
        {
            BootWithProbes(app);
            Note("launched");
            VemroInitGraphics(false);
            VemroLoadFirstScene();
            PlayerLoopCallbacks[56] = [] { Note("frame"); };
            VemroRunFrame();
            VemroShutdown();
            Note("shut down");
        });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(NotedLines(result.output), (Lines{
                                             "register classes",
                                             "register modules",
                                             "modules initialize",
                                             "class initialize hooks, steps not stored",
                                             "global managers loaded, steps stored",
                                             "launched",
                                             "class graphics hooks",
                                             "engine graphics ready",
                                             "graphics initialized",
                                             "before first scene load",
                                             "frame",
                                             "player quit",
                                             "before destroy all objects",
                                             "destroy non-manager objects",
                                             "class cleanup hooks",
                                             "modules cleanup",
                                             "shut down",
                                         }))
        << result.output;
    // The version line comes first in the graphics half, before any class hook.
    const size_t version = result.output.find("Initialize engine version: ");
    ASSERT_NE(version, std::string::npos) << result.output;
    EXPECT_LT(version, result.output.find("@ class graphics hooks"));
}

// Each start-up failure prints the reason, then the fatal line, and ends the process with 1.
TEST_F(StartupSequence, AFailedStartupPrintsWhyAndExitsWithStatusOne)
{
    struct Case
    {
        const char* name;
        DataFolderContents contents;
        bool withGraphics;
        std::string (*expected)(const std::string& app);
    };
    const Case cases[] = {
        {"no global managers file",
         {false, true, true},
         false,
         [](const std::string& app)
         {
             return "No GlobalGameManagers file was found at " + app +
                    "/Data, quitting player!\n   engine intialization failed\n";
         }},
        {"no player settings",
         {true, false, true},
         false,
         [](const std::string&) { return std::string("   engine intialization failed\n"); }},
        {"no preload data",
         {true, true, false},
         true,
         [](const std::string&)
         {
             return std::string("PlayerInitEngineGraphics: PreloadData is missing. It should always be "
                                "there.\n   gfx intialization failed\n");
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string app = MakeApplicationFolder(c.contents);
        const bool withGraphics = c.withGraphics;
        const ChildResult result = RunInChild(
            [&app, withGraphics]
            {
                BootWithProbes(app);
                if (withGraphics)
                    VemroInitGraphics(false);
                Note("still running");
            });
        RemoveApplicationFolder(app);
        EXPECT_EQ(result.exitCode, 1) << result.output;
        const std::string expected = c.expected(app);
        ASSERT_GE(result.output.size(), expected.size()) << result.output;
        EXPECT_EQ(result.output.substr(result.output.size() - expected.size()), expected) << result.output;
        EXPECT_EQ(result.output.find("@ still running"), std::string::npos);
    }
}

TEST_F(StartupSequence, MissingPlayerSettingsAreReportedByTheNoGraphicsHalf)
{
    m_App = MakeApplicationFolder({true, false, true});
    const std::string app = m_App;
    const ChildResult result = RunInChild([&app] { BootWithProbes(app); });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.output.find("PlayerInitEngineNoGraphics settings: "), std::string::npos)
        << result.output;
    // Nothing after the failed load ran.
    EXPECT_EQ(result.output.find("@ global managers loaded"), std::string::npos) << result.output;
}

// Graphics initialisation happens once per engine; a second call neither prints nor fires again.
TEST_F(StartupSequence, EngineGraphicsInitializeOnlyOnce)
{
    m_App = MakeApplicationFolder(DataFolderContents());
    const std::string app = m_App;
    const ChildResult result = RunInChild(
        [&app]
        {
            BootWithProbes(app);
            VemroInitGraphics(false);
            Note(InitializeEngineGraphics() ? "second call true" : "second call false");
        });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(
        NotedLines(result.output),
        (Lines{"register classes", "register modules", "modules initialize",
               "class initialize hooks, steps not stored", "global managers loaded, steps stored",
               "class graphics hooks", "engine graphics ready", "graphics initialized", "second call true"}));
    const std::string version = "Initialize engine version: ";
    const size_t first = result.output.find(version);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(result.output.find(version, first + 1), std::string::npos);
}

// What the graphics half sets up for shaders and materials exists from its end until the engine's
// clean-up, and only then: the default pass context, the error shader's load (this data folder has
// no built-in resources, so the load reports the missing resource) and the fallback material.
TEST_F(StartupSequence, GraphicsStartUpMakesTheShaderStateAndCleanUpUndoesIt)
{
    m_App = MakeApplicationFolder(DataFolderContents());
    const std::string app = m_App;
    const ChildResult result = RunInChild(
        [&app]
        {
            const auto noteState = [](const char* when)
            {
                std::printf("@ %s: context %s, fallback material %s\n", when,
                            GetDefaultPassContext() != nullptr ? "yes" : "no",
                            GetFallbackMaterial() != nullptr ? "yes" : "no");
                std::fflush(stdout);
            };
            BootWithProbes(app);
            GetGlobalCallbacks().engineGraphicsReady.Register([] { Note("engine graphics ready"); });
            VemroInitGraphics(false);
            noteState("started");
            std::printf("@ fallback hide flags %d, shader %s\n",
                        GetFallbackMaterial() != nullptr ? GetFallbackMaterial()->GetHideFlags() : -1,
                        GetFallbackMaterial() != nullptr && GetFallbackMaterial()->GetShaderInstanceID() == 0
                            ? "none"
                            : "some");
            VemroShutdown();
            noteState("shut down");
        });
    ASSERT_EQ(result.exitCode, 0) << result.output;
    const Lines lines = NotedLines(result.output);
    const auto at = [&lines](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    EXPECT_NE(at("started: context yes, fallback material yes"), lines.end()) << result.output;
    EXPECT_NE(at("fallback hide flags 61, shader none"), lines.end()) << result.output;
    EXPECT_NE(at("shut down: context no, fallback material no"), lines.end()) << result.output;
    // The error shader is asked for inside the graphics half, before its ready list fires.
    const size_t missing = result.output.find(
        "The resource Internal-ErrorShader.shader could not be loaded from the resource file!");
    ASSERT_NE(missing, std::string::npos) << result.output;
    EXPECT_LT(result.output.find("Initialize engine version: "), missing);
    EXPECT_LT(missing, result.output.find("@ engine graphics ready"));
}
} // namespace
