#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/tests/standins/StandIns.h"

namespace
{
using morlat::Ref;
using StandIns::Raised;
using StandIns::Text;
using VemroEngine::Object;

// A native engine object as managed code sees it: the instance identifier right after the
// virtual-table pointer.
struct NativeObject
{
    void* vtable;
    int32_t instanceID;
};

template <class T>
Ref<T> Twin(NativeObject* native)
{
    Ref<T> twin = morlat::New<T>();
    twin->m_CachedPtr = native;
    return twin;
}

TEST(EngineObjectIdentity, OneRuleServesEqualityInequalityTruthAndEquals)
{
    NativeObject live{nullptr, 7};
    Ref<Object> alive = Twin<Object>(&live);
    Ref<Object> aliveToo = Twin<Object>(&live);
    Ref<Object> dead = Twin<Object>(nullptr);
    Ref<Object> deadToo = Twin<Object>(nullptr);
    struct Case
    {
        const char* what;
        Ref<Object> lhs;
        Ref<Object> rhs;
        bool equal;
    };
    const Case cases[] = {
        {"null and null", nullptr, nullptr, true},
        {"destroyed and null", dead, nullptr, true},
        {"null and destroyed", nullptr, dead, true},
        {"live and null", alive, nullptr, false},
        {"null and live", nullptr, alive, false},
        {"two destroyed twins", dead, deadToo, false},
        {"a destroyed twin and itself", dead, dead, true},
        {"two twins of one native object", alive, aliveToo, false},
        {"a live twin and itself", alive, alive, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Object::op_Equality(c.lhs, c.rhs), c.equal);
        EXPECT_EQ(Object::op_Inequality(c.lhs, c.rhs), !c.equal);
        // The references' own == of twins keeps the same rule.
        EXPECT_EQ(c.lhs == c.rhs, c.equal);
        if (!c.lhs.IsNull())
        {
            EXPECT_EQ(c.lhs->Equals(c.rhs), c.equal);
        }
    }
    EXPECT_TRUE(Object::op_Implicit(alive));
    EXPECT_FALSE(Object::op_Implicit(dead));
    EXPECT_FALSE(Object::op_Implicit(nullptr));
    // Anything that is no engine object is unequal, even to a destroyed one.
    EXPECT_FALSE(alive->Equals(Text("x")));
    EXPECT_FALSE(dead->Equals(Text("x")));
    EXPECT_TRUE(Object::HasNativeObject(alive));
    EXPECT_FALSE(Object::HasNativeObject(dead));
    EXPECT_EQ(Raised([] { Object::HasNativeObject(nullptr); }), "NullReferenceException");
    // The hash is the twin's, not the native object's.
    EXPECT_NE(alive->GetHashCode(), aliveToo->GetHashCode());
}

TEST(EngineObjectIdentity, TheInstanceIdentifierIsReadAtTheOffsetAskedForOnce)
{
    NativeObject first{nullptr, 41};
    NativeObject second{nullptr, -3};
    Ref<VemroEngine::GameObject> a = Twin<VemroEngine::GameObject>(&first);
    Ref<Object> b = Twin<Object>(&second);
    const int askedBefore = StandIns::gOffsetAsked;
    EXPECT_EQ(a->GetInstanceID(), 41);
    EXPECT_EQ(b->GetInstanceID(), -3);
    EXPECT_EQ(a->GetInstanceID(), 41);
    EXPECT_LE(StandIns::gOffsetAsked - askedBefore, 1);
    EXPECT_EQ(Object::OffsetOfInstanceIDInCPlusPlusObject.load(), 8);
    // Destroyed: no native memory to read.
    a->m_CachedPtr = nullptr;
    EXPECT_EQ(a->GetInstanceID(), 0);
}

TEST(EngineObjectIdentity, ThreadsThatAskForTheOffsetTogetherAllReadTheRightIdentifier)
{
    NativeObject native{nullptr, 1234};
    Ref<Object> twin = Twin<Object>(&native);
    Object* shared = twin.Get();
    Object::OffsetOfInstanceIDInCPlusPlusObject.store(-1);
    const int askedBefore = StandIns::gOffsetAsked;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [shared, &wrong]
            {
                for (int i = 0; i < 200; ++i)
                    if (shared->GetInstanceID() != 1234)
                        ++wrong;
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_GE(StandIns::gOffsetAsked - askedBefore, 1);
    EXPECT_LE(StandIns::gOffsetAsked - askedBefore, 4);
}

TEST(EngineObjectInstantiate, SourceChecksHappenBeforeTheCloneExceptWhereTheParentIsNull)
{
    NativeObject native{nullptr, 1};
    Ref<Object> source = Twin<Object>(&native);
    Ref<Object> asset = Twin<VemroEngine::ScriptableObject>(&native);
    Ref<VemroEngine::Transform> parent = Twin<VemroEngine::Transform>(&native);
    Ref<VemroEngine::Transform> deadParent = Twin<VemroEngine::Transform>(nullptr);
    const VemroEngine::Vector3 at{2.0f, 0.0f, 0.0f};
    const VemroEngine::Quaternion turn{0.0f, 0.0f, 0.0f, 1.0f};
    struct Case
    {
        const char* what;
        void (*instantiate)(Ref<Object> source, Ref<Object> asset, Ref<VemroEngine::Transform> parent,
                            Ref<VemroEngine::Transform> deadParent, VemroEngine::Vector3,
                            VemroEngine::Quaternion);
        const char* raised;
        const char* reached;
    };
    const Case cases[] = {
        {"null source", [](auto, auto, auto, auto, auto, auto) { Object::Instantiate(nullptr); },
         "ArgumentException", ""},
        {"source", [](auto s, auto, auto, auto, auto, auto) { Object::Instantiate(s); }, "",
         "CloneSingle(obj) "},
        {"null source at a place",
         [](auto, auto, auto, auto, auto p, auto r) { Object::Instantiate(nullptr, p, r); },
         "ArgumentException", ""},
        {"scriptable object at a place",
         [](auto, auto a, auto, auto, auto p, auto r) { Object::Instantiate(a, p, r); }, "ArgumentException",
         ""},
        {"source at a place", [](auto s, auto, auto, auto, auto p, auto r) { Object::Instantiate(s, p, r); },
         "", "InstantiateSingle(obj,2,1) "},
        {"scriptable object at a place without parent",
         [](auto, auto a, auto, auto, auto p, auto r) { Object::Instantiate(a, p, r, nullptr); }, "",
         "InstantiateSingle(obj,2,1) "},
        {"null source at a place under a destroyed parent",
         [](auto, auto, auto, auto d, auto p, auto r) { Object::Instantiate(nullptr, p, r, d); }, "",
         "InstantiateSingle(null,2,1) "},
        {"null source at a place under a parent",
         [](auto, auto, auto t, auto, auto p, auto r) { Object::Instantiate(nullptr, p, r, t); },
         "ArgumentException", ""},
        {"source at a place under a parent",
         [](auto s, auto, auto t, auto, auto p, auto r) { Object::Instantiate(s, p, r, t); }, "",
         "InstantiateSingleWithParent(obj,obj,2) "},
        {"null source without parent",
         [](auto, auto, auto, auto, auto, auto) { Object::Instantiate(nullptr, nullptr, false); }, "",
         "CloneSingle(null) "},
        {"null source under a parent",
         [](auto, auto, auto t, auto, auto, auto) { Object::Instantiate(nullptr, t, true); },
         "ArgumentException", ""},
        {"source under a parent, local space",
         [](auto s, auto, auto t, auto, auto, auto) { Object::Instantiate(s, t); }, "",
         "CloneSingleWithParent(obj,obj,false) "},
    };
    StandIns::Take();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Raised([&] { c.instantiate(source, asset, parent, deadParent, at, turn); }), c.raised);
        EXPECT_EQ(StandIns::Take(), c.reached);
    }
    // The plain reference test lets a destroyed source through to the native side.
    Object::Instantiate(Twin<Object>(nullptr));
    EXPECT_EQ(StandIns::Take(), "CloneSingle(obj) ");
}

TEST(EngineObjectFind, TheFirstFoundObjectOrNullAndARefusedTypeRaises)
{
    NativeObject native{nullptr, 5};
    auto none = morlat::Array<Ref<Object>>::New(0);
    auto two = morlat::Array<Ref<Object>>::New(2);
    two[0] = Twin<Object>(&native);
    two[1] = Twin<Object>(&native);
    StandIns::gQueryResult = none.Get();
    EXPECT_TRUE(Object::FindObjectOfType(nullptr).IsNull());
    StandIns::gQueryResult = two.Get();
    EXPECT_EQ(Object::FindObjectOfType(nullptr).Get(), two[0].Get());
    StandIns::gQueryResult = nullptr;
    EXPECT_EQ(Raised([] { Object::FindObjectOfType(nullptr); }), "NullReferenceException");
}

} // namespace
