#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "ScriptApi/Application.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/JsonUtility.h"
#include "ScriptApi/tests/services/StandIns.h"
#include "TestSupport/LogCapture.h"

namespace LogTests
{
using VemroEngine::LogArguments;
using ManagedLogType = VemroEngine::LogType;

// What the recording handler was handed, one line per call.
std::vector<std::string> gHandled;

std::string ArgumentsText(const morlat::Ref<LogArguments>& args)
{
    if (args.IsNull())
        return "null";
    std::string text;
    for (int32_t i = 0; i < args->get_Length(); ++i)
    {
        System::Object* item = args[i].Get();
        text += item == nullptr ? "null" : static_cast<System::String*>(item)->ToUtf8();
    }
    return text;
}

class RecordingHandler final : public System::Object, public VemroEngine::ILogHandler
{
    MORLAT_CLASS(RecordingHandler, System::Object, "ServiceTests.dll", "LogTests", "RecordingHandler")
    MORLAT_INTERFACES(RecordingHandler, VemroEngine::ILogHandler);
    RecordingHandler() = default;

    void LogFormat(ManagedLogType type, morlat::Ref<VemroEngine::Object> context,
                   morlat::Ref<System::String> format, morlat::Ref<LogArguments> args) override
    {
        gHandled.push_back(std::to_string(int(type)) + (context.IsNull() ? "" : "@") + " " +
                           StandIn::Text(format.Get()) + " " + ArgumentsText(args));
    }
    void LogException(morlat::Ref<System::Exception> exception, morlat::Ref<VemroEngine::Object>) override
    {
        gHandled.push_back("exception " + exception->get_Message()->ToUtf8());
    }
};

// A script's log listener; the tag tells listeners apart in the order they were called.
std::vector<std::string> gHeard;

class Listener final : public System::Object
{
    MORLAT_CLASS(Listener, System::Object, "ServiceTests.dll", "LogTests", "Listener")
    MORLAT_MEMBERS(Listener);
    Listener() = default;
    explicit Listener(int32_t t) noexcept : tag(t) {}

    void Heard(morlat::Ref<System::String> message, morlat::Ref<System::String> trace, ManagedLogType type)
    {
        gHeard.push_back(std::to_string(tag) + ":" + message->ToUtf8() + "|" + trace->ToUtf8() + "|" +
                         std::to_string(int(type)));
    }
    void LowOnMemory() { gHeard.push_back(std::to_string(tag) + ":low memory"); }

    int32_t tag;
};

class JsonRecord final : public System::Object
{
    MORLAT_CLASS(JsonRecord, System::Object, "ServiceTests.dll", "LogTests", "JsonRecord")
    JsonRecord() = default;
};
} // namespace LogTests

MORLAT_DESCRIBE(LogTests::Listener, r)
{
    r.field("tag", &Listener::tag);
    r.method("Heard", &Listener::Heard);
    r.method("LowOnMemory", &Listener::LowOnMemory);
}

namespace
{
using namespace LogTests;
using VemroEngine::Application;
using VemroEngine::Debug;
using VemroEngine::Logger;

morlat::Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

morlat::Ref<System::Object> Message(const char* utf8)
{
    return morlat::Ref<System::Object>(Text(utf8));
}

morlat::Ref<LogArguments> Arguments(std::initializer_list<const char*> items)
{
    morlat::Ref<LogArguments> args = LogArguments::New(int64_t(items.size()));
    int32_t i = 0;
    for (const char* item : items)
        args[i++] = Message(item);
    return args;
}

// Which of the five types, and whether an exception, reach the handler.
std::string Passing(morlat::Ref<Logger> logger)
{
    gHandled.clear();
    std::string passed;
    for (int32_t type = 0; type <= 4; ++type)
    {
        logger->Log(ManagedLogType(type), Message("m"));
        if (!gHandled.empty())
            passed += std::to_string(type);
        gHandled.clear();
    }
    logger->LogException(morlat::New<System::Exception>(Text("e")), nullptr);
    if (!gHandled.empty())
        passed += "x";
    return passed;
}

TEST(LoggerFilter, TypesUpToTheFilterAndExceptionsPassWhileLoggingIsOn)
{
    struct Case
    {
        bool enabled;
        ManagedLogType filter;
        const char* passing;
    };
    const Case cases[] = {
        {true, ManagedLogType::Log, "01234x"},
        {true, ManagedLogType::Warning, "0124x"},
        {true, ManagedLogType::Exception, "01234x"},
        {true, ManagedLogType::Error, "04x"},
        {false, ManagedLogType::Log, ""},
        {false, ManagedLogType::Exception, ""},
    };
    for (const Case& c : cases)
    {
        auto logger =
            morlat::New<Logger>(morlat::Ref<VemroEngine::ILogHandler>(morlat::New<RecordingHandler>()));
        EXPECT_TRUE(logger->get_logEnabled());
        EXPECT_EQ(logger->get_filterLogType(), ManagedLogType::Log);
        logger->set_logEnabled(c.enabled);
        logger->set_filterLogType(c.filter);
        EXPECT_EQ(Passing(logger), c.passing) << c.enabled << " " << int(c.filter);
    }
}

TEST(LoggerFilter, MessagesReachTheHandlerAsTheirTextWithTheSingleArgumentFormat)
{
    auto logger = morlat::New<Logger>(morlat::Ref<VemroEngine::ILogHandler>(morlat::New<RecordingHandler>()));
    auto context = morlat::New<VemroEngine::GameObject>();
    gHandled.clear();
    logger->Log(ManagedLogType::Warning, nullptr);
    logger->Log(ManagedLogType::Log, morlat::BoxValue(int32_t(12)), context);
    logger->Log(ManagedLogType::Error, Message("{not a format}"));
    logger->LogFormat(ManagedLogType::Log, Text("{0}+{1}"), Arguments({"a", "b"}));
    logger->LogFormat(ManagedLogType::Assert, context, Text("f"), nullptr);
    EXPECT_EQ(gHandled, (std::vector<std::string>{"2 {0} Null", "3@ {0} 12", "0 {0} {not a format}",
                                                  "3 {0}+{1} ab", "1@ f null"}));

    // A message the filter drops never looks at the handler; one that passes needs it.
    logger->set_logHandler(nullptr);
    logger->set_filterLogType(ManagedLogType::Warning);
    logger->Log(ManagedLogType::Log, Message("dropped"));
    EXPECT_THROW(logger->Log(ManagedLogType::Error, Message("kept")),
                 morlat::Thrown<System::NullReferenceException>);
}

// The engine log's messages as (type, text), for the messages logged while the test runs.
std::vector<std::pair<int, std::string>> gEngineLog;
void RecordEngineLog(const core::string& message, const core::string&, LogType type, bool)
{
    gEngineLog.emplace_back(int(type), message.c_str());
}

TEST(DebugLogging, EveryOperationReachesTheEngineLogWithItsType)
{
    LogCapture console;
    GetGlobalCallbacks().logMessage.Register(&RecordEngineLog);
    gEngineLog.clear();
    Debug::Log(Message("pitch"));
    Debug::Log(Message("{braces}"), nullptr);
    Debug::LogWarning(Message("balk"));
    Debug::LogError(nullptr);
    Debug::LogFormat(Text("{0} out, {1} on"), Arguments({"two", "one"}));
    Debug::LogWarningFormat(nullptr, Text("{0}!"), Arguments({"rain"}));
    Debug::LogErrorFormat(nullptr, Text("no {0}"), Arguments({"glove"}));
    // The logger is the process's one: its filter governs Debug.
    morlat::Ref<Logger> logger(static_cast<Logger*>(Debug::get_logger().Get()));
    logger->set_filterLogType(ManagedLogType::Warning);
    Debug::Log(Message("dropped"));
    logger->set_filterLogType(ManagedLogType::Log);
    GetGlobalCallbacks().logMessage.Unregister(&RecordEngineLog);

    const std::vector<std::pair<int, std::string>> expected = {
        {LogType_Log, "pitch"},      {LogType_Log, "{braces}"},        {LogType_Warning, "balk"},
        {LogType_Error, "Null"},     {LogType_Log, "two out, one on"}, {LogType_Warning, "rain!"},
        {LogType_Error, "no glove"},
    };
    EXPECT_EQ(gEngineLog, expected);
    EXPECT_EQ(Debug::get_logger().Get(), Debug::get_logger().Get());
}

morlat::Ref<Application::LogCallback> LogListener(int32_t tag)
{
    return morlat::MakeDelegate<Application::LogCallback>(morlat::New<Listener>(tag), "Heard");
}

TEST(ApplicationLogEvents, MainThreadHandlersRunInAddOrderThenTheAnyThreadHandler)
{
    StandIn::Reset();
    gHeard.clear();
    morlat::Ref<Application::LogCallback> first = LogListener(1);
    morlat::Ref<Application::LogCallback> second = LogListener(2);
    Application::add_logMessageReceived(first);
    Application::add_logMessageReceived(second);
    VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded, LogListener(9));

    Application::CallLogCallback(Text("main"), Text("at A"), ManagedLogType::Warning, true);
    Application::CallLogCallback(Text("worker"), Text("at B"), ManagedLogType::Log, false);
    EXPECT_EQ(gHeard, (std::vector<std::string>{"1:main|at A|2", "2:main|at A|2", "9:main|at A|2",
                                                "9:worker|at B|3"}));

    // Removing the handlers leaves the engine forwarding; the call then finds nobody.
    gHeard.clear();
    VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded, {});
    Application::remove_logMessageReceived(second);
    Application::remove_logMessageReceived(first);
    EXPECT_TRUE(Application::s_LogCallbackHandler.IsNull());
    Application::CallLogCallback(Text("late"), Text(""), ManagedLogType::Log, true);
    EXPECT_TRUE(gHeard.empty());
    EXPECT_EQ(StandIn::Recorded().lines,
              (std::vector<std::string>{"SetLogCallbackDefined(true)", "SetLogCallbackDefined(true)"}));
}

TEST(ApplicationLogEvents, AThrowingHandlerEndsTheCallAndTheExceptionReachesTheCaller)
{
    gHeard.clear();
    auto thrower = morlat::MakeDelegate<Application::LogCallback>(morlat::New<Listener>(5), "Heard");
    Application::add_logMessageReceived(thrower);
    Application::add_logMessageReceived(LogListener(6));
    VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded, LogListener(9));
    // The listener dereferences its null trace text.
    EXPECT_THROW(Application::CallLogCallback(Text("m"), nullptr, ManagedLogType::Log, true),
                 morlat::Thrown<System::NullReferenceException>);
    EXPECT_TRUE(gHeard.empty());
    VemroEngine::StoreEventField(Application::s_LogCallbackHandler, {});
    VemroEngine::StoreEventField(Application::s_LogCallbackHandlerThreaded, {});
}

TEST(ApplicationEvents, LowMemoryReachesItsListenersOnlyWhileTheyListen)
{
    gHeard.clear();
    Application::CallLowMemory();
    auto listener =
        morlat::MakeDelegate<Application::LowMemoryCallback>(morlat::New<Listener>(3), "LowOnMemory");
    Application::add_lowMemory(listener);
    Application::CallLowMemory();
    Application::remove_lowMemory(listener);
    Application::CallLowMemory();
    EXPECT_EQ(gHeard, (std::vector<std::string>{"3:low memory"}));
}

TEST(ApplicationWrappers, ScreenshotsAndLevelsGoThroughTheirNativeCalls)
{
    StandIn::Reset();
    Application::CaptureScreenshot(Text("a"));
    Application::CaptureScreenshot(Text("b"), 2);
    StandIn::Recorded().activeSceneHandle = 7;
    EXPECT_EQ(Application::get_loadedLevelName()->ToUtf8(), "Ballpark");
    StandIn::Recorded().activeSceneHandle = 0;
    EXPECT_TRUE(Application::get_loadedLevelName().IsNull());
    Application::LoadLevel(Text("Dugout"));
    EXPECT_EQ(StandIn::Recorded().lines,
              (std::vector<std::string>{"CaptureScreenshot(a,0)", "CaptureScreenshot(b,2)",
                                        "GetNameInternal(7)", "GetNameInternal(0)",
                                        "LoadSceneAsyncNameIndexInternal(Dugout,-1,false,true)"}));
}

TEST(UnhandledExceptions, AChainIsLoggedOutermostFirstAndThenReportedToTheEngine)
{
    StandIn::Reset();
    auto inner = morlat::New<System::InvalidOperationException>(Text("ball lost"));
    auto middle = morlat::New<System::ArgumentException>(Text("bad pitch"), inner);
    auto outer = morlat::New<VemroEngine::VemroException>(Text("inning over"), middle);
    outer->_stackTraceString = Text("Game.Umpire:Call()");
    VemroEngine::UnhandledExceptionHandler::RegisterUECatcher();
    LogCapture console;
    morlat::ReportUnhandledException(outer.Get());
    morlat::ReportUnhandledException(nullptr);
    morlat_install_unhandled_exception_hook(nullptr);

    EXPECT_EQ(StandIn::Recorded().loggedExceptions,
              (std::vector<System::Exception*>{outer.Get(), middle.Get(), inner.Get()}));
    EXPECT_EQ(StandIn::Recorded().lines,
              (std::vector<std::string>{
                  "NativeUnhandledExceptionHandler(VemroException,inning over,Game.Umpire:Call())",
                  "NativeUnhandledExceptionHandler(null,null,null)"}));
    EXPECT_NE(console.Take().find("bad pitch"), std::string::npos);
}

TEST(VemroExceptionCode, EveryConstructorSetsTheEngineCode)
{
    constexpr int32_t kEngineCode = int32_t(0x80004003u);
    const morlat::Ref<VemroEngine::VemroException> made[] = {
        morlat::New<VemroEngine::VemroException>(),
        morlat::New<VemroEngine::VemroException>(Text("m")),
        morlat::New<VemroEngine::VemroException>(Text("m"), morlat::New<System::Exception>()),
    };
    for (const auto& exception : made)
    {
        EXPECT_EQ(exception->get_HResult(), kEngineCode);
        EXPECT_FALSE(exception->get_Message()->ToUtf8().empty());
    }
    EXPECT_NE(morlat::New<System::Exception>()->get_HResult(), kEngineCode);
    EXPECT_EQ(VemroEngine::EngineString::Format(Text("{0}/{1}"), Arguments({"3", "4"}))->ToUtf8(), "3/4");
}

TEST(JsonUtilityWrappers, ToJsonIsNotPrettyByDefaultAndFromJsonCastsToTheAskedType)
{
    StandIn::Reset();
    using VemroEngine::JsonUtility;
    auto record = morlat::New<JsonRecord>();
    EXPECT_EQ(JsonUtility::ToJson(record)->ToUtf8(), "{}");
    JsonUtility::ToJson(record, true);
    StandIn::Recorded().jsonResult = record.Get();
    EXPECT_EQ(JsonUtility::FromJson<JsonRecord>(Text("{}")).Get(), record.Get());
    EXPECT_THROW(JsonUtility::FromJson<Listener>(Text("{}")), morlat::Thrown<System::InvalidCastException>);
    morlat::Ref<System::Object> boxed = morlat::BoxValue(int32_t(41));
    StandIn::Recorded().jsonResult = boxed.Get();
    EXPECT_EQ(JsonUtility::FromJson<int32_t>(Text("41")), 41);
    EXPECT_EQ(
        StandIn::Recorded().lines,
        (std::vector<std::string>{"ToJson(object,false)", "ToJson(object,true)", "FromJson({},JsonRecord)",
                                  "FromJson({},Listener)", "FromJson(41,Int32)"}));
}

} // namespace
