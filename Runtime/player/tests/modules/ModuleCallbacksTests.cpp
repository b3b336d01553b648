#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/player/ModuleCallbacks.h"
#include "Runtime/player/RuntimeStatic.h"
#include "TestSupport/LogCapture.h"

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

struct Counted
{
    Counted() { Calls().push_back("construct " + std::to_string(++Made())); }
    ~Counted() { Calls().push_back("destroy"); }
    static int& Made()
    {
        static int made = 0;
        return made;
    }
    alignas(64) char payload[100] = {};
};

// Set up during static initialisation, as every engine holder is.
RuntimeStatic<Counted> gWithStatics(kMemManager, 16, "Area", "MadeWithStatics",
                                    kRuntimeStaticCreateWithStatics);

void Initialize()
{
    Calls().push_back("initialize");
}
void Cleanup()
{
    Calls().push_back("cleanup");
}
void NeverFired()
{
    Calls().push_back("second list");
}
void Registration(ModuleCallbacks& callbacks)
{
    Calls().push_back(std::string("registration, statics made: ") +
                      (gWithStatics.IsCreated() ? "yes" : "no"));
    EXPECT_EQ(&callbacks, &GetModuleLifecycleCallbacks());
}
void RegistrationWithData(const void* userData, ModuleCallbacks&)
{
    Calls().push_back(static_cast<const char*>(userData));
}
void RegisterModules(ModuleCallbacks& callbacks)
{
    Calls().push_back("modules register");
    callbacks.initialize.Register(&Initialize);
    callbacks.cleanup.Register(&Cleanup);
    callbacks.unusedList.Register(&NeverFired);
    callbacks.registration.Register(&Registration);
    callbacks.registration.Register(nullptr, &RegistrationWithData, "registration with data");
}

// The module callbacks are one process-wide object: start-up and shut-down run in one test.
TEST(ModuleCallbacks, StartUpRegistersOnceAndFiresTheListsAtTheirPoints)
{
    ModuleCallbacks& callbacks = GetModuleLifecycleCallbacks();
    EXPECT_TRUE(callbacks.initialize.IsEmpty());
    EXPECT_TRUE(callbacks.unusedList.IsEmpty());
    EXPECT_TRUE(callbacks.cleanup.IsEmpty());
    EXPECT_TRUE(callbacks.registration.IsEmpty());
    EXPECT_FALSE(callbacks.modulesInitialized);
    EXPECT_FALSE(gWithStatics.IsCreated());

    SetModuleRegistrationList(&RegisterModules);
    FireModuleInitializeCallbacks();
    EXPECT_TRUE(callbacks.modulesInitialized);
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"modules register", "construct 1", "registration, statics made: yes",
                                        "registration with data", "initialize"}));

    // A second registration runs nothing; clean-up fires only its own list.
    Calls().clear();
    RegisterModulesOnce(callbacks);
    EXPECT_TRUE(Calls().empty());
    FireModuleCleanupCallbacks();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"cleanup"}));
    SetModuleRegistrationList(nullptr);

    // Shut-down: the static registry destroys the objects and clears the holders.
    Calls().clear();
    ExecuteRuntimeCleanups();
    EXPECT_FALSE(gWithStatics.IsCreated());
    EXPECT_EQ(Calls(), (std::vector<std::string>{"destroy"}));
}

TEST(ModuleCallbacks, AFullListRefusesWithTheSharedMessage)
{
    CallbackArray list;
    for (int i = 0; i < CallbackArray::kMaxCallback; ++i)
        list.Register(&NeverFired);
    LogCapture log;
    list.Register(&Initialize);
    EXPECT_NE(log.Take().find("Callback registration failed. Increase kMaxCallback."), std::string::npos);
    EXPECT_EQ(list.GetNumRegistered(), uint32_t(CallbackArray::kMaxCallback));
}

TEST(RuntimeStatic, NamesAreCutAndObjectsAreMadeByMode)
{
    Calls().clear();
    static RuntimeStatic<Counted> onFirstUse(kMemManager, 16,
                                             "An area name that is much longer than the limit", "Short",
                                             kRuntimeStaticCreateOnFirstUse);
    EXPECT_EQ(std::strlen(onFirstUse.GetAreaName()), size_t(RuntimeStaticBase::kMaxNameLength));
    EXPECT_EQ(std::string(onFirstUse.GetAreaName()),
              std::string("An area name that is much longer").substr(0, 31));
    EXPECT_STREQ(onFirstUse.GetObjectName(), "Short");
    EXPECT_EQ(onFirstUse.GetAlignment(), alignof(Counted)); // raised to what the object needs
    EXPECT_FALSE(onFirstUse.IsCreated());
    Counted* first = onFirstUse.Get();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(Counted), 0u);
    EXPECT_EQ(onFirstUse.Get(), first);

    static RuntimeStatic<Counted> now(kMemManager, 16, nullptr, nullptr, kRuntimeStaticCreateNow);
    EXPECT_TRUE(now.IsCreated());
    EXPECT_STREQ(now.GetAreaName(), "");
    EXPECT_EQ(Calls().size(), 2u);
}

} // namespace
