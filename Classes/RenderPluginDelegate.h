#pragma once
// Delegates through which a rendering plug-in follows the main display's surface and the
// application's life cycle. Every method is optional: a subclass says which ones it answers with
// RespondsTo, as an object on the phone answers a selector, and only those are called or
// registered.
//
// Main thread only.
#include <memory>
#include <vector>

#include "Platform/ios/NotificationCenter.h"

struct VemroDisplaySurfaceBase;
struct RenderingSurfaceParams;

enum RenderPluginMethod : unsigned
{
    kDidFinishLaunching = 1u << 0,
    kDidBecomeActive = 1u << 1,
    kWillResignActive = 1u << 2,
    kDidEnterBackground = 1u << 3,
    kWillEnterForeground = 1u << 4,
    kWillTerminate = 1u << 5,
    kMainDisplayInited = 1u << 6,
    kOnBeforeMainDisplaySurfaceRecreate = 1u << 7,
    kOnAfterMainDisplaySurfaceRecreate = 1u << 8,
    kOnFrameResolved = 1u << 9,
};

class RenderPluginDelegate
{
public:
    RenderPluginDelegate() = default;
    virtual ~RenderPluginDelegate();
    RenderPluginDelegate(const RenderPluginDelegate&) = delete;
    RenderPluginDelegate& operator=(const RenderPluginDelegate&) = delete;

    // The methods this object answers (a mask of RenderPluginMethod). mainDisplayInited is always
    // answered.
    virtual unsigned RespondsTo() const noexcept { return kMainDisplayInited; }

    // Keeps the surface and registers for the system notification of every life-cycle method the
    // object answers.
    virtual void mainDisplayInited(VemroDisplaySurfaceBase* surface);
    virtual void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) {}
    virtual void onAfterMainDisplaySurfaceRecreate() {}
    virtual void onFrameResolved() {}

    virtual void didFinishLaunching(const host::Notification& notification) {}
    virtual void didBecomeActive(const host::Notification& notification) {}
    virtual void willResignActive(const host::Notification& notification) {}
    virtual void didEnterBackground(const host::Notification& notification) {}
    virtual void willEnterForeground(const host::Notification& notification) {}
    virtual void willTerminate(const host::Notification& notification) {}

    VemroDisplaySurfaceBase* mainDisplaySurface() const noexcept { return m_MainDisplaySurface; }

private:
    VemroDisplaySurfaceBase* m_MainDisplaySurface = nullptr;
};

// Hands each call on to the elements of its array that answer it, in array order. It does not
// answer didFinishLaunching, so it is never registered for it.
class RenderPluginArrayDelegate : public RenderPluginDelegate
{
public:
    unsigned RespondsTo() const noexcept override;

    void mainDisplayInited(VemroDisplaySurfaceBase* surface) override;
    void onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params) override;
    void onAfterMainDisplaySurfaceRecreate() override;
    void onFrameResolved() override;
    void didBecomeActive(const host::Notification& notification) override;
    void willResignActive(const host::Notification& notification) override;
    void didEnterBackground(const host::Notification& notification) override;
    void willEnterForeground(const host::Notification& notification) override;
    void willTerminate(const host::Notification& notification) override;

    std::vector<std::shared_ptr<RenderPluginDelegate>>& delegateArray() noexcept { return m_DelegateArray; }
    void setDelegateArray(std::vector<std::shared_ptr<RenderPluginDelegate>> array)
    {
        m_DelegateArray = std::move(array);
    }

private:
    template <class Call>
    void Forward(RenderPluginMethod method, Call call);

    std::vector<std::shared_ptr<RenderPluginDelegate>> m_DelegateArray;
};
