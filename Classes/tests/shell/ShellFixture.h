#pragma once
// A clean shell for each test: no application, no scheduled work on the main run loop, the player
// running, nothing queued for scripts, and the shell's statics as at process start.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Classes/VemroAppController.h"
#include "Platform/ios/AssertionHandler.h"
#include "Platform/ios/RunLoop.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/MessageQueue.h"
#include "Runtime/player/PlayerLoop.h"
#include "Runtime/player/PlayerSettings.h"

// Records assertion failures instead of raising them, so the code after the check runs on.
class RecordingAssertionHandler : public host::AssertionHandler
{
public:
    void HandleFailure(const char* method, const char* file, int line, const char* description) override
    {
        failures.push_back(std::string(file) + ": " + description);
    }
    std::vector<std::string> failures;
};

struct QueuedText
{
    std::string object;
    std::string method;
    std::string argument;
    bool operator==(const QueuedText&) const = default;
};

inline std::vector<QueuedText> QueuedMessages()
{
    MessageQueue& queue = GetMessageQueue();
    std::vector<QueuedText> result;
    for (size_t i = 0; i < queue.GetCount(); ++i)
    {
        QueuedMessage& message = queue.GetMessage(i);
        result.push_back({message.GetObjectName(), message.GetMethodName(),
                          message.argument.string ? message.argument.string : ""});
    }
    return result;
}

inline void PrintTo(const QueuedText& m, std::ostream* os)
{
    *os << m.object << "." << m.method << "(\"" << m.argument << "\")";
}

// The loaded player settings' background behaviour; nothing without loaded settings, where the
// shell reads 0.
inline void SetBackgroundBehaviourSetting(int32_t behaviour)
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->SetIosAppInBackgroundBehavior(behaviour);
}

struct ShellFixture : ::testing::Test
{
    void SetUp() override
    {
        // Records this thread as the main one, which the pause functions check.
        RuntimePreInitialize();
        ResetShell();
        host::AssertionHandler::SetCurrent(&assertions);
    }
    void TearDown() override
    {
        host::AssertionHandler::SetCurrent(nullptr);
        ResetShell();
    }
    static void ResetShell()
    {
        host::RunLoop::Main().Reset();
        host::RunLoop::Main().Restart();
        GetShellState() = {};
        GetOSVersionState() = {true, true, true, true};
        ResetRenderingState();
        SetBackgroundBehaviourSetting(0);
        SetPlayerPauseState(kPlayerRunning);
        SetTargetFrameRateValue(0);
        GetMessageQueue().RemoveAll();
    }

    RecordingAssertionHandler assertions;
};
