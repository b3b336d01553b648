#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <thread>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/DebugBindings.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "TestSupport/LogCapture.h"

namespace DebugFixture
{
class Context : public System::Object
{
    MORLAT_CLASS(Context, System::Object, "DebugScripts.dll", "Debugging", "Context")
    Context() = default;
    void* nativePointer;
};
} // namespace DebugFixture

namespace
{

TEST(DebugBindings, ManagedLogTypesBecomeLogModes)
{
    struct Case
    {
        int32_t logType;
        int32_t mode;
    };
    const Case cases[] = {
        {0, 0x100 | 0x4000},   {1, 0x200000 | 0x4000}, {2, 0x200 | 0x4000},     {3, 0x400 | 0x4000},
        {4, 0x20000 | 0x4000}, {7, 0x200000 | 0x4000}, {-1, 0x200000 | 0x4000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logType);
        EXPECT_EQ(DebugLogModeForLogType(c.logType), c.mode);
    }
}

TEST(DebugBindings, TheContextCountsOnlyWhileAliveAndOnTheMainThread)
{
    Object* native = Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    MorlatObject* context = CreateManagedWrapperForClass(DebugFixture::Context::StaticClass(), native);
    EXPECT_EQ(DebugContextInstanceID(context), native->GetInstanceID());
    EXPECT_EQ(DebugContextInstanceID(nullptr), 0);

    int32_t fromWorker = -1;
    std::thread worker([&] { fromWorker = DebugContextInstanceID(context); });
    worker.join();
    EXPECT_EQ(fromWorker, 0);

    DeleteObjectInternal(native);
    EXPECT_EQ(DebugContextInstanceID(context), 0);
}

TEST(DebugBindings, InternalLogWritesTheMessageAndANullMessageIsEmpty)
{
    LogCapture log;
    DebugLogHandler_Internal_Log(2, morlat_string_new_wrapper("careful %s %n"), nullptr);
    DebugLogHandler_Internal_Log(3, nullptr, nullptr);
    const std::string text = log.Take();
    EXPECT_NE(text.find("careful %s %n"), std::string::npos) << text;
    EXPECT_NE(text.find("artifacts/generated/common/runtime/DebugBindings Line: 51"), std::string::npos)
        << text;
}

TEST(DebugBindings, UnhandledExceptionOffTheMainThreadRecordsNothing)
{
    std::thread worker(
        [] { UnhandledExceptionHandler_NativeUnhandledExceptionHandler(nullptr, nullptr, nullptr); });
    worker.join();
    EXPECT_FALSE(GetRecordedManagedException().recorded);
}

// The console line the handler prints comes after the texts are recorded: the hook reports what
// the crash report would find at that moment.
bool ReportRecordedException(int, const char*, va_list)
{
    const RecordedManagedException& recorded = GetRecordedManagedException();
    std::fprintf(stderr, "recorded=%d type=%s message=%s stack=%s\n", recorded.recorded ? 1 : 0,
                 recorded.exceptionType, recorded.message, recorded.stackTrace);
    return false;
}

TEST(DebugBindingsDeathTest, UnhandledExceptionOnTheMainThreadKeepsTheTextsAndEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetConsoleLogHook(&ReportRecordedException);
            UnhandledExceptionHandler_NativeUnhandledExceptionHandler(
                morlat_string_new_wrapper("System.InvalidOperationException"),
                morlat_string_new_wrapper("inning over"), morlat_string_new_wrapper("at Pitch()"));
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        "recorded=1 type=System.InvalidOperationException message=inning over stack=at Pitch\\(\\)");
}

TEST(DebugBindings, TheLongManagedNameFindsItsShortRegistration)
{
    RegisterAllInternalCalls();
    EXPECT_EQ(morlat::ResolveInternalCall("VemroEngine.DebugLogHandler::Internal_Log(VemroEngine.LogType,"
                                          "System.String,VemroEngine.Object)"),
              reinterpret_cast<const void*>(&DebugLogHandler_Internal_Log));
    EXPECT_EQ(morlat::ResolveInternalCall("VemroEngine.DebugLogHandler::Internal_Logs()"), nullptr);
}

} // namespace

#include "TestSupport/ManagedObjectModelMain.h"
