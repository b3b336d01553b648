#include "ScriptApi/Application.h"

#include "Platform/morlat/corlib/Format.h"
#include "ScriptApi/EventField.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/SceneManager.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)()> gQuitSlot("VemroEngine.Application::Quit()");
WrapperSlot<void (*)()> gCancelQuitSlot("VemroEngine.Application::CancelQuit()");
WrapperSlot<bool (*)()> gIsPlayingSlot("VemroEngine.Application::get_isPlaying()");
WrapperSlot<bool (*)()> gIsEditorSlot("VemroEngine.Application::get_isEditor()");
WrapperSlot<int32_t (*)()> gPlatformSlot("VemroEngine.Application::get_platform()");
WrapperSlot<void (*)(System::String*, int32_t)>
    gCaptureScreenshotSlot("VemroEngine.Application::CaptureScreenshot(System.String,System.Int32)");
WrapperSlot<void (*)(bool)>
    gRunInBackgroundSlot("VemroEngine.Application::set_runInBackground(System.Boolean)");
WrapperSlot<System::String* (*)()> gDataPathSlot("VemroEngine.Application::get_dataPath()");
WrapperSlot<System::String* (*)()>
    gPersistentDataPathSlot("VemroEngine.Application::get_persistentDataPath()");
WrapperSlot<System::String* (*)()> gVersionSlot("VemroEngine.Application::get_version()");
WrapperSlot<System::String* (*)()> gIdentifierSlot("VemroEngine.Application::get_identifier()");
WrapperSlot<System::String* (*)()> gProductNameSlot("VemroEngine.Application::get_productName()");
WrapperSlot<void (*)(System::String*)> gOpenURLSlot("VemroEngine.Application::OpenURL(System.String)");
WrapperSlot<void (*)(int32_t)>
    gTargetFrameRateSlot("VemroEngine.Application::set_targetFrameRate(System.Int32)");
WrapperSlot<int32_t (*)()> gSystemLanguageSlot("VemroEngine.Application::get_systemLanguage()");
WrapperSlot<void (*)(bool)>
    gSetLogCallbackDefinedSlot("VemroEngine.Application::SetLogCallbackDefined(System.Boolean)");
WrapperSlot<int32_t (*)()> gInternetReachabilitySlot("VemroEngine.Application::get_internetReachability()");

morlat::Ref<System::String> TextResult(System::String* text) noexcept
{
    return morlat::Ref<System::String>(text);
}
} // namespace

morlat::Ref<Application::LowMemoryCallback> Application::lowMemory;
morlat::Ref<Application::LogCallback> Application::s_LogCallbackHandler;
morlat::Ref<Application::LogCallback> Application::s_LogCallbackHandlerThreaded;

void Application::Quit()
{
    gQuitSlot.Get()();
}

void Application::CancelQuit()
{
    gCancelQuitSlot.Get()();
}

bool Application::get_isPlaying()
{
    return gIsPlayingSlot.Get()();
}

bool Application::get_isEditor()
{
    return gIsEditorSlot.Get()();
}

RuntimePlatform Application::get_platform()
{
    return RuntimePlatform(gPlatformSlot.Get()());
}

void Application::CaptureScreenshot(morlat::Ref<System::String> filename, int32_t superSize)
{
    gCaptureScreenshotSlot.Get()(filename.Get(), superSize);
}

void Application::CaptureScreenshot(morlat::Ref<System::String> filename)
{
    CaptureScreenshot(filename, 0);
}

void Application::set_runInBackground(bool value)
{
    gRunInBackgroundSlot.Get()(value);
}

morlat::Ref<System::String> Application::get_dataPath()
{
    return TextResult(gDataPathSlot.Get()());
}

morlat::Ref<System::String> Application::get_persistentDataPath()
{
    return TextResult(gPersistentDataPathSlot.Get()());
}

morlat::Ref<System::String> Application::get_version()
{
    return TextResult(gVersionSlot.Get()());
}

morlat::Ref<System::String> Application::get_identifier()
{
    return TextResult(gIdentifierSlot.Get()());
}

morlat::Ref<System::String> Application::get_productName()
{
    return TextResult(gProductNameSlot.Get()());
}

void Application::OpenURL(morlat::Ref<System::String> url)
{
    gOpenURLSlot.Get()(url.Get());
}

void Application::set_targetFrameRate(int32_t value)
{
    gTargetFrameRateSlot.Get()(value);
}

SystemLanguage Application::get_systemLanguage()
{
    return SystemLanguage(gSystemLanguageSlot.Get()());
}

void Application::SetLogCallbackDefined(bool defined)
{
    gSetLogCallbackDefinedSlot.Get()(defined);
}

NetworkReachability Application::get_internetReachability()
{
    return NetworkReachability(gInternetReachabilitySlot.Get()());
}

morlat::Ref<System::String> Application::get_loadedLevelName()
{
    return SceneManagement::SceneManager::GetActiveScene().get_name();
}

void Application::LoadLevel(morlat::Ref<System::String> name)
{
    SceneManagement::SceneManager::LoadScene(name, SceneManagement::LoadSceneMode::Single);
}

void Application::add_logMessageReceived(morlat::Ref<LogCallback> handler)
{
    // Changed on the main thread only: a plain read, combine and write, each access atomic for the
    // readers on other threads.
    StoreEventField(s_LogCallbackHandler, CombinedEvent(LoadEventField(s_LogCallbackHandler), handler));
    SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceived(morlat::Ref<LogCallback> handler)
{
    StoreEventField(s_LogCallbackHandler, RemovedEvent(LoadEventField(s_LogCallbackHandler), handler));
}

void Application::add_lowMemory(morlat::Ref<LowMemoryCallback> handler)
{
    StoreEventField(lowMemory, CombinedEvent(LoadEventField(lowMemory), handler));
}

void Application::remove_lowMemory(morlat::Ref<LowMemoryCallback> handler)
{
    StoreEventField(lowMemory, RemovedEvent(LoadEventField(lowMemory), handler));
}

void Application::CallLowMemory()
{
    morlat::Ref<LowMemoryCallback> handler = LoadEventField(lowMemory);
    if (!handler.IsNull())
        handler->Invoke();
}

void Application::CallLogCallback(morlat::Ref<System::String> logString,
                                  morlat::Ref<System::String> stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    if (invokedOnMainThread)
    {
        morlat::Ref<LogCallback> handler = LoadEventField(s_LogCallbackHandler);
        if (!handler.IsNull())
            handler->Invoke(logString, stackTrace, type);
    }
    morlat::Ref<LogCallback> threaded = LoadEventField(s_LogCallbackHandlerThreaded);
    if (!threaded.IsNull())
        threaded->Invoke(logString, stackTrace, type);
}

morlat::Ref<System::String> EngineString::Format(morlat::Ref<System::String> format,
                                                 morlat::Ref<LogArguments> args)
{
    return System::Format(format, args);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Application, r)
{
    r.staticField("lowMemory", &Application::lowMemory);
    r.staticField("s_LogCallbackHandler", &Application::s_LogCallbackHandler);
    r.staticField("s_LogCallbackHandlerThreaded", &Application::s_LogCallbackHandlerThreaded);
    r.method("Quit", &Application::Quit);
    r.method("CancelQuit", &Application::CancelQuit);
    r.property("isPlaying", &Application::get_isPlaying);
    r.property("isEditor", &Application::get_isEditor);
    r.property("platform", &Application::get_platform);
    r.method("CaptureScreenshot",
             static_cast<void (*)(morlat::Ref<System::String>, int32_t)>(&Application::CaptureScreenshot));
    r.method("CaptureScreenshot",
             static_cast<void (*)(morlat::Ref<System::String>)>(&Application::CaptureScreenshot));
    r.method("set_runInBackground", &Application::set_runInBackground);
    r.property("dataPath", &Application::get_dataPath);
    r.property("persistentDataPath", &Application::get_persistentDataPath);
    r.property("version", &Application::get_version);
    r.property("identifier", &Application::get_identifier);
    r.property("productName", &Application::get_productName);
    r.method("OpenURL", &Application::OpenURL);
    r.method("set_targetFrameRate", &Application::set_targetFrameRate);
    r.property("systemLanguage", &Application::get_systemLanguage);
    r.method("SetLogCallbackDefined", &Application::SetLogCallbackDefined);
    r.property("internetReachability", &Application::get_internetReachability);
    r.property("loadedLevelName", &Application::get_loadedLevelName);
    r.method("LoadLevel", &Application::LoadLevel);
    r.method("add_logMessageReceived", &Application::add_logMessageReceived);
    r.method("remove_logMessageReceived", &Application::remove_logMessageReceived);
    r.method("add_lowMemory", &Application::add_lowMemory);
    r.method("remove_lowMemory", &Application::remove_lowMemory);
    r.method("CallLowMemory", &Application::CallLowMemory);
    r.method("CallLogCallback", &Application::CallLogCallback);
}
MORLAT_DESCRIBE(VemroEngine::EngineString, r)
{
    r.method("Format", &EngineString::Format);
}
