#include <gtest/gtest.h>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/WeakPtrSharedData.h"

namespace
{
struct TargetSharedData : WeakPtrSharedData
{
    TargetSharedData(int* target, bool* destroyed) noexcept
        : WeakPtrSharedData(kMemTest), target(target), destroyed(destroyed)
    {
    }
    ~TargetSharedData() noexcept override { *destroyed = true; }
    void ClearTarget() noexcept override { target = nullptr; }

    int* target;
    bool* destroyed;
};
} // namespace

TEST(WeakPtrSharedData, StartsWithOneReferenceAndLastReleaseDestroysIt)
{
    int value = 7;
    bool destroyed = false;
    TargetSharedData* data = VEMRO_NEW(TargetSharedData, kMemTest)(&value, &destroyed);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(data->GetMemoryLabel(), kMemTest);

    data->AddRef();      // a weak pointer
    data->ClearTarget(); // the target dies first
    data->Release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(data->target, nullptr);

    data->Release(); // the last weak pointer goes
    EXPECT_TRUE(destroyed);
}
