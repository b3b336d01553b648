#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "TestSupport/LogCapture.h"

namespace VemroEngine
{
// The engine assembly's stack-trace utility, as far as the hook needs it.
class StackTraceUtility : public System::Object
{
    MORLAT_CLASS(StackTraceUtility, System::Object, "VemroEngine.dll", "VemroEngine", "StackTraceUtility")
    MORLAT_MEMBERS(StackTraceUtility);
    StackTraceUtility() = default;

    static morlat::Ref<System::String> ExtractStackTrace()
    {
        if (fail)
            morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"no stack"));
        return morlat::Ref<System::String>(morlat_string_new_wrapper(stack));
    }
    static inline const char* stack = "Game.Pitcher:Throw()";
    static inline bool fail = false;
};
class VemroException : public System::Exception
{
    MORLAT_CLASS(VemroException, System::Exception, "VemroEngine.dll", "VemroEngine", "VemroException")
    VemroException() = default;
};
} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::StackTraceUtility, r)
{
    r.method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
}

namespace
{

using VemroEngine::StackTraceUtility;

std::string RunHook(int mode, core::string* processed = nullptr)
{
    core::string message("pitch");
    core::string raw;
    core::string processedText;
    core::string file("Pitcher.cs");
    int line = 12;
    ExtractScriptStackTrace(message, raw, processedText, 0, file, line, mode, 0);
    if (processed != nullptr)
        *processed = processedText;
    return std::string(raw.c_str(), raw.size());
}

TEST(StackTraceHook, ModeFlagsDecideStackAndPosition)
{
    StackTraceUtility::StaticClass();
    struct Case
    {
        const char* rule;
        int mode;
        const char* stack;
        std::string raw;
    };
    const Case cases[] = {
        {"stack and position", 0x100, "Game.Pitcher:Throw()", "Game.Pitcher:Throw()\n[Pitcher.cs line 12]"},
        {"0x4000: no position", 0x100 | 0x4000, "Game.Pitcher:Throw()", "Game.Pitcher:Throw()"},
        {"0x40000: no stack", 0x100 | 0x40000, "Game.Pitcher:Throw()", ""},
        {"an empty stack gets no position", 0x100, "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        StackTraceUtility::stack = c.stack;
        EXPECT_EQ(RunHook(c.mode), c.raw);
    }
    StackTraceUtility::stack = "Game.Pitcher:Throw()";
}

TEST(StackTraceHook, AFailingUtilityIsReportedAndLeavesNoStack)
{
    StackTraceUtility::fail = true;
    LogCapture log;
    EXPECT_EQ(RunHook(0x100), "");
    EXPECT_NE(log.Take().find("Failed to extract morlat stacktrace from Log message"), std::string::npos);
    StackTraceUtility::fail = false;
}

TEST(StackTraceHook, AThreadTheRuntimeDoesNotKnowGetsNothing)
{
    std::string fromWorker = "unset";
    std::thread worker([&] { fromWorker = RunHook(0x100); });
    worker.join();
    EXPECT_EQ(fromWorker, "");
}

TEST(EngineException, RaisesTheEngineAssemblysExceptionWithItsMessage)
{
    VemroEngine::VemroException::StaticClass();
    try
    {
        RaiseVemroException("Invoke repeat rate has to be larger than %s", "0.00001F)");
        FAIL() << "returned";
    }
    catch (morlat::Thrown<VemroEngine::VemroException>& e)
    {
        EXPECT_EQ(std::string(ScriptingStringToCoreString(e.Get()->get_Message().Get()).c_str()),
                  "Invoke repeat rate has to be larger than 0.00001F)");
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
