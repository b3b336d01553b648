#include "Classes/RenderPluginDelegate.h"

#include "Platform/ios/Application.h"

RenderPluginDelegate::~RenderPluginDelegate()
{
    host::NotificationCenter::Default().RemoveObserver(this);
}

void RenderPluginDelegate::mainDisplayInited(VemroDisplaySurfaceBase* surface)
{
    m_MainDisplaySurface = surface;

    struct Registration
    {
        RenderPluginMethod method;
        const char* notification;
        void (RenderPluginDelegate::*handler)(const host::Notification&);
    };
    static const Registration kRegistrations[] = {
        {kDidFinishLaunching, host::kApplicationDidFinishLaunchingNotification,
         &RenderPluginDelegate::didFinishLaunching},
        {kDidBecomeActive, host::kApplicationDidBecomeActiveNotification,
         &RenderPluginDelegate::didBecomeActive},
        {kWillResignActive, host::kApplicationWillResignActiveNotification,
         &RenderPluginDelegate::willResignActive},
        {kDidEnterBackground, host::kApplicationDidEnterBackgroundNotification,
         &RenderPluginDelegate::didEnterBackground},
        {kWillEnterForeground, host::kApplicationWillEnterForegroundNotification,
         &RenderPluginDelegate::willEnterForeground},
        {kWillTerminate, host::kApplicationWillTerminateNotification, &RenderPluginDelegate::willTerminate},
    };
    const unsigned answered = RespondsTo();
    for (const Registration& registration : kRegistrations)
    {
        if ((answered & registration.method) == 0)
            continue;
        const auto handler = registration.handler;
        host::NotificationCenter::Default().AddObserver(
            this, registration.notification, nullptr,
            [this, handler](const host::Notification& notification) { (this->*handler)(notification); });
    }
}

unsigned RenderPluginArrayDelegate::RespondsTo() const noexcept
{
    return kMainDisplayInited | kOnBeforeMainDisplaySurfaceRecreate | kOnAfterMainDisplaySurfaceRecreate |
           kOnFrameResolved | kDidBecomeActive | kWillResignActive | kDidEnterBackground |
           kWillEnterForeground | kWillTerminate;
}

template <class Call>
void RenderPluginArrayDelegate::Forward(RenderPluginMethod method, Call call)
{
    for (const std::shared_ptr<RenderPluginDelegate>& element : m_DelegateArray)
    {
        if (element && (element->RespondsTo() & method) != 0)
            call(*element);
    }
}

void RenderPluginArrayDelegate::mainDisplayInited(VemroDisplaySurfaceBase* surface)
{
    RenderPluginDelegate::mainDisplayInited(surface);
    Forward(kMainDisplayInited, [surface](RenderPluginDelegate& d) { d.mainDisplayInited(surface); });
}

void RenderPluginArrayDelegate::onBeforeMainDisplaySurfaceRecreate(RenderingSurfaceParams* params)
{
    Forward(kOnBeforeMainDisplaySurfaceRecreate,
            [params](RenderPluginDelegate& d) { d.onBeforeMainDisplaySurfaceRecreate(params); });
}

void RenderPluginArrayDelegate::onAfterMainDisplaySurfaceRecreate()
{
    Forward(kOnAfterMainDisplaySurfaceRecreate,
            [](RenderPluginDelegate& d) { d.onAfterMainDisplaySurfaceRecreate(); });
}

void RenderPluginArrayDelegate::onFrameResolved()
{
    Forward(kOnFrameResolved, [](RenderPluginDelegate& d) { d.onFrameResolved(); });
}

void RenderPluginArrayDelegate::didBecomeActive(const host::Notification& n)
{
    Forward(kDidBecomeActive, [&n](RenderPluginDelegate& d) { d.didBecomeActive(n); });
}

void RenderPluginArrayDelegate::willResignActive(const host::Notification& n)
{
    Forward(kWillResignActive, [&n](RenderPluginDelegate& d) { d.willResignActive(n); });
}

void RenderPluginArrayDelegate::didEnterBackground(const host::Notification& n)
{
    Forward(kDidEnterBackground, [&n](RenderPluginDelegate& d) { d.didEnterBackground(n); });
}

void RenderPluginArrayDelegate::willEnterForeground(const host::Notification& n)
{
    Forward(kWillEnterForeground, [&n](RenderPluginDelegate& d) { d.willEnterForeground(n); });
}

void RenderPluginArrayDelegate::willTerminate(const host::Notification& n)
{
    Forward(kWillTerminate, [&n](RenderPluginDelegate& d) { d.willTerminate(n); });
}
