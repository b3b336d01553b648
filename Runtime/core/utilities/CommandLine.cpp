#include "Runtime/core/utilities/CommandLine.h"

#include <atomic>
#include <cstring>

#include "Runtime/core/log/LogAssert.h"

namespace
{
int s_Argc = 0;
const char* const* s_Argv = nullptr;

// The frame entry rewrites batch mode every frame while other threads may read it.
std::atomic<bool> s_IsBatchmode{false};
std::atomic<bool> s_IsTestRun{false};
std::atomic<bool> s_IsAutomated{false};

char ToLowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Whether the argument is "-" followed by name, ignoring ASCII case.
bool IsOption(const char* argument, const char* name)
{
    if (argument == nullptr || argument[0] != '-')
        return false;
    const char* a = argument + 1;
    for (; *a != '\0' && *name != '\0'; ++a, ++name)
    {
        if (ToLowerAscii(*a) != ToLowerAscii(*name))
            return false;
    }
    return *a == '\0' && *name == '\0';
}

// Where the option's values start (one past the option), or -1 when the option is missing.
int FindOption(const char* name)
{
    for (int i = 0; i < s_Argc; ++i)
    {
        if (IsOption(s_Argv[i], name))
            return i + 1;
    }
    return -1;
}

// A value runs until an argument that starts with "-" and has at least one more character.
bool IsValue(const char* argument)
{
    return argument != nullptr && !(argument[0] == '-' && argument[1] != '\0');
}
} // namespace

void SetupArgv(int argc, const char* const* argv) noexcept
{
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;

    s_IsBatchmode.store(HasCommandLineArgument("batchmode"), std::memory_order_relaxed);
    s_IsTestRun.store(HasCommandLineArgument("runTests") || HasCommandLineArgument("runEditorTests"),
                      std::memory_order_relaxed);
    s_IsAutomated.store(HasCommandLineArgument("automated"), std::memory_order_relaxed);

    if (HasCommandLineArgument("stackTraceLogType"))
    {
        const core::string value = GetCommandLineValue("stackTraceLogType");
        const char* text = value.c_str();
        if (strcmp(text, "None") == 0)
            SetStackTraceLogTypeAll(StackTraceLogType_None);
        else if (strcmp(text, "ScriptOnly") == 0)
            SetStackTraceLogTypeAll(StackTraceLogType_ScriptOnly);
        else if (strcmp(text, "Full") == 0)
            SetStackTraceLogTypeAll(StackTraceLogType_Full);
    }
}

bool HasCommandLineArgument(const char* name) noexcept
{
    return FindOption(name) >= 0;
}

dynamic_array<core::string> GetCommandLineValues(const char* name) noexcept
{
    dynamic_array<core::string> values;
    const int first = FindOption(name);
    if (first < 0)
        return values;
    for (int i = first; i < s_Argc && IsValue(s_Argv[i]); ++i)
        values.emplace_back(s_Argv[i]);
    return values;
}

core::string GetCommandLineValue(const char* name) noexcept
{
    const int first = FindOption(name);
    if (first < 0 || first >= s_Argc || !IsValue(s_Argv[first]))
        return core::string();
    return core::string(s_Argv[first]);
}

bool IsBatchmode() noexcept
{
    return s_IsBatchmode.load(std::memory_order_relaxed);
}

void SetIsBatchmode(bool value) noexcept
{
    s_IsBatchmode.store(value, std::memory_order_relaxed);
}

bool IsInteractive() noexcept
{
    return !s_IsBatchmode.load(std::memory_order_relaxed) && !s_IsTestRun.load(std::memory_order_relaxed) &&
           !s_IsAutomated.load(std::memory_order_relaxed);
}
