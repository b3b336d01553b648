#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/AwakeFromLoadQueue.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadCalls.h"
#include "Runtime/Mono/RuntimeInitializeOnLoadManager.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "TestSupport/ScriptedWorld.h"

namespace InitScripts
{
void Note(const char* call)
{
    ScriptedWorld::ScriptCalls().push_back(call);
}

// An engine class: its methods are listed in the engine's own lists.
class Splash final : public System::Object
{
    MORLAT_CLASS(Splash, System::Object, "VemroEngine.dll", "VemroEngine.Boot", "Splash")
    MORLAT_MEMBERS(Splash);
    Splash() = default;
    static void Show() { Note("Splash.Show"); }
    static void Hide() { Note("Splash.Hide"); }
};

// Two game classes of one name, told apart by their namespaces.
class Boot final : public System::Object
{
    MORLAT_CLASS(Boot, System::Object, "Assembly-CSharp.dll", "Team", "Boot")
    MORLAT_MEMBERS(Boot);
    Boot() = default;
    static void Early() { Note("Team.Boot.Early"); }
    static void Late() { Note("Team.Boot.Late"); }
    static void Fail() { morlat::RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"no umpire")); }
    static void Takes(int32_t) { Note("Team.Boot.Takes"); }
};
class OtherBoot final : public System::Object
{
    MORLAT_CLASS(OtherBoot, System::Object, "Assembly-CSharp.dll", "Other", "Boot")
    MORLAT_MEMBERS(OtherBoot);
    OtherBoot() = default;
    static void Early() { Note("Other.Boot.Early"); }
};
} // namespace InitScripts

using namespace InitScripts;
MORLAT_DESCRIBE(Splash, r)
{
    r.method("Show", &Splash::Show);
    r.method("Hide", &Splash::Hide);
}
MORLAT_DESCRIBE(Boot, r)
{
    r.method("Early", &Boot::Early);
    r.method("Late", &Boot::Late);
    r.method("Fail", &Boot::Fail);
    r.method("Takes", &Boot::Takes);
}
MORLAT_DESCRIBE(OtherBoot, r)
{
    r.method("Early", &OtherBoot::Early);
}

void ScriptedWorld::TouchScriptClasses()
{
    Splash::StaticClass();
    Boot::StaticClass();
    OtherBoot::StaticClass();
}

namespace
{
using Manager = RuntimeInitializeOnLoadManager;

// The manager's tables as the build writes them, filled through the reader's view.
class InitTables
{
public:
    explicit InitTables(Manager& manager) : m(manager)
    {
        Names(m.GetAssemblyNames()).push_back(core::string("Assembly-CSharp"));
        Names(m.GetAssemblyNames()).push_back(core::string("VemroEngine.dll"));
        Names(m.GetAssemblyNames()).push_back(core::string("Missing.dll"));
        for (const char* name : {"Team", "Other", "VemroEngine.Boot"})
            Names(m.GetNamespaceNames()).push_back(core::string(name));
    }

    // Index of a new method entry of (assembly, namespace, class).
    int32_t Method(int32_t assembly, int32_t namespaze, const char* className, const char* methodName)
    {
        auto& classes = const_cast<dynamic_array<Manager::ClassInfo>&>(m.GetClassInfos());
        Manager::ClassInfo info;
        info.assemblyNameIndex = assembly;
        info.namespaceIndex = namespaze;
        info.className = className;
        classes.push_back(info);
        auto& methods = const_cast<dynamic_array<Manager::ClassMethodInfo>&>(m.GetClassMethodInfos());
        Manager::ClassMethodInfo method;
        method.classIndex = int32_t(classes.size()) - 1;
        method.methodName = methodName;
        methods.push_back(method);
        return int32_t(methods.size()) - 1;
    }

    static dynamic_array<core::string>& Names(const dynamic_array<core::string>& names)
    {
        return const_cast<dynamic_array<core::string>&>(names);
    }
    static dynamic_array<int32_t>& Order(const dynamic_array<int32_t>& order)
    {
        return const_cast<dynamic_array<int32_t>&>(order);
    }

    Manager& m;
};

class RuntimeInitializeScripts : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        m_Manager = static_cast<Manager*>(
            Object::Produce(Manager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Manager);
        ScriptedWorldTest::TearDown();
    }
    Manager* m_Manager = nullptr;
};

TEST_F(RuntimeInitializeScripts, EngineMethodsRunBeforeTheGamesAtEachPointThroughTheScriptManager)
{
    InitTables tables(*m_Manager);
    const int32_t early = tables.Method(0, 0, "Boot", "Early");
    const int32_t otherEarly = tables.Method(0, 1, "Boot", "Early");
    const int32_t show = tables.Method(1, 2, "Splash", "Show");
    const int32_t late = tables.Method(0, 0, "Boot", "Late");
    const int32_t hide = tables.Method(1, 2, "Splash", "Hide");
    // The game's lists come first in storage; the engine's still run first.
    InitTables::Order(m_Manager->GetBeforeMethodExecutionOrders()).push_back(early);
    InitTables::Order(m_Manager->GetBeforeMethodExecutionOrders()).push_back(otherEarly);
    InitTables::Order(m_Manager->GetBeforeVemroMethodExecutionOrders()).push_back(show);
    InitTables::Order(m_Manager->GetAfterMethodExecutionOrders()).push_back(late);
    InitTables::Order(m_Manager->GetAfterMethodExecutionOrders()).push_back(show);
    InitTables::Order(m_Manager->GetAfterVemroMethodExecutionOrders()).push_back(hide);

    ExecuteInitializeOnLoad(*m_Manager, true);
    EXPECT_EQ(Calls(), "Splash.Show Team.Boot.Early Other.Boot.Early ");
    ExecuteInitializeOnLoad(*m_Manager, false);
    EXPECT_EQ(Calls(), "Splash.Hide Team.Boot.Late Splash.Show ") << "listed twice, run at both places";
    EXPECT_EQ(m_Log.Take(), "");
}

TEST_F(RuntimeInitializeScripts, TheFirstSceneRunsTheBeforeListsBeforeItWakesAndLaterScenesNone)
{
    InitTables tables(*m_Manager);
    InitTables::Order(m_Manager->GetBeforeVemroMethodExecutionOrders())
        .push_back(tables.Method(1, 2, "Splash", "Show"));
    InitTables::Order(m_Manager->GetBeforeMethodExecutionOrders())
        .push_back(tables.Method(0, 0, "Boot", "Early"));
    SetManagerInTable(ManagerContext::kRuntimeInitializeOnLoadManager, m_Manager);
    RegisterRuntimeInitializeOnLoadCallbacks();
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (int mode : {0, 1, 2})
    {
        ScriptedWorld::ScriptCalls().push_back("load mode " + std::to_string(mode));
        GetGlobalCallbacks().beforeSceneAwake.Invoke(1, queue, mode);
    }
    UnregisterRuntimeInitializeOnLoadCallbacks();
    SetManagerInTable(ManagerContext::kRuntimeInitializeOnLoadManager, nullptr);
    EXPECT_EQ(Calls(), "load mode 0 load mode 1 load mode 2 Splash.Show Team.Boot.Early ");
}

TEST_F(RuntimeInitializeScripts, WhatCannotRunIsPassedOverAndTheListGoesOn)
{
    InitTables tables(*m_Manager);
    dynamic_array<int32_t>& order = InitTables::Order(m_Manager->GetBeforeMethodExecutionOrders());
    order.push_back(tables.Method(2, 0, "Boot", "Early"));  // assembly not loaded
    order.push_back(tables.Method(0, 0, "Bench", "Early")); // class not there
    order.push_back(tables.Method(0, 0, "Boot", "Gone"));   // method no longer there
    order.push_back(tables.Method(0, 0, "Boot", "Takes"));  // wants an argument it cannot get
    order.push_back(tables.Method(0, 0, "Boot", "Fail"));   // throws: logged
    order.push_back(tables.Method(0, 1, "Boot", "Early"));

    ExecuteInitializeOnLoad(*m_Manager, true);
    EXPECT_EQ(Calls(), "Other.Boot.Early ");
    const std::string log = m_Log.Take();
    EXPECT_NE(log.find("no umpire"), std::string::npos) << log;
    EXPECT_EQ(log.find("Unable to find"), std::string::npos) << "misses are silent: " << log;
}
} // namespace
