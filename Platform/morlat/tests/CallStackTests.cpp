#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/CallStack.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

namespace Frames
{
// Calls itself by name, so that each level is a frame the runtime sees.
class Relay final : public System::Object
{
    MORLAT_CLASS(Relay, System::Object, "FrameTests", "Frames", "Relay")
    MORLAT_MEMBERS(Relay);
    Relay() = default;

    void Pass(int32_t hops, bool raise)
    {
        if (hops == 0)
        {
            seen = morlat::FormatCallStack(0);
            if (raise)
                morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"dropped"));
            return;
        }
        Call("Pass", hops - 1, raise);
    }
    void Rethrow()
    {
        try
        {
            Call("Pass", 0, true);
        }
        catch (const morlat::Thrown<System::InvalidOperationException>& thrown)
        {
            morlat::Raise(thrown.Exception());
        }
    }
    void Call(const char* name, int32_t hops, bool raise)
    {
        MorlatMethod* method = morlat_class_get_method_from_name(StaticClass(), name, 2);
        void* args[] = {&hops, &raise};
        MorlatException* exception = nullptr;
        morlat_runtime_invoke(method, this, args, &exception);
        if (exception != nullptr)
            morlat::Raise(morlat::Ref<System::Exception>(exception));
    }

    static inline std::string seen;
};
} // namespace Frames

MORLAT_DESCRIBE(Frames::Relay, r)
{
    r.method("Pass", &Relay::Pass);
    r.method("Rethrow", &Relay::Rethrow);
}

namespace
{

using Frames::Relay;

MorlatException* InvokeByName(const char* name, int32_t hops, bool raise)
{
    morlat::Ref<Relay> relay = morlat::New<Relay>();
    MorlatMethod* method =
        morlat_class_get_method_from_name(Relay::StaticClass(), name, name[0] == 'P' ? 2 : 0);
    void* args[] = {&hops, &raise};
    MorlatException* exception = nullptr;
    morlat_runtime_invoke(method, relay.Get(), args, &exception);
    return exception;
}

TEST(CallStack, FramesReadClassMethodAndParameterTypesInnermostFirst)
{
    EXPECT_EQ(InvokeByName("Pass", 2, false), nullptr);
    const std::string frame = "Frames.Relay:Pass(Int32, Boolean)\n";
    EXPECT_EQ(Relay::seen, frame + frame + frame);
    EXPECT_EQ(morlat::CallStackDepth(), 0u) << "every frame left";
    EXPECT_EQ(morlat::FormatCallStack(0), "");
}

TEST(CallStack, AnExceptionKeepsTheFramesOfItsFirstRaise)
{
    MorlatException* exception = InvokeByName("Pass", 1, true);
    ASSERT_NE(exception, nullptr);
    const std::string frame = "Frames.Relay:Pass(Int32, Boolean)\n";
    EXPECT_EQ(exception->_stackTraceString->ToUtf8(), frame + frame);
    EXPECT_EQ(morlat::CallStackDepth(), 0u) << "unwinding left every frame";

    // Raised again one level up: still the first raise point's frames.
    exception = InvokeByName("Rethrow", 0, false);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->_stackTraceString->ToUtf8(), frame + "Frames.Relay:Rethrow()\n");
}

} // namespace
