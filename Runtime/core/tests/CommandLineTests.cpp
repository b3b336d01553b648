#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/CommandLine.h"

namespace
{
// Stores an argument vector for one test and leaves the process with none (and its stack-trace
// settings as they were) afterwards.
class CommandLineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int type = 0; type < LogType_NumLevels; ++type)
            m_StackTraceSettings.push_back(GetStackTraceLogType(LogType(type)));
    }
    void TearDown() override
    {
        SetupArgv(0, nullptr);
        for (int type = 0; type < LogType_NumLevels; ++type)
            SetStackTraceLogType(LogType(type), m_StackTraceSettings[size_t(type)]);
    }
    void Use(std::vector<const char*> args)
    {
        m_Args = std::move(args);
        SetupArgv(int(m_Args.size()), m_Args.data());
    }
    static std::vector<std::string> Values(const char* name)
    {
        std::vector<std::string> values;
        for (const core::string& value : GetCommandLineValues(name))
            values.emplace_back(value.c_str());
        return values;
    }

private:
    std::vector<const char*> m_Args;
    std::vector<int> m_StackTraceSettings;
};
} // namespace

TEST_F(CommandLineTest, OptionsMatchOneDashAndTheNameInAnyAsciiCase)
{
    struct Case
    {
        const char* argument;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"-batchmode", "batchmode", true},       {"-BatchMode", "batchmode", true},
        {"-batchmode", "BATCHMODE", true},       {"--batchmode", "batchmode", false},
        {"batchmode", "batchmode", false},       {"-batchmodes", "batchmode", false},
        {"-batch", "batchmode", false},          {"-", "", true},
        {"-force-gfx-mt", "force-gfx-mt", true}, {"-\xC3\x84", "\xC3\xA4", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.argument << " / " << c.name);
        Use({"player", c.argument});
        EXPECT_EQ(HasCommandLineArgument(c.name), c.found);
    }
}

TEST_F(CommandLineTest, TheProgramNameTakesPartInTheSearch)
{
    Use({"-automated", "other"});
    EXPECT_TRUE(HasCommandLineArgument("automated"));
    EXPECT_FALSE(IsInteractive());
}

TEST_F(CommandLineTest, SwitchesDecodeIntoTheRunFlags)
{
    struct Case
    {
        std::vector<const char*> args;
        bool batchmode;
        bool interactive;
    };
    const Case cases[] = {
        {{"player"}, false, true},
        {{"player", "-BatchMode"}, true, false},
        {{"player", "--batchmode"}, false, true},
        {{"player", "-runTests"}, false, false},
        {{"player", "-runeditortests"}, false, false},
        {{"player", "-automated"}, false, false},
        {{"player", "-nographics"}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args.back());
        Use(c.args);
        EXPECT_EQ(IsBatchmode(), c.batchmode);
        EXPECT_EQ(IsInteractive(), c.interactive);
    }
}

TEST_F(CommandLineTest, BatchModeCanBeOverwritten)
{
    Use({"player"});
    SetIsBatchmode(true);
    EXPECT_TRUE(IsBatchmode());
    EXPECT_FALSE(IsInteractive());
    SetIsBatchmode(false);
    EXPECT_TRUE(IsInteractive());
}

TEST_F(CommandLineTest, ValuesRunUntilTheNextOption)
{
    struct Case
    {
        std::vector<const char*> args;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {{"player", "-vrmode", "-other"}, {}},
        {{"player", "-vrmode", "-", "x"}, {"-", "x"}},
        {{"player", "-vrmode", "a", "b", "-next", "c"}, {"a", "b"}},
        {{"player", "-VRMODE", "cardboard"}, {"cardboard"}},
        {{"player", "-vrmode"}, {}},
        {{"player", "vrmode", "a"}, {}},
        {{"player", "-vrmode", "first", "-vrmode", "second"}, {"first"}},
        {{"player", "-vrmode", "", "x"}, {"", "x"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(std::vector<std::string>(c.args.begin(), c.args.end())));
        Use(c.args);
        EXPECT_EQ(Values("vrmode"), c.values);
        const std::string first = c.values.empty() ? std::string() : c.values.front();
        EXPECT_EQ(std::string(GetCommandLineValue("vrmode").c_str()), first);
    }
}

TEST_F(CommandLineTest, TheStackTraceOptionSetsEveryLogTypeOnlyForExactValues)
{
    struct Case
    {
        const char* value;
        int expected; // -1: the settings stay as they were
    };
    const Case cases[] = {{"None", 0}, {"ScriptOnly", 1}, {"Full", 2}, {"full", -1}, {"NONE", -1}, {"", -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value);
        for (int type = 0; type < LogType_NumLevels; ++type)
            SetStackTraceLogType(LogType(type), type == LogType_Log ? 0 : 1);
        Use({"player", "-stackTraceLogType", c.value});
        for (int type = 0; type < LogType_NumLevels; ++type)
        {
            const int unchanged = type == LogType_Log ? 0 : 1;
            EXPECT_EQ(GetStackTraceLogType(LogType(type)), c.expected < 0 ? unchanged : c.expected) << type;
        }
    }
    // Without a value nothing changes either.
    SetStackTraceLogTypeAll(1);
    Use({"player", "-stackTraceLogType"});
    EXPECT_EQ(GetStackTraceLogType(LogType_Error), 1);
}

TEST_F(CommandLineTest, NoArgumentsFindNothing)
{
    SetupArgv(0, nullptr);
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(GetCommandLineValues("batchmode").empty());
    EXPECT_EQ(GetCommandLineValue("batchmode").size(), 0u);
    EXPECT_TRUE(IsInteractive());
}
