// Callback lists: order of registration, unregistration by function and user data, the 64-entry
// limit, and changes to the list while it is being invoked.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/log/LogAssert.h"

namespace
{
std::vector<std::string> g_Calls;
CallbackArray* g_Array = nullptr;

void First()
{
    g_Calls.push_back("first");
}
void Second()
{
    g_Calls.push_back("second");
}
void Third()
{
    g_Calls.push_back("third");
}
void WithUserData(const void* userData)
{
    g_Calls.push_back(static_cast<const char*>(userData));
}
void UnregistersItself()
{
    g_Calls.push_back("self");
    g_Array->Unregister(UnregistersItself);
}
void RegistersThird()
{
    g_Calls.push_back("registers");
    if (!g_Array->IsRegistered(Third))
        g_Array->Register(Third);
}

class CallbackLists : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        g_Array = &array;
    }
    std::vector<std::string> Invoke()
    {
        g_Calls.clear();
        array.Invoke();
        return g_Calls;
    }

    CallbackArray array;
};

using Calls = std::vector<std::string>;

TEST_F(CallbackLists, InvokingAnEmptyListDoesNothing)
{
    EXPECT_EQ(Invoke(), Calls{});
}

TEST_F(CallbackLists, UnregisteringTheMiddleEntryKeepsTheOthersInOrder)
{
    array.Register(First);
    array.Register(Second);
    array.Register(Third);
    EXPECT_EQ(Invoke(), (Calls{"first", "second", "third"}));
    array.Unregister(Second);
    EXPECT_EQ(Invoke(), (Calls{"first", "third"}));
    EXPECT_EQ(array.GetNumRegistered(), 2u);
}

TEST_F(CallbackLists, UserDataMustMatchForUnregistration)
{
    static const char kMine[] = "mine";
    static const char kOther[] = "other";
    array.Register(nullptr, WithUserData, kMine);
    array.Unregister(WithUserData, kOther);
    EXPECT_EQ(Invoke(), Calls{"mine"});
    array.Unregister(WithUserData, kMine);
    EXPECT_EQ(Invoke(), Calls{});
}

TEST_F(CallbackLists, UserDataReachesOnlyTheUserDataFunction)
{
    static const char kData[] = "data";
    array.Register(nullptr, WithUserData, kData);
    array.Register(First, nullptr, kData); // a plain function is called without it
    EXPECT_EQ(Invoke(), (Calls{"data", "first"}));
    EXPECT_TRUE(array.IsRegistered(First, kData));
    EXPECT_FALSE(array.IsRegistered(First));
}

TEST_F(CallbackLists, OnlyTheFirstOfTwoEqualEntriesIsRemoved)
{
    array.Register(First);
    array.Register(Second);
    array.Register(First);
    array.Unregister(First);
    EXPECT_EQ(Invoke(), (Calls{"second", "first"}));
}

std::vector<std::string> g_Logged;
void RecordLog(const core::string& message, const core::string&, LogType type, bool)
{
    g_Logged.push_back(message.c_str());
}
bool SilenceConsole(int, const char*, va_list)
{
    return false;
}

TEST_F(CallbackLists, TheSixtyFifthRegistrationIsRefusedWithAnError)
{
    g_Logged.clear();
    GetGlobalCallbacks().logMessage.Register(RecordLog);
    SetConsoleLogHook(SilenceConsole);
    for (int i = 0; i < CallbackArray::kMaxCallback; ++i)
        array.Register(First);
    EXPECT_TRUE(g_Logged.empty());
    array.Register(Second);
    SetConsoleLogHook(nullptr);
    GetGlobalCallbacks().logMessage.Unregister(RecordLog);

    EXPECT_EQ(g_Logged, Calls{"Callback registration failed. Increase kMaxCallback."});
    EXPECT_EQ(array.GetNumRegistered(), 64u);
    const Calls calls = Invoke();
    EXPECT_EQ(calls.size(), 64u);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "second"), 0);
}

TEST_F(CallbackLists, SelfUnregistrationSkipsTheNextEntryInThatPassOnly)
{
    array.Register(UnregistersItself);
    array.Register(Second);
    array.Register(Third);
    EXPECT_EQ(Invoke(), (Calls{"self", "third"}));
    EXPECT_EQ(Invoke(), (Calls{"second", "third"}));
}

TEST_F(CallbackLists, AnEntryRegisteredDuringThePassIsCalledInIt)
{
    array.Register(First);
    array.Register(RegistersThird);
    EXPECT_EQ(Invoke(), (Calls{"first", "registers", "third"}));
    EXPECT_EQ(Invoke(), (Calls{"first", "registers", "third"}));
}

bool g_Paused = false;
const void* g_PauseUserData = nullptr;
void OnPause(bool paused)
{
    g_Paused = paused;
}
void OnPauseWithData(const void* userData, bool paused)
{
    g_PauseUserData = userData;
}

TEST(CallbackListsWithArgs, ArgumentsFollowTheUserData)
{
    PlayerPauseChangedCallbackArray pause;
    int marker = 0;
    pause.Register(OnPause);
    pause.Register(nullptr, OnPauseWithData, &marker);
    pause.Invoke(true);
    EXPECT_TRUE(g_Paused);
    EXPECT_EQ(g_PauseUserData, &marker);
}

TEST(GlobalCallbackLists, AreOneProcessWideObject)
{
    EXPECT_EQ(&GetGlobalCallbacks(), &GetGlobalCallbacks());
    EXPECT_TRUE(GetGlobalCallbacks().lowMemory.IsEmpty());
}
} // namespace
