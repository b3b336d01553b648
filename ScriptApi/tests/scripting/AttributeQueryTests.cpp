// What native code learns of a script class from its attributes when it prepares the class.
#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/RequireComponent.h"
#include "ScriptApi/Transform.h"

namespace QueryScripts
{
using VemroEngine::MonoBehaviour;

morlat::Ref<System::Type> TypeOf(morlat::Class* klass)
{
    return morlat::Ref<System::Type>(static_cast<System::Type*>(morlat::GetTypeObject(klass)));
}

#define QUERY_SCRIPT(Name, Base)                                                                             \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        MORLAT_CLASS(Name, Base, "Assembly-CSharp.dll", "QueryTests", #Name)                                 \
        MORLAT_MEMBERS(Name);                                                                                \
        Name() = default;                                                                                    \
    }
QUERY_SCRIPT(Pitcher, MonoBehaviour);    // requires a Transform
QUERY_SCRIPT(Fielder, MonoBehaviour);    // no attributes
QUERY_SCRIPT(Catcher, Fielder);          // requires a Transform, two levels down
QUERY_SCRIPT(Umpire, Fielder);           // a require attribute naming nothing
QUERY_SCRIPT(Coach, MonoBehaviour);      // two require attributes
QUERY_SCRIPT(Manager, Coach);            // one more below them
QUERY_SCRIPT(Scoreboard, MonoBehaviour); // disallows doubles, edits, runs early
QUERY_SCRIPT(VideoBoard, Scoreboard);    // disallows doubles itself too
#undef QUERY_SCRIPT
} // namespace QueryScripts

namespace
{
morlat::Ref<System::Type> TransformType()
{
    return QueryScripts::TypeOf(VemroEngine::Transform::StaticClass());
}
morlat::Ref<System::Type> BehaviourType()
{
    return QueryScripts::TypeOf(VemroEngine::Behaviour::StaticClass());
}
} // namespace

MORLAT_DESCRIBE(QueryScripts::Pitcher, r)
{
    r.attribute<VemroEngine::RequireComponent>(TransformType());
}
MORLAT_DESCRIBE(QueryScripts::Fielder, r)
{
    (void)r;
}
MORLAT_DESCRIBE(QueryScripts::Catcher, r)
{
    r.attribute<VemroEngine::RequireComponent>(TransformType());
}
MORLAT_DESCRIBE(QueryScripts::Umpire, r)
{
    r.attribute<VemroEngine::RequireComponent>(morlat::Ref<System::Type>());
}
MORLAT_DESCRIBE(QueryScripts::Coach, r)
{
    r.attribute<VemroEngine::RequireComponent>(TransformType());
    r.attribute<VemroEngine::RequireComponent>(BehaviourType());
}
MORLAT_DESCRIBE(QueryScripts::Manager, r)
{
    r.attribute<VemroEngine::RequireComponent>(TransformType());
}
MORLAT_DESCRIBE(QueryScripts::Scoreboard, r)
{
    r.attribute<VemroEngine::DisallowMultipleComponent>();
    r.attribute<VemroEngine::ExecuteInEditMode>();
    r.attribute<VemroEngine::DefaultExecutionOrder>(-50);
}
MORLAT_DESCRIBE(QueryScripts::VideoBoard, r)
{
    r.attribute<VemroEngine::DisallowMultipleComponent>();
}

namespace
{
using VemroEngine::AttributeHelperEngine;
using namespace QueryScripts;

// The class names of the array's entries, "null" for a null one; "none" for no array.
std::string Names(const morlat::Ref<System::Array>& array)
{
    if (array.IsNull())
        return "none";
    auto* types = static_cast<morlat::Array<morlat::Ref<System::Type>>*>(array.Get());
    std::string names;
    for (int64_t i = 0; i < types->get_Length(); ++i)
    {
        morlat::Class* klass =
            (*types)[i].IsNull() ? nullptr : morlat::ClassFromTypeObject((*types)[i].Get());
        names += std::string(i > 0 ? "," : "") + (klass ? klass->name : "null");
    }
    return "[" + names + "]";
}

TEST(ScriptClassQueries, RequiredComponentsKeepEverySlotOnlyForOneAttributeRightBelowTheBehaviourBase)
{
    struct Case
    {
        const char* rule;
        morlat::Class* klass;
        const char* required;
    };
    const Case cases[] = {
        {"one attribute right below the base: three slots", Pitcher::StaticClass(), "[Transform,null,null]"},
        {"the same two levels down: the named type only", Catcher::StaticClass(), "[Transform]"},
        {"an attribute naming nothing: an empty list, not none", Umpire::StaticClass(), "[]"},
        {"two attributes right below the base: both types", Coach::StaticClass(), "[Transform,Behaviour]"},
        {"the class's own before its base's", Manager::StaticClass(), "[Transform,Transform,Behaviour]"},
        {"no attribute anywhere", Fielder::StaticClass(), "none"},
        {"the behaviour base itself", MonoBehaviour::StaticClass(), "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Names(AttributeHelperEngine::GetRequiredComponents(TypeOf(c.klass))), c.required) << c.rule;
    EXPECT_EQ(Names(AttributeHelperEngine::GetRequiredComponents(nullptr)), "none");
}

TEST(ScriptClassQueries, MarkersAreReadUpToTheBehaviourBase)
{
    auto disallowing = [](morlat::Class* klass)
    {
        morlat::Ref<System::Type> type =
            AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(TypeOf(klass));
        return type.IsNull() ? std::string("none")
                             : std::string(morlat::ClassFromTypeObject(type.Get())->name);
    };
    EXPECT_EQ(disallowing(VideoBoard::StaticClass()), "Scoreboard") << "the one nearest the base wins";
    EXPECT_EQ(disallowing(Scoreboard::StaticClass()), "Scoreboard");
    EXPECT_EQ(disallowing(Catcher::StaticClass()), "none");

    EXPECT_TRUE(AttributeHelperEngine::CheckIsEditorScript(TypeOf(VideoBoard::StaticClass())));
    EXPECT_FALSE(AttributeHelperEngine::CheckIsEditorScript(TypeOf(Catcher::StaticClass())));

    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf(VideoBoard::StaticClass())), -50)
        << "inherited from the base";
    EXPECT_EQ(AttributeHelperEngine::GetDefaultExecutionOrderFor(TypeOf(Catcher::StaticClass())), 0);
}

TEST(ScriptClassQueries, MarkerAttributesKeepWhatTheirConstructorsGive)
{
    auto item = System::String::FromUtf8("Reset Score");
    struct Case
    {
        morlat::Ref<VemroEngine::ContextMenu> menu;
        bool validate;
        int32_t priority;
    };
    const Case cases[] = {
        {morlat::New<VemroEngine::ContextMenu>(item), false, 1000000},
        {morlat::New<VemroEngine::ContextMenu>(item, true), true, 1000000},
        {morlat::New<VemroEngine::ContextMenu>(item, true, 7), true, 7},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.menu->menuItem->ToUtf8(), "Reset Score");
        EXPECT_EQ(c.menu->validate, c.validate);
        EXPECT_EQ(c.menu->priority, c.priority);
    }
    auto rule = morlat::New<VemroEngineInternal::TypeInferenceRuleAttribute>(
        System::String::FromUtf8("TypeOfFirstArgument"));
    EXPECT_EQ(rule->ToString()->ToUtf8(), "TypeOfFirstArgument");
}

} // namespace
