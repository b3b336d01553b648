#include <gtest/gtest.h>
#include <string>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "TestSupport/LogCapture.h"

namespace InvokeFixture
{

class Target : public System::Object
{
    MORLAT_CLASS(Target, System::Object, "InvokeScripts.dll", "Calls", "Target")
    MORLAT_MEMBERS(Target);
    Target() = default;

    void Ping() { ++pings; }
    int32_t Add(int32_t a, int32_t b) { return a + b; }
    bool Negate(bool value) { return !value; }
    morlat::Ref<System::String> Echo(morlat::Ref<System::String> text) { return text; }
    void Throw() { morlat::RaiseNew<System::NullReferenceException>(MORLAT_LITERAL(u"boom")); }
    // `inPlace` arrives as the address of the caller's value, `address` as a native pointer value.
    void Sum(int32_t a, float b, int64_t c, int32_t& inPlace, int64_t address)
    {
        *reinterpret_cast<int32_t*>(address) = a + int32_t(b) + int32_t(c) + inPlace;
        inPlace = -1;
    }
    void Give(morlat::Ref<System::Object>& out)
    {
        out = morlat::Ref<System::Object>(static_cast<System::Object*>(this));
    }

    // The stack-trace utility's stand-ins.
    static void Extract(morlat::Ref<System::Object> exception, morlat::Ref<System::String>& message,
                        morlat::Ref<System::String>& stack)
    {
        message = static_cast<System::Exception*>(exception.Get())->get_Message();
        stack = MORLAT_LITERAL(u"Calls.Target:Throw()");
    }
    static void ExtractFails(morlat::Ref<System::Object>, morlat::Ref<System::String>&,
                             morlat::Ref<System::String>&)
    {
        morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"inner"));
    }
    static morlat::Ref<System::String> Postprocess(morlat::Ref<System::String> raw, bool)
    {
        const core::string text = ScriptingStringToCoreString(raw.Get());
        return morlat::Ref<System::String>(
            morlat_string_new_wrapper((std::string("processed ") + text.c_str()).c_str()));
    }

    int32_t pings;
};

// A value struct whose instance method runs on the unboxed value.
struct Count
{
    MORLAT_MEMBERS(Count);
    int32_t value;
    int32_t Add(int32_t more)
    {
        value += more;
        return value;
    }
};

} // namespace InvokeFixture

MORLAT_VALUE_TYPE_WITH_MEMBERS(InvokeFixture::Count, "InvokeScripts.dll", "Calls", "Count", true);
MORLAT_DESCRIBE(InvokeFixture::Count, r)
{
    r.method("Add", &Count::Add);
}

MORLAT_DESCRIBE(InvokeFixture::Target, r)
{
    r.method("Ping", &Target::Ping);
    r.method("Add", &Target::Add);
    r.method("Negate", &Target::Negate);
    r.method("Echo", &Target::Echo);
    r.method("Throw", &Target::Throw);
    r.method("Sum", &Target::Sum);
    r.method("Give", &Target::Give);
    r.method("Extract", &Target::Extract);
    r.method("ExtractFails", &Target::ExtractFails);
    r.method("Postprocess", &Target::Postprocess);
    r.field("pings", &Target::pings);
}

namespace
{

using InvokeFixture::Target;

ScriptingMethodPtr MethodOf(const char* name)
{
    ScriptingMethodPtr method;
    method.method = FindMethodInClassHierarchy(Target::StaticClass(), name, -1, 0);
    return method;
}

class ScriptingInvoke : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = GetCoreScriptingClasses();
        target = morlat::New<Target>();
    }
    void TearDown() override { GetCoreScriptingClasses() = saved; }

    void UseStackUtility(const char* extract)
    {
        GetCoreScriptingClasses().extractStringFromExceptionInternal = MethodOf(extract);
        GetCoreScriptingClasses().postprocessStacktrace = MethodOf("Postprocess");
    }

    CoreScriptingClasses saved;
    morlat::Ref<Target> target;
};

TEST_F(ScriptingInvoke, PassesEveryArgumentKindAndReturnsBoxedResults)
{
    ScriptingInvocation add(target.Get(), "Add");
    add.AddInt(2);
    add.AddInt(40);
    MorlatException* exception = nullptr;
    EXPECT_EQ(add.InvokeInt(&exception), 42);
    EXPECT_EQ(exception, nullptr);

    ScriptingInvocation negate(target.Get(), MethodOf("Negate"));
    negate.AddBoolean(false);
    EXPECT_TRUE(negate.InvokeBool(&exception));

    ScriptingInvocation echo(target.Get(), "Echo");
    echo.AddString("h\xc3\xa9llo");
    EXPECT_STREQ(ScriptingStringToCoreString(echo.InvokeString(&exception)).c_str(), "h\xc3\xa9llo");

    int32_t inPlace = 1100;
    int32_t sum = 0;
    ScriptingInvocation sumCall(Target::StaticClass(), "Sum");
    sumCall.object = target.Get();
    sumCall.AddInt(1);
    sumCall.AddFloat(2.5f);
    sumCall.AddInt64(10);
    sumCall.AddStruct(&inPlace);
    sumCall.AddIntPtr(&sum);
    sumCall.Invoke(&exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(sum, 1113);
    EXPECT_EQ(inPlace, -1);

    MorlatObject* given = nullptr;
    ScriptingInvocation give(target.Get(), "Give");
    give.AddOutReference(&given);
    give.Invoke(&exception);
    EXPECT_EQ(given, target.Get());
}

TEST_F(ScriptingInvoke, AThrowingMethodIsLoggedOnceAndHandsBackItsException)
{
    UseStackUtility("Extract");
    LogCapture log;
    ScriptingInvocation invocation(target.Get(), "Throw");
    invocation.objectInstanceIDContextForException = 77;
    MorlatException* exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_STREQ(morlat_class_get_name(morlat_object_get_class(exception)), "NullReferenceException");
    const std::string text = log.Take();
    EXPECT_NE(text.find("boom\nprocessed Calls.Target:Throw()"), std::string::npos) << text;
    EXPECT_NE(text.find("Filename: currently not available on morlat Line: -1"), std::string::npos) << text;
    EXPECT_EQ(text.find("boom"), text.rfind("boom")) << "logged more than once: " << text;
}

TEST_F(ScriptingInvoke, LoggingOffLogsNothing)
{
    UseStackUtility("Extract");
    LogCapture log;
    ScriptingInvocation invocation(target.Get(), "Throw");
    invocation.logException = false;
    MorlatException* exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    EXPECT_NE(exception, nullptr);
    EXPECT_EQ(log.Take(), "");
}

TEST_F(ScriptingInvoke, AFailingExtractionIsReportedAndTheExceptionStillLogged)
{
    UseStackUtility("ExtractFails");
    LogCapture log;
    ScriptingInvocation(target.Get(), "Throw").Invoke();
    const std::string text = log.Take();
    EXPECT_NE(text.find("Couldn't extract exception string from exception (another exception of class "
                        "'InvalidOperationException' was thrown while processing the stack trace)"),
              std::string::npos)
        << text;
    // The entry itself follows, empty: no message, no stack, no position.
    const size_t entry = text.find("(Filename:  Line: 0)");
    EXPECT_NE(entry, std::string::npos) << text;
    EXPECT_NE(text.find("(Filename:", text.find("(Filename:") + 1), std::string::npos) << text;
}

TEST_F(ScriptingInvoke, ArgumentCountRules)
{
    // One argument for two parameters: nothing is called.
    ScriptingInvocation tooFew(target.Get(), "Add");
    tooFew.AddInt(1);
    MorlatException* exception = nullptr;
    EXPECT_EQ(tooFew.InvokeIfArgumentsMatch(&exception), nullptr);
    EXPECT_EQ(exception, nullptr);

    ScriptingInvocation extra(target.Get(), "Ping");
    extra.AddInt(1);
    extra.AddInt(2);
    extra.AdjustArgumentCount();
    EXPECT_EQ(extra.GetCount(), 0);
    extra.InvokeIfArgumentsMatch(&exception);
    EXPECT_EQ(target->pings, 1);
}

TEST_F(ScriptingInvoke, AThirteenthArgumentIsRefusedAndTheCallSkipped)
{
    LogCapture log;
    ScriptingInvocation invocation(target.Get(), "Ping");
    for (int i = 0; i < 14; ++i)
        invocation.AddInt(i);
    EXPECT_TRUE(invocation.Overflowed());
    EXPECT_EQ(invocation.GetCount(), 12);
    const std::string text = log.Take();
    EXPECT_NE(text.find("at most 12 arguments"), std::string::npos) << text;
    EXPECT_EQ(text.find("at most 12"), text.rfind("at most 12")) << "refusal logged once";
    MorlatException* exception = nullptr;
    EXPECT_EQ(invocation.Invoke(&exception), nullptr);
    EXPECT_EQ(target->pings, 0);
}

TEST_F(ScriptingInvoke, ACopyPointsAtItsOwnSlots)
{
    ScriptingInvocation copy(target.Get(), "Add");
    {
        ScriptingArguments source;
        source.AddInt(5);
        source.AddInt(6);
        static_cast<ScriptingArguments&>(copy) = source;
        source.AddInt(99); // the source changes after the copy
    }
    EXPECT_NE(copy.InArgs()[0], nullptr);
    MorlatException* exception = nullptr;
    EXPECT_EQ(copy.InvokeInt(&exception), 11);
}

TEST(ScriptingRaise, MessagesAreCutOnACharacterBoundaryAndNeverUsedAsFormats)
{
    struct Case
    {
        std::string text;
        size_t expectedLength;
    };
    const std::string twoByte = "\xc3\xa9";
    const Case cases[] = {
        {std::string(5119, 'a'), 5119},
        {std::string(6000, 'a'), 5119},
        {std::string(5118, 'a') + twoByte, 5118}, // the character would straddle the end
        {std::string(5117, 'a') + twoByte, 5119},
        {std::string(5116, 'a') + "\xe4\xb8\xad" + "b", 5119},
        {std::string(5117, 'a') + "\xe4\xb8\xad", 5117},
        {"%s%n%d", 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expectedLength);
        try
        {
            RaiseArgumentException("%s", c.text.c_str());
            FAIL() << "returned";
        }
        catch (morlat::Thrown<System::ArgumentException>& e)
        {
            const core::string message = ScriptingStringToCoreString(e.Get()->get_Message().Get());
            EXPECT_EQ(message.size(), c.expectedLength);
            EXPECT_TRUE(std::string(message.c_str()) == c.text.substr(0, c.expectedLength));
        }
    }
}

TEST(ScriptingRaise, NullGuardsAndTheEmptyNullReference)
{
    int value = 0;
    EXPECT_EQ(ScriptingNullGuard(&value), &value);
    EXPECT_EQ(ScriptingNullGuardHandle(5), 5);
    auto messageOf = [](auto raise)
    {
        try
        {
            raise();
        }
        catch (morlat::Thrown<System::NullReferenceException>& e)
        {
            return std::string(ScriptingStringToCoreString(e.Get()->get_Message().Get()).c_str());
        }
        return std::string("not raised");
    };
    EXPECT_EQ(messageOf([] { ScriptingNullGuard<int>(nullptr); }), "(null)");
    EXPECT_EQ(messageOf([] { ScriptingNullGuardHandle(0); }), "(null)");
    EXPECT_EQ(messageOf([] { RaiseNullReferenceExceptionEmpty(); }), "");
    try
    {
        RaiseArgumentNullException("target");
    }
    catch (morlat::Thrown<System::ArgumentNullException>& e)
    {
        EXPECT_NE(
            std::string(ScriptingStringToCoreString(e.Get()->get_Message().Get()).c_str()).find("target"),
            std::string::npos);
    }
}

TEST_F(ScriptingInvoke, AValueTypeReceiverIsCalledInPlace)
{
    InvokeFixture::Count count{40};
    ScriptingMethodPtr add;
    add.method = FindMethodInClassHierarchy(morlat::ValueClass<InvokeFixture::Count>::Get(), "Add", 1, 0);
    ASSERT_FALSE(add.IsNull());
    ScriptingInvocation invocation(static_cast<void*>(&count), add);
    invocation.AddInt(2);
    MorlatException* exception = nullptr;
    EXPECT_EQ(invocation.InvokeInt(&exception), 42);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(count.value, 42) << "the caller's value, not a copy";
}

} // namespace
