#include <gtest/gtest.h>

#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

using namespace morlat;
using System::Collections::IEnumerator;

namespace FrameLab
{

class Cell : public System::Object
{
    MORLAT_CLASS(Cell, System::Object, "FrameTests", "FrameLab", "Cell")
    Cell() = default;
    int64_t stamp;
    Ref<Cell> next;
};

} // namespace FrameLab

namespace
{

using FrameLab::Cell;

// A chain held only by a local of the suspended frame.
Ref<IEnumerator> WalkChain(int32_t length)
{
    Ref<Cell> head;
    for (int32_t i = 0; i < length; ++i)
    {
        Ref<Cell> c = New<Cell>();
        c->stamp = 1000 + i;
        c->next = head;
        head = c;
    }
    co_yield nullptr;
    for (Ref<Cell> c = head; !c.IsNull(); c = c->next)
        co_yield c->stamp;
}

[[gnu::noinline]] uint32_t StartWalk(int32_t length)
{
    Ref<IEnumerator> e = WalkChain(length);
    e->MoveNext(); // the chain now exists only in the frame
    return morlat_gchandle_new(ObjectOfInterface(e.Get()), false);
}

[[gnu::noinline]] void Churn()
{
    // Reuses whatever a wrong collection would have freed.
    for (int i = 0; i < 20000; ++i)
    {
        Ref<Cell> c = New<Cell>();
        c->stamp = -1;
    }
}

TEST(EnumeratorFrame, SurvivesFullCollectionsWhileAStrongHandleHoldsTheEnumerator)
{
    constexpr int32_t kLength = 64;
    uint32_t handle = StartWalk(kLength);
    for (int i = 0; i < 3; ++i)
    {
        morlat_gc_collect(0);
        Churn();
    }
    IEnumerator* e = CastToInterface<IEnumerator>(morlat_gchandle_get_target(handle));
    ASSERT_NE(e, nullptr);
    for (int32_t i = kLength - 1; i >= 0; --i)
    {
        ASSERT_TRUE(e->MoveNext());
        ASSERT_EQ(Unbox<int64_t>(e->get_Current()), 1000 + i);
        if (i % 16 == 0)
            morlat_gc_collect(0);
    }
    EXPECT_FALSE(e->MoveNext());
    morlat_gchandle_free(handle);
}

} // namespace
