#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/tests/standins/StandIns.h"

namespace
{
using morlat::Ref;
using StandIns::Raised;
using StandIns::Text;
using VemroEngine::SendMessageOptions;

TEST(MessageDefaults, ShortFormsPassNullAndOptionZero)
{
    auto holder = morlat::New<VemroEngine::GameObject>();
    auto component = morlat::New<VemroEngine::Component>();
    Ref<System::Object> value = Text("v");
    const auto dont = SendMessageOptions::DontRequireReceiver;
    struct Case
    {
        std::function<void()> send;
        const char* reached;
    };
    const Case cases[] = {
        {[&] { component->SendMessage(Text("Go")); }, "SendMessage(Go,null,0) "},
        {[&] { component->SendMessage(Text("Go"), value); }, "SendMessage(Go,obj,0) "},
        {[&] { component->SendMessage(Text("Go"), dont); }, "SendMessage(Go,null,1) "},
        {[&] { component->SendMessageUpwards(Text("Go")); }, "SendMessageUpwards(Go,null,0) "},
        {[&] { component->SendMessageUpwards(Text("Go"), value); }, "SendMessageUpwards(Go,obj,0) "},
        {[&] { component->SendMessageUpwards(Text("Go"), dont); }, "SendMessageUpwards(Go,null,1) "},
        {[&] { component->BroadcastMessage(Text("Go")); }, "BroadcastMessage(Go,null,0) "},
        {[&] { component->BroadcastMessage(Text("Go"), value); }, "BroadcastMessage(Go,obj,0) "},
        {[&] { component->BroadcastMessage(Text("Go"), dont); }, "BroadcastMessage(Go,null,1) "},
        {[&] { holder->SendMessage(Text("Go")); }, "GameObject.SendMessage(Go,null,0) "},
        {[&] { holder->SendMessage(Text("Go"), dont); }, "GameObject.SendMessage(Go,null,1) "},
        {[&] { holder->BroadcastMessage(Text("Go")); }, "GameObject.BroadcastMessage(Go,null,0) "},
    };
    StandIns::Take();
    for (const Case& c : cases)
    {
        c.send();
        EXPECT_EQ(StandIns::Take(), c.reached);
    }
}

TEST(ComponentQueries, GoThroughTheGameObjectWithTheirFlagsAndCastTheirArrays)
{
    auto holder = morlat::New<VemroEngine::GameObject>();
    auto component = morlat::New<VemroEngine::Component>();
    StandIns::gOwner = holder.Get();
    auto components = morlat::Array<Ref<VemroEngine::Component>>::New(1);
    StandIns::gQueryResult = components.Get();
    struct Case
    {
        std::function<Ref<System::Array>()> query;
        const char* reached;
    };
    const Case cases[] = {
        {[&] { return component->GetComponents(nullptr); }, "GetComponentsInternal(0010,null) "},
        {[&] { return component->GetComponentsInChildren(nullptr); }, "GetComponentsInternal(0100,null) "},
        {[&] { return component->GetComponentsInChildren(nullptr, true); },
         "GetComponentsInternal(0110,null) "},
        {[&] { return component->GetComponentsInParent(nullptr); }, "GetComponentsInternal(0101,null) "},
        {[&] { return holder->GetComponentsInParent(nullptr, true); }, "GetComponentsInternal(0111,null) "},
    };
    StandIns::Take();
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.query().Get(), components.Get());
        EXPECT_EQ(StandIns::Take(), c.reached);
    }
    // Children that are inactive stay out unless asked for.
    component->GetComponentInChildren(nullptr);
    EXPECT_EQ(StandIns::Take(), "GetComponentInChildren(false) ");

    // Null stays null; an array of anything but components cannot be one of components.
    StandIns::gQueryResult = nullptr;
    EXPECT_TRUE(holder->GetComponents(nullptr).IsNull());
    StandIns::gQueryResult = morlat::Array<Ref<System::String>>::New(1).Get();
    EXPECT_EQ(Raised([&] { holder->GetComponents(nullptr); }), "InvalidCastException");
    StandIns::gQueryResult = Text("not an array").Get();
    EXPECT_EQ(Raised([&] { holder->GetComponents(nullptr); }), "InvalidCastException");

    // A component of no game object fails before anything is forwarded.
    StandIns::gOwner = nullptr;
    StandIns::Take();
    EXPECT_EQ(Raised([&] { component->GetComponents(nullptr); }), "NullReferenceException");
    EXPECT_EQ(Raised([&] { component->get_tag(); }), "NullReferenceException");
    EXPECT_EQ(StandIns::Take(), "");
    StandIns::gQueryResult = nullptr;
}

TEST(MonoBehaviourForms, NameStartsShareOneCallAndCancellingAllIsACallOfItsOwn)
{
    auto behaviour = morlat::New<VemroEngine::MonoBehaviour>();
    StandIns::Take();
    behaviour->StartCoroutine(Text("Run"));
    behaviour->StartCoroutine(Text("Run"), nullptr);
    EXPECT_EQ(StandIns::Take(), "StartCoroutine(Run,null) StartCoroutine(Run,null) ");
    behaviour->CancelInvoke();
    behaviour->CancelInvoke(Text("Run"));
    EXPECT_EQ(StandIns::Take(), "CancelInvokeAll() CancelInvoke(Run) ");
    // print is the plain log, type 3, without a context.
    VemroEngine::MonoBehaviour::print(Text("hello"));
    EXPECT_EQ(StandIns::Take(), "Log(3,hello,null) ");
}

TEST(TransformParent, OnlyARectTransformWarnsAndBothAreReparented)
{
    auto plain = morlat::New<VemroEngine::Transform>();
    auto rect = morlat::New<VemroEngine::RectTransform>();
    StandIns::Take();
    plain->set_parent(nullptr);
    EXPECT_EQ(StandIns::Take(), "set_parentInternal(null) ");
    rect->set_parent(plain);
    EXPECT_EQ(StandIns::Take(), "Log(2,A rect t,obj) set_parentInternal(obj) ");
}

} // namespace
