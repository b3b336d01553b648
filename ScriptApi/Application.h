#pragma once
// The application as scripts see it: its queries and commands (internal calls), the low-memory
// event, and the two log events native code raises for every message of the engine's log once a
// handler has been added. The main-thread log event and the low-memory event are changed on the
// main thread; the log entry point runs on whichever thread logged, so the three handler fields are
// read and written only atomically (EventField.h).
#include <cstdint>

#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Debug.h"

namespace VemroEngine
{

// The engine's codes; scripts compare them with the values the engine documents.
enum class RuntimePlatform : int32_t
{
};
enum class SystemLanguage : int32_t
{
};
enum class NetworkReachability : int32_t
{
};

class Application final : public System::Object
{
    MORLAT_CLASS(Application, System::Object, "VemroEngine.dll", "VemroEngine", "Application")
    MORLAT_MEMBERS(Application);
    Application() = default;

    class LowMemoryCallback;
    class LogCallback;

    static void Quit();
    static void CancelQuit();
    static bool get_isPlaying();
    static bool get_isEditor();
    static RuntimePlatform get_platform();
    static void CaptureScreenshot(morlat::Ref<System::String> filename, int32_t superSize);
    // At the screen's own size.
    static void CaptureScreenshot(morlat::Ref<System::String> filename);
    static void set_runInBackground(bool value);
    static morlat::Ref<System::String> get_dataPath();
    static morlat::Ref<System::String> get_persistentDataPath();
    static morlat::Ref<System::String> get_version();
    static morlat::Ref<System::String> get_identifier();
    static morlat::Ref<System::String> get_productName();
    static void OpenURL(morlat::Ref<System::String> url);
    static void set_targetFrameRate(int32_t value);
    static SystemLanguage get_systemLanguage();
    // True makes the engine call CallLogCallback for every later message of its log.
    static void SetLogCallbackDefined(bool defined);
    static NetworkReachability get_internetReachability();

    // The active scene's name.
    static morlat::Ref<System::String> get_loadedLevelName();
    // Replaces the loaded scenes by the named one.
    static void LoadLevel(morlat::Ref<System::String> name);

    // Adding switches the engine's forwarding on for good; removing leaves it on.
    static void add_logMessageReceived(morlat::Ref<LogCallback> handler);
    static void remove_logMessageReceived(morlat::Ref<LogCallback> handler);

    // Main thread.
    static void add_lowMemory(morlat::Ref<LowMemoryCallback> handler);
    static void remove_lowMemory(morlat::Ref<LowMemoryCallback> handler);

    // Entry points native code calls by name. A handler's exception ends the call and reaches the
    // native caller.
    static void CallLowMemory();
    static void CallLogCallback(morlat::Ref<System::String> logString, morlat::Ref<System::String> stackTrace,
                                LogType type, bool invokedOnMainThread);

    static morlat::Ref<LowMemoryCallback> lowMemory;
    static morlat::Ref<LogCallback> s_LogCallbackHandler;         // main thread's messages only
    static morlat::Ref<LogCallback> s_LogCallbackHandlerThreaded; // every thread's messages
};

// No arguments, no result.
class Application::LowMemoryCallback final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(LowMemoryCallback, System::MulticastDelegate, Application, "LowMemoryCallback")
    LowMemoryCallback() = default;
    void Invoke() { morlat::Invoke(morlat::Ref<System::Delegate>(this)); }
};

// (message text, stack-trace text, log type).
class Application::LogCallback final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(LogCallback, System::MulticastDelegate, Application, "LogCallback")
    LogCallback() = default;
    void Invoke(morlat::Ref<System::String> condition, morlat::Ref<System::String> stackTrace, LogType type)
    {
        morlat::Invoke(morlat::Ref<System::Delegate>(this), condition, stackTrace, type);
    }
};

// The one text formatter that the value types' ToString operations share.
class EngineString final : public System::Object
{
    MORLAT_CLASS(EngineString, System::Object, "VemroEngine.dll", "VemroEngine", "EngineString")
    MORLAT_MEMBERS(EngineString);
    EngineString() = default;

    static morlat::Ref<System::String> Format(morlat::Ref<System::String> format,
                                              morlat::Ref<LogArguments> args);
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::RuntimePlatform, "VemroEngine.dll", "VemroEngine", "RuntimePlatform");
MORLAT_ENUM(VemroEngine::SystemLanguage, "VemroEngine.dll", "VemroEngine", "SystemLanguage");
MORLAT_ENUM(VemroEngine::NetworkReachability, "VemroEngine.dll", "VemroEngine", "NetworkReachability");
