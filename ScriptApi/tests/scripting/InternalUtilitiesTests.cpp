#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/InternalUtilities.h"

namespace UtilityScripts
{
int gPitches = 0;
int gResets = 0;

class Pitcher final : public System::Object
{
    MORLAT_CLASS(Pitcher, System::Object, "Assembly-CSharp.dll", "UtilityScripts", "Pitcher")
    MORLAT_MEMBERS(Pitcher);
    Pitcher() = default;
    void Pitch() { pitches += 1; }
    static void Reset() { ++gResets; }
    int32_t pitches = 0;
};

// A class without Pitch, to stand where a Pitcher is expected.
class Batter final : public System::Object
{
    MORLAT_CLASS(Batter, System::Object, "Assembly-CSharp.dll", "UtilityScripts", "Batter")
    Batter() = default;
};
} // namespace UtilityScripts

MORLAT_DESCRIBE(UtilityScripts::Pitcher, r)
{
    r.method("Pitch", &Pitcher::Pitch);
    r.method("Reset", &Pitcher::Reset);
}

namespace
{
using System::Reflection::MethodInfo;
using UtilityScripts::Batter;
using UtilityScripts::Pitcher;
using VemroEngineInternal::DelegateUtility;

morlat::Ref<System::Type> TypeOf(morlat::Class* klass)
{
    return morlat::Ref<System::Type>(static_cast<System::Type*>(morlat::GetTypeObject(klass)));
}

morlat::Ref<MethodInfo> InfoOf(const char* name)
{
    return morlat::GetMethodInfo(morlat::FindMethod(Pitcher::StaticClass(), name, 0));
}

std::string Raised(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get()));
    }
    return "";
}

TEST(GenericStack, IsTheLibrarysEmptyStackUnderTheEngineName)
{
    VemroEngine::RegisterScriptApiClasses();
    auto stack = morlat::New<VemroEngineInternal::GenericStack>();
    EXPECT_EQ(stack->get_Count(), 0);
    stack->Push(morlat::New<Pitcher>());
    auto top = morlat::New<Batter>();
    stack->Push(top);
    EXPECT_EQ(stack->Pop().Get(), top.Get());
    EXPECT_EQ(stack->get_Count(), 1);
    EXPECT_TRUE(morlat::ClassIsSubclassOf(VemroEngineInternal::GenericStack::StaticClass(),
                                          System::Collections::Stack::StaticClass()));
}

TEST(DelegateUtility, MakesDelegatesFromMethodObjectsAndGivesThemBack)
{
    VemroEngine::RegisterScriptApiClasses();
    auto pitcher = morlat::New<Pitcher>();
    morlat::Ref<System::Delegate> pitch =
        DelegateUtility::CreateDelegate(InfoOf("Pitch"), TypeOf(System::Action::StaticClass()), pitcher);
    morlat::Invoke(pitch);
    morlat::Invoke(pitch);
    EXPECT_EQ(pitcher->pitches, 2);
    EXPECT_EQ(pitch->GetClass(), System::Action::StaticClass());

    UtilityScripts::gResets = 0;
    morlat::Ref<System::Delegate> reset =
        DelegateUtility::CreateDelegate(TypeOf(System::Action::StaticClass()), InfoOf("Reset"));
    morlat::Invoke(reset);
    EXPECT_EQ(UtilityScripts::gResets, 1);

    // One method object per method, so the one given back is the one the delegate was made from.
    EXPECT_EQ(DelegateUtility::GetMethodInfo(pitch).Get(), InfoOf("Pitch").Get());
    EXPECT_EQ(DelegateUtility::GetMethodInfo(reset)->get_Name()->ToUtf8(), "Reset");
    EXPECT_TRUE(DelegateUtility::GetMethodInfo(reset)->get_IsStatic());
}

TEST(DelegateUtility, RefusesWhatWouldCallAMethodOnTheWrongObject)
{
    VemroEngine::RegisterScriptApiClasses();
    auto action = [] { return TypeOf(System::Action::StaticClass()); };
    struct Case
    {
        const char* what;
        std::function<void()> call;
        const char* raised;
    };
    const Case cases[] = {
        {"a target of another class",
         [&] { DelegateUtility::CreateDelegate(InfoOf("Pitch"), action(), morlat::New<Batter>()); },
         "ArgumentException"},
        {"a static method given a first argument",
         [&] { DelegateUtility::CreateDelegate(InfoOf("Reset"), action(), morlat::New<Pitcher>()); },
         "ArgumentException"},
        {"a type that is no delegate",
         [&] { DelegateUtility::CreateDelegate(TypeOf(Pitcher::StaticClass()), InfoOf("Reset")); },
         "ArgumentException"},
        {"an instance method without a target",
         [&] { DelegateUtility::CreateDelegate(action(), InfoOf("Pitch")); }, "NullReferenceException"},
        {"a null method", [&] { DelegateUtility::CreateDelegate(action(), nullptr); },
         "ArgumentNullException"},
        {"a null type", [&] { DelegateUtility::CreateDelegate(nullptr, InfoOf("Reset")); },
         "ArgumentNullException"},
        {"the method of a null delegate", [] { DelegateUtility::GetMethodInfo(nullptr); },
         "NullReferenceException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Raised(c.call), c.raised) << c.what;
}

} // namespace
