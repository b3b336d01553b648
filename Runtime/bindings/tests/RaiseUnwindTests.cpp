#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/core/memory/BaseAllocator.h"
#include "Runtime/core/memory/MemoryManager.h"

namespace UnwindFixture
{
// Stands for an internal call that converts its string argument, then finds `this` destroyed.
class Caller : public System::Object
{
    MORLAT_CLASS(Caller, System::Object, "UnwindScripts.dll", "Unwind", "Caller")
    MORLAT_MEMBERS(Caller);
    Caller() = default;

    static void UseTextThenFail(morlat::Ref<System::String> text)
    {
        const core::string converted = ScriptingStringToCoreString(text.Get());
        if (converted.size() > 0)
            RaiseNullReferenceExceptionEmpty();
    }
};
} // namespace UnwindFixture

MORLAT_DESCRIBE(UnwindFixture::Caller, r)
{
    r.method("UseTextThenFail", &Caller::UseTextThenFail);
}

namespace
{

TEST(RaiseUnwind, ARaiseWhileAnEngineStringLivesReleasesIt)
{
    BaseAllocator* strings = GetMemoryManager().GetAllocatorForLabel(kMemString);
    ASSERT_NE(strings, nullptr);
    const std::string text(3000, 'x'); // long enough for heap storage and heap scratch
    MorlatString* managed = morlat_string_new_wrapper(text.c_str());
    // The first call builds the class's metadata and the runtime's first exception text: only
    // what later calls leave behind counts.
    size_t before = 0;
    for (int i = 0; i < 4; ++i)
    {
        if (i == 1)
            before = strings->GetAllocatedMemorySize();
        ScriptingInvocation invocation(UnwindFixture::Caller::StaticClass(), "UseTextThenFail");
        invocation.AddScriptingString(managed);
        invocation.logException = false;
        MorlatException* exception = nullptr;
        invocation.Invoke(&exception);
        ASSERT_NE(exception, nullptr);
        EXPECT_STREQ(morlat_class_get_name(morlat_object_get_class(exception)), "NullReferenceException");
    }
    EXPECT_EQ(strings->GetAllocatedMemorySize(), before);
}

} // namespace
