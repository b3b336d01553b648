#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingThreadAttach.h"
#include "Runtime/core/threads/Thread.h"
#include "TestSupport/LogCapture.h"

namespace ObjectFixture
{
// Its constructor sets one field, then throws when asked to.
class Counter : public System::Object
{
    MORLAT_CLASS(Counter, System::Object, "ObjectScripts.dll", "Objects", "Counter")
    Counter()
    {
        started = 1;
        if (throwOnConstruct)
            morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"half made"));
        finished = 1;
    }
    int32_t started;
    int32_t finished;
    static inline bool throwOnConstruct = false;
};
} // namespace ObjectFixture

namespace
{

using ObjectFixture::Counter;

TEST(ScriptingObjectConstruct, AThrowingConstructorIsLoggedAndTheObjectStillReturned)
{
    struct Case
    {
        const char* rule;
        bool throws;
        int32_t finished;
    };
    const Case cases[] = {
        {"a constructor that completes", false, 1},
        {"a constructor that throws", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        Counter::throwOnConstruct = c.throws;
        LogCapture log;
        MorlatObject* object = ScriptingObjectNewAndConstruct(Counter::StaticClass());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(object), Counter::StaticClass());
        EXPECT_EQ(static_cast<Counter*>(object)->started, 1);
        EXPECT_EQ(static_cast<Counter*>(object)->finished, c.finished);
        EXPECT_EQ(log.Take().empty(), !c.throws);
    }
    Counter::throwOnConstruct = false;

    // No constructor runs for a plain new object; constructing it later does.
    MorlatObject* raw = ScriptingObjectNew(Counter::StaticClass());
    EXPECT_EQ(static_cast<Counter*>(raw)->started, 0);
    ScriptingObjectConstruct(raw);
    EXPECT_EQ(static_cast<Counter*>(raw)->finished, 1);
    EXPECT_EQ(ScriptingObjectNew(nullptr), nullptr);
    ScriptingObjectConstruct(nullptr);
}

TEST(ScriptingArrays, PointersBecomeAnArrayInOrder)
{
    MorlatObject* items[3] = {ScriptingObjectNew(Counter::StaticClass()), nullptr,
                              ScriptingObjectNew(Counter::StaticClass())};
    MorlatArray* array = ScriptingArrayFromPointers(items, 3, Counter::StaticClass());
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(ScriptingArraySize(array), 3u);
    for (uintptr_t i = 0; i < 3; ++i)
        EXPECT_EQ(ScriptingArrayGetElementPointer(array, i), items[i]) << i;
    EXPECT_EQ(morlat_class_get_element_class(morlat_object_get_class(array)), Counter::StaticClass());
    EXPECT_EQ(ScriptingArraySize(ScriptingArrayFromPointers(nullptr, 0, Counter::StaticClass())), 0u);
}

TEST(ScriptingStrings, ZeroTerminatedTextAndNullBothMakeStrings)
{
    EXPECT_STREQ(ScriptingStringToCoreString(ScriptingStringNew("\xed\x88\xac\xec\x88\x98 pitcher")).c_str(),
                 "\xed\x88\xac\xec\x88\x98 pitcher");
    ScriptingString* empty = ScriptingStringNew(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(morlat_string_length(empty), 0);
}

TEST(ScriptingThreadAttach, AForeignThreadIsAttachedOnceAndTheMainThreadNever)
{
    SetCurrentThreadAsMainThread();
    MorlatThread* mainBefore = morlat_thread_current();
    EnsureThreadAttachedToDomain();
    EXPECT_EQ(morlat_thread_current(), mainBefore);

    bool unattachedBefore = false;
    bool attachedAfter = false;
    bool sameOnSecondCall = false;
    std::thread worker(
        [&]
        {
            unattachedBefore = morlat_thread_current() == nullptr;
            EnsureThreadAttachedToDomain();
            MorlatThread* attached = morlat_thread_current();
            attachedAfter = attached != nullptr;
            EnsureThreadAttachedToDomain();
            sameOnSecondCall = morlat_thread_current() == attached;
            DetachThread();
        });
    worker.join();
    EXPECT_TRUE(unattachedBefore);
    EXPECT_TRUE(attachedAfter);
    EXPECT_TRUE(sameOnSecondCall);
}

} // namespace
