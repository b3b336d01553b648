#include <algorithm>
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Ref.h"

using namespace morlat;

namespace Walk
{

class Node : public System::Object
{
    MORLAT_CLASS(Node, System::Object, "MorlatTests", "Walk", "Node")
    Node() = default;
    Ref<System::Object> next;
    Ref<System::Object> side;
};

class Leaf final : public System::Object
{
    MORLAT_CLASS(Leaf, System::Object, "MorlatTests", "Walk", "Leaf")
    Leaf() = default;
    int32_t value;
};

} // namespace Walk

// An object held by a C++ global, as static fields hold objects.
Ref<Walk::Leaf> g_StaticLeaf;

namespace
{

// Filled while the world is stopped: a fixed array, no allocation.
struct Reported
{
    MorlatObject* objects[4096];
    int count = 0;
    int batches = 0;
    bool Has(const void* o) const { return std::find(objects, objects + count, o) != objects + count; }
};

void Collect(MorlatObject** objects, int count, void* userData)
{
    auto& r = *static_cast<Reported*>(userData);
    ++r.batches;
    for (int i = 0; i < count && r.count < 4096; ++i)
        r.objects[r.count++] = objects[i];
}

int g_Stopped = 0;
int g_Started = 0;

TEST(Liveness, WalkFromARootReachesObjectsTwoReferencesDeep)
{
    Ref<Walk::Node> root = New<Walk::Node>();
    Ref<Walk::Node> middle = New<Walk::Node>();
    Ref<Walk::Leaf> deep = New<Walk::Leaf>();
    Ref<Walk::Leaf> unrelated = New<Walk::Leaf>();
    root->next = middle;
    middle->next = deep;
    uint32_t handle = morlat_gchandle_new(unrelated.Get(), false);

    auto* r = new Reported;
    g_Stopped = g_Started = 0;
    MorlatLivenessState* state = morlat_liveness_calculation_begin(
        nullptr, 2, &Collect, r, [] { ++g_Started; }, [] { ++g_Stopped; });
    EXPECT_EQ(g_Stopped, 1);
    morlat_liveness_calculation_from_root(root.Get(), state);
    morlat_liveness_calculation_end(state);
    EXPECT_EQ(g_Started, 1);

    EXPECT_TRUE(r->Has(root.Get()));
    EXPECT_TRUE(r->Has(middle.Get()));
    EXPECT_TRUE(r->Has(deep.Get()));
    EXPECT_FALSE(r->Has(unrelated.Get()));
    EXPECT_EQ(r->count, 3);
    EXPECT_EQ(r->batches, 2); // at most two objects per batch
    morlat_gchandle_free(handle);
    delete r;
}

TEST(Liveness, ClassFilterReportsOnlyThatClassButWalksThroughOthers)
{
    Ref<Walk::Node> root = New<Walk::Node>();
    Ref<Walk::Node> middle = New<Walk::Node>();
    root->side = middle;
    middle->side = New<Walk::Leaf>();
    auto* r = new Reported;
    MorlatLivenessState* state =
        morlat_liveness_calculation_begin(Walk::Leaf::StaticClass(), 100, &Collect, r, nullptr, nullptr);
    morlat_liveness_calculation_from_root(root.Get(), state);
    morlat_liveness_calculation_end(state);
    ASSERT_EQ(r->count, 1);
    EXPECT_EQ(r->objects[0], middle->side.Get());
    delete r;
}

TEST(Liveness, WalkFromStaticsFindsGlobalsButNotObjectsHeldOnlyByStrongHandles)
{
    g_StaticLeaf = New<Walk::Leaf>();
    Ref<Walk::Leaf> handled = New<Walk::Leaf>();
    uint32_t handle = morlat_gchandle_new(handled.Get(), false);

    auto* r = new Reported;
    MorlatLivenessState* state =
        morlat_liveness_calculation_begin(Walk::Leaf::StaticClass(), 64, &Collect, r, nullptr, nullptr);
    morlat_liveness_calculation_from_statics(state);
    morlat_liveness_calculation_end(state);

    EXPECT_TRUE(r->Has(g_StaticLeaf.Get()));
    EXPECT_FALSE(r->Has(handled.Get()));
    morlat_gchandle_free(handle);
    g_StaticLeaf = nullptr;
    delete r;
}

} // namespace
