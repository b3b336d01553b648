#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/morlat/Delegate.h"
#include "ScriptApi/Camera.h"
#include "ScriptApi/CullingGroup.h"
#include "ScriptApi/Display.h"
#include "ScriptApi/tests/devices/DeviceStandIns.h"

namespace DisplayFixture
{
// Keeps what its handlers were given.
class Watcher final : public System::Object
{
    MORLAT_CLASS(Watcher, System::Object, "DeviceTests.dll", "", "Watcher")
    MORLAT_MEMBERS(Watcher);
    Watcher() = default;

    void OnCamera(morlat::Ref<VemroEngine::Camera> cam)
    {
        DeviceStandIns::Record(cam.IsNull() ? "camera(null)" : "camera");
    }
    void OnDisplays() { DeviceStandIns::Record("displaysUpdated"); }
    void OnSphere(VemroEngine::CullingGroupEvent sphere)
    {
        DeviceStandIns::Record("sphere(" + std::to_string(sphere.m_Index) + ")");
        if (sphere.m_Index == raiseAt)
            morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"stop"));
    }
    int32_t raiseAt = -1;
};
} // namespace DisplayFixture

MORLAT_DESCRIBE(DisplayFixture::Watcher, r)
{
    r.method("OnCamera", &Watcher::OnCamera);
    r.method("OnDisplays", &Watcher::OnDisplays);
    r.method("OnSphere", &Watcher::OnSphere);
}

namespace
{
using DeviceStandIns::Raised;
using DeviceStandIns::Take;
using DisplayFixture::Watcher;
using VemroEngine::Camera;
using VemroEngine::CullingGroup;
using VemroEngine::CullingGroupEvent;
using VemroEngine::Display;
using VemroEngine::Vector3;

TEST(DisplayMouse, RelativeMouseAtTruncatesTowardZeroAndReturnsTheDisplayIndex)
{
    const struct
    {
        Vector3 mouse;
        const char* passed;
        Vector3 result;
    } cases[] = {
        {Vector3(10.9f, 20.2f, 0.f), "RelativeMouseAtImpl(10,20)", Vector3(9.f, 18.f, 1.f)},
        {Vector3(-3.7f, 0.5f, 7.f), "RelativeMouseAtImpl(-3,0)", Vector3(-4.f, -2.f, 1.f)},
    };
    for (const auto& c : cases)
    {
        Take();
        const Vector3 result = Display::RelativeMouseAt(c.mouse);
        EXPECT_EQ(Take(), c.passed);
        EXPECT_TRUE(result.Equals(c.result)) << c.passed;
    }
}

// In the order a run goes: the list the class starts with, native rebuilds, refused rebuilds.
TEST(DisplayList, StartsWithOneNullDisplayAndOnlyAWholeListReplacesIt)
{
    morlat::Ref<Display> first = Display::get_main();
    ASSERT_EQ(Display::get_displays()->get_Length(), 1);
    EXPECT_EQ(Display::get_displays()[0].Get(), first.Get());
    Take();
    EXPECT_EQ(first->get_renderingWidth(), 640);
    EXPECT_EQ(first->get_systemHeight(), 960);
    EXPECT_EQ(Take(), "GetRenderingExtImpl(0) GetSystemExtImpl(0)");

    // The engine hands the list over as System.IntPtr[].
    morlat::Ref<morlat::Array<void*>> pointers = morlat::Array<void*>::New(2);
    EXPECT_STREQ(pointers->GetClass()->name, "IntPtr[]");
    pointers[0] = reinterpret_cast<void*>(0x1000);
    pointers[1] = reinterpret_cast<void*>(0x2000);
    Display::RecreateDisplayList(pointers);
    morlat::Ref<morlat::Array<morlat::Ref<Display>>> list = Display::get_displays();
    ASSERT_EQ(list->get_Length(), 2);
    EXPECT_EQ(list[0]->nativeDisplay, 0x1000);
    EXPECT_EQ(list[1]->nativeDisplay, 0x2000);
    EXPECT_EQ(Display::get_main().Get(), list[0].Get());

    // Neither an empty nor a null list leaves the displays without the main one.
    EXPECT_EQ(Raised([] { Display::RecreateDisplayList(morlat::Array<void*>::New(0)); }),
              "IndexOutOfRangeException");
    EXPECT_EQ(Raised([] { Display::RecreateDisplayList(nullptr); }), "NullReferenceException");
    EXPECT_EQ(Display::get_displays().Get(), list.Get());
    EXPECT_EQ(Display::get_main().Get(), list[0].Get());
}

TEST(DisplayEvents, DisplaysUpdatedReachesListenersOnlyWhenThereAreAny)
{
    Display::onDisplaysUpdated = nullptr;
    Take();
    Display::FireDisplaysUpdated();
    EXPECT_EQ(Take(), "");
    Display::onDisplaysUpdated =
        morlat::MakeDelegate<Display::DisplaysUpdatedDelegate>(morlat::New<Watcher>(), "OnDisplays");
    Display::FireDisplaysUpdated();
    EXPECT_EQ(Take(), "displaysUpdated");
    Display::onDisplaysUpdated = nullptr;
}

TEST(CameraEvents, EachEntryPointRaisesItsOwnEventAndNoneWithoutSubscribers)
{
    morlat::Ref<Camera> camera = morlat::New<Camera>();
    Take();
    Camera::FireOnPreCull(camera);
    Camera::FireOnPreRender(camera);
    Camera::FireOnPostRender(camera);
    EXPECT_EQ(Take(), "");
    Camera::onPostRender = morlat::MakeDelegate<Camera::CameraCallback>(morlat::New<Watcher>(), "OnCamera");
    Camera::FireOnPreCull(camera);
    Camera::FireOnPreRender(camera);
    Camera::FireOnPostRender(camera);
    EXPECT_EQ(Take(), "camera");
    Camera::onPostRender = nullptr;
}

TEST(CameraConversions, PositionsCrossAsCopiesIntoZeroedResults)
{
    morlat::Ref<Camera> camera = morlat::New<Camera>();
    Take();
    EXPECT_TRUE(camera->WorldToScreenPoint(Vector3(1.5f, 2.f, 3.f)).Equals(Vector3(3.f, 4.f, 6.f)));
    const VemroEngine::Ray ray = camera->ScreenPointToRay(Vector3(10.f, 20.f, 0.f));
    EXPECT_EQ(Take(), "WorldToScreenPoint(1.5,zeroed) ScreenPointToRay(10,20)");
    EXPECT_TRUE(ray.get_origin().Equals(Vector3(10.f, 20.f, -10.f)));
    EXPECT_TRUE(ray.get_direction().Equals(Vector3(0.f, 0.f, 1.f)));
}

TEST(CullingGroupEvents, EachEventReachesTheHandlerInOrderUntilOneRaises)
{
    morlat::Ref<CullingGroup> group = morlat::New<CullingGroup>();
    CullingGroupEvent events[3] = {};
    for (int i = 0; i < 3; ++i)
        events[i].m_Index = 10 + i;
    const intptr_t pointer = reinterpret_cast<intptr_t>(events);

    Take();
    CullingGroup::SendEvents(group, pointer, 3); // no handler
    morlat::Ref<Watcher> watcher = morlat::New<Watcher>();
    group->m_OnStateChanged = morlat::MakeDelegate<CullingGroup::StateChanged>(watcher, "OnSphere");
    CullingGroup::SendEvents(group, pointer, 0);
    EXPECT_EQ(Take(), "");
    CullingGroup::SendEvents(group, pointer, 3);
    EXPECT_EQ(Take(), "sphere(10) sphere(11) sphere(12)");
    watcher->raiseAt = 11;
    EXPECT_EQ(Raised([&] { CullingGroup::SendEvents(group, pointer, 3); }), "InvalidOperationException");
    EXPECT_EQ(Take(), "sphere(10) sphere(11)");
    EXPECT_EQ(Raised([&] { CullingGroup::SendEvents(nullptr, pointer, 3); }), "NullReferenceException");
}

TEST(CullingGroupFinalizer, OnlyAGroupStillHoldingItsNativeGroupReportsIt)
{
    morlat::Ref<CullingGroup> released = morlat::New<CullingGroup>();
    morlat::Ref<CullingGroup> held = morlat::New<CullingGroup>();
    held->m_Ptr = 0x40;
    Take();
    released->Finalize();
    held->Finalize();
    EXPECT_EQ(Take(), "FinalizerFailure()");
    held->m_Ptr = 0; // the collector's own finalization later must not report again
}

} // namespace
