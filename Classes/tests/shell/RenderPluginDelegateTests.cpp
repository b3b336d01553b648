#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Classes/RenderPluginDelegate.h"
#include "Platform/ios/Application.h"

namespace
{
// Records the calls it answers; answers only the methods in its mask.
struct Recorder : RenderPluginDelegate
{
    explicit Recorder(unsigned answers) : answers(answers) {}
    unsigned RespondsTo() const noexcept override { return answers; }
    void mainDisplayInited(VemroDisplaySurfaceBase* surface) override
    {
        calls.push_back("mainDisplayInited");
        RenderPluginDelegate::mainDisplayInited(surface);
    }
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams*) override { calls.push_back("before"); }
    void onAfterMainDisplaySurfaceRecreate() override { calls.push_back("after"); }
    void onFrameResolved() override { calls.push_back("resolved"); }
    void didFinishLaunching(const host::Notification&) override { calls.push_back("didFinishLaunching"); }
    void didBecomeActive(const host::Notification&) override { calls.push_back("didBecomeActive"); }
    void willResignActive(const host::Notification&) override { calls.push_back("willResignActive"); }
    void didEnterBackground(const host::Notification&) override { calls.push_back("didEnterBackground"); }
    void willEnterForeground(const host::Notification&) override { calls.push_back("willEnterForeground"); }
    void willTerminate(const host::Notification&) override { calls.push_back("willTerminate"); }

    unsigned answers;
    std::vector<std::string> calls;
};

void PostEveryLifeCycleNotification()
{
    for (const char* name :
         {host::kApplicationDidFinishLaunchingNotification, host::kApplicationDidBecomeActiveNotification,
          host::kApplicationWillResignActiveNotification, host::kApplicationDidEnterBackgroundNotification,
          host::kApplicationWillEnterForegroundNotification, host::kApplicationWillTerminateNotification})
        host::NotificationCenter::Default().Post(name, nullptr);
}

TEST(RenderPluginDelegates, MainDisplayInitedRegistersOnlyForTheLifeCycleMethodsAnswered)
{
    Recorder delegate(kMainDisplayInited | kDidBecomeActive | kWillTerminate);
    PostEveryLifeCycleNotification();
    EXPECT_TRUE(delegate.calls.empty());

    int surface = 0;
    delegate.mainDisplayInited(reinterpret_cast<VemroDisplaySurfaceBase*>(&surface));
    EXPECT_EQ(delegate.mainDisplaySurface(), reinterpret_cast<VemroDisplaySurfaceBase*>(&surface));
    PostEveryLifeCycleNotification();
    EXPECT_EQ(delegate.calls,
              (std::vector<std::string>{"mainDisplayInited", "didBecomeActive", "willTerminate"}));
}

TEST(RenderPluginDelegates, ArrayDelegateForwardsToTheElementsThatAnswerInArrayOrder)
{
    auto onlyResolved = std::make_shared<Recorder>(kOnFrameResolved);
    auto everything = std::make_shared<Recorder>(~0u);
    RenderPluginArrayDelegate array;
    array.setDelegateArray({onlyResolved, everything});

    array.mainDisplayInited(nullptr);
    array.onBeforeMainDisplaySurfaceRecreate(nullptr);
    array.onAfterMainDisplaySurfaceRecreate();
    array.onFrameResolved();
    // Registered by the elements' own mainDisplayInited and by the array's: "everything" hears
    // each notification twice, except the launch, which the array does not answer.
    PostEveryLifeCycleNotification();

    EXPECT_EQ(onlyResolved->calls, std::vector<std::string>{"resolved"});
    EXPECT_EQ(everything->calls,
              (std::vector<std::string>{"mainDisplayInited", "before", "after", "resolved",
                                        "didFinishLaunching", "didBecomeActive", "didBecomeActive",
                                        "willResignActive", "willResignActive", "didEnterBackground",
                                        "didEnterBackground", "willEnterForeground", "willEnterForeground",
                                        "willTerminate", "willTerminate"}));
}
} // namespace
