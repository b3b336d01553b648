#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/EngineServices.h"

// A script class in the global namespace whose method takes a value by reference: asks for the
// stack by name, as native code does.
class StackFielder final : public System::Object
{
    MORLAT_CLASS(StackFielder, System::Object, "StackTraceTests.dll", "", "Fielder")
    MORLAT_MEMBERS(StackFielder);
    StackFielder() = default;
    void Catch(int32_t& outs, morlat::Ref<System::String>)
    {
        ++outs;
        MorlatMethod* extract = morlat_class_get_method_from_name(
            VemroEngine::StackTraceUtility::StaticClass(), "ExtractStackTrace", 0);
        MorlatException* exception = nullptr;
        seen = static_cast<System::String*>(morlat_runtime_invoke(extract, nullptr, nullptr, &exception))
                   ->ToUtf8();
    }
    static inline std::string seen;
};

MORLAT_DESCRIBE(StackFielder, r)
{
    r.method("Catch", &StackFielder::Catch);
}

namespace
{

using VemroEngine::StackTraceUtility;

TEST(StackTraceFrames, AGlobalClassHasNoNamespaceSeparatorAndByReferenceParametersAreMarked)
{
    morlat::Ref<StackFielder> fielder = morlat::New<StackFielder>();
    int32_t outs = 0;
    morlat::Ref<System::String> name = System::String::FromUtf8("fly");
    void* args[] = {&outs, name.Get()};
    MorlatException* exception = nullptr;
    morlat_runtime_invoke(morlat_class_get_method_from_name(StackFielder::StaticClass(), "Catch", 2),
                          fielder.Get(), args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(outs, 1);
    EXPECT_EQ(StackFielder::seen, "Fielder:Catch(Int32&, String)\n");
}

std::string CleanedStack(const char* raw, bool strip)
{
    return StackTraceUtility::PostprocessStacktrace(System::String::FromUtf8(raw), strip)->ToUtf8();
}

TEST(StackTraceCleaning, RawTracesBecomeTheLinesTheLogShows)
{
    StackTraceUtility::SetProjectFolder(System::String::FromUtf8("C:\\Pitch\\"));
    struct Case
    {
        const char* rule;
        bool strip;
        const char* raw;
        const char* shown;
    };
    const Case cases[] = {
        {"only blank lines give nothing", true, "  \n\t\r\n\n", ""},
        {"lines are trimmed, carriage returns too", true, "  Game.Ball:Fly()\r\nGame.Pitcher:Throw(Int32) \n",
         "Game.Ball:Fly()\nGame.Pitcher:Throw(Int32)\n"},
        {"a position is shown relative to the project with slashes", true,
         "at Game.Ball:Fly() [0x0001c] --> C:\\Pitch\\Assets\\Ball.cs:12",
         "Game.Ball:Fly() (at Assets/Ball.cs:12)\n"},
        {"only the last file marker becomes the location", false, "Game.A:B() --> x --> Pitch/Ball.cs:3",
         "Game.A:B() --> x (at Pitch/Ball.cs:3)\n"},
        {"an offset without a closing bracket stays", true, "Game.Ball:Fly() [0x0001c",
         "Game.Ball:Fly() [0x0001c\n"},
        {"an unknown position is left out", true, "at Game.Ball:Fly() [0x00000] --> <unknown>:0",
         "Game.Ball:Fly()\n"},
        {"a run of library frames shows its last one without position", true,
         "System.String:Format(String, Object) --> /lib/String.cs:40\n"
         "System.Text.StringBuilder:AppendFormat(String) --> /lib/Builder.cs:9\n"
         "Game.Ball:Fly() --> Assets/Ball.cs:12",
         "System.Text.StringBuilder:AppendFormat(String)\nGame.Ball:Fly() (at Assets/Ball.cs:12)\n"},
        {"without stripping library frames all stay", false,
         "System.String:Format(String) --> /lib/String.cs:40\nSystem.Text.StringBuilder:Append(String)\n"
         "Game.Ball:Fly()",
         "System.String:Format(String) (at /lib/String.cs:40)\nSystem.Text.StringBuilder:Append(String)\n"
         "Game.Ball:Fly()\n"},
        {"a library frame on the last line keeps its position", true,
         "Game.Ball:Fly()\nSystem.String:Format(String) --> /lib/String.cs:40",
         "Game.Ball:Fly()\nSystem.String:Format(String) (at /lib/String.cs:40)\n"},
        {"stripping stops at the engine's way into managed code", true,
         "Game.Ball:Fly()\nVemroEngine.SetupCoroutine:InvokeMoveNext(IEnumerator, IntPtr)\nGame.Inning:Run()",
         "Game.Ball:Fly()\n"},
        {"without stripping the engine's entry stays", false,
         "Game.Ball:Fly()\nVemroEngine.SetupCoroutine:InvokeMoveNext(IEnumerator, IntPtr)",
         "Game.Ball:Fly()\nVemroEngine.SetupCoroutine:InvokeMoveNext(IEnumerator, IntPtr)\n"},
        {"the log's own frames never show", false,
         "VemroEngine.DebugLogHandler:Internal_Log(LogType, String, Object)\nVemroEngine.Logger:Log(LogType, "
         "Object)\nVemroEngine.StackTraceUtility:ExtractStackTrace()\nVemroEngine.Debug:Log(Object)\nGame."
         "Ball:Fly()",
         "VemroEngine.Debug:Log(Object)\nGame.Ball:Fly()\n"},
        {"the runtime's thunks never show", false, "(thunk) Game.Ball:Fly()\nGame.Pitcher:Throw()",
         "Game.Pitcher:Throw()\n"},
        {"a line of only an offset goes when stripping", true, "Game.Ball:Fly()\n[0x00012]",
         "Game.Ball:Fly()\n"},
        {"a line of only an offset stays otherwise", false, "[0x00012]", "[0x00012]\n"},
        {"the log's source position line stays", true, "Game.Ball:Fly()\n[Assets\\Ball.cs line 12]",
         "Game.Ball:Fly()\n[Assets/Ball.cs line 12]\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(CleanedStack(c.raw, c.strip), c.shown);
    }
    StackTraceUtility::SetProjectFolder(System::String::Empty());
}

TEST(StackTraceCleaning, AnEmptyProjectFolderRemovesNothing)
{
    StackTraceUtility::SetProjectFolder(System::String::Empty());
    EXPECT_EQ(CleanedStack("Game.Ball:Fly() --> Assets/Ball.cs:12", true),
              "Game.Ball:Fly() (at Assets/Ball.cs:12)\n");
}

TEST(StackTraceCleaning, SystemTypesAreTheLibrarysAndOnlyStringsAreAsked)
{
    struct Case
    {
        const char* name;
        bool system;
    };
    const Case cases[] = {
        {"System.String:Format(String)", true},
        {"System.Collections.Generic.List`1:Add(T)", true},
        {"Morlat.Runtime:Invoke()", true},
        {"Game.System.Ball:Fly()", false},
        {"SystemX:Fly()", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StackTraceUtility::IsSystemStacktraceType(
                      morlat::Ref<System::Object>(System::String::FromUtf8(c.name).Get())),
                  c.system);
    }
    auto notAString = morlat::New<System::InvalidOperationException>(MORLAT_LITERAL(u"System."));
    EXPECT_THROW(StackTraceUtility::IsSystemStacktraceType(morlat::Ref<System::Object>(notAString.Get())),
                 morlat::Thrown<System::InvalidCastException>);
}

} // namespace
