// The unused-asset collection in managed mode: what only scripts hold (a behaviour's field, a
// static field) stays loaded, what nothing holds goes, and a script object hears of its unloading
// before it is destroyed.
#include <gtest/gtest.h>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/content/UnusedAssetCollection.h"
#include "ScriptApi/Object.h"
#include "TestSupport/ScriptedWorld.h"

namespace CollectionScripts
{
// Holds an engine object in an ordinary field.
class Holder final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Holder, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "CollectionScripts", "Holder")
    MORLAT_MEMBERS(Holder);
    Holder() = default;
    morlat::Ref<VemroEngine::Object> held;
};

// A script object that records its unloading.
class Ledger final : public VemroEngine::ScriptableObject
{
    MORLAT_CLASS(Ledger, VemroEngine::ScriptableObject, "Assembly-CSharp.dll", "CollectionScripts", "Ledger")
    MORLAT_MEMBERS(Ledger);
    Ledger() = default;
    void OnDisable() { ScriptedWorld::ScriptCalls().push_back("Ledger:OnDisable"); }
};
} // namespace CollectionScripts

MORLAT_DESCRIBE(CollectionScripts::Holder, r)
{
    r.field("held", &Holder::held);
}

MORLAT_DESCRIBE(CollectionScripts::Ledger, r)
{
    r.method("OnDisable", &Ledger::OnDisable);
}

// As a managed static field holds it: program data, which the liveness walk reads.
morlat::Ref<VemroEngine::Object> g_CollectionStaticField;

void TouchCollectionScriptClasses()
{
    CollectionScripts::Holder::StaticClass();
    CollectionScripts::Ledger::StaticClass();
}

namespace
{
using ManagedAssetCollection = ScriptedWorld::ScriptedWorldTest;

bool Alive(int32_t id)
{
    return Object::ResolveInstanceID(id) != nullptr;
}

// A run-time asset with a twin that only the returned reference knows of. Made in a frame of its
// own so no stale copy of the twin's address is left where the test later looks.
[[gnu::noinline]] int32_t MakeTextAssetWithTwin(morlat::Ref<VemroEngine::Object>* keep)
{
    auto* asset = static_cast<TextAsset*>(
        Object::Produce(TextAsset::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    MorlatObject* twin = ScriptingWrapperFor(asset);
    EXPECT_NE(twin, nullptr);
    if (keep != nullptr)
        *keep = morlat::Ref<VemroEngine::Object>(static_cast<VemroEngine::Object*>(twin));
    return asset->GetInstanceID();
}

[[gnu::noinline]] int32_t MakeLedger(bool holdStatically)
{
    MorlatObject* ledger = CreateScriptableObjectFromType(
        morlat_class_get_type_object(CollectionScripts::Ledger::StaticClass()), true);
    EXPECT_NE(ledger, nullptr);
    if (holdStatically)
        g_CollectionStaticField = morlat::Ref<VemroEngine::Object>(static_cast<VemroEngine::Object*>(ledger));
    return ScriptingObjectGetInstanceID(ledger);
}

void DestroyIfAlive(int32_t id)
{
    if (Object* object = Object::ResolveInstanceID(id))
        DeleteObjectInternal(object);
}

TEST_F(ManagedAssetCollection, KeepsAssetsScriptsHoldAndCollectsTheRest)
{
    GameObject& player = Make("Player");
    MonoBehaviour& behaviour = Attach(player, CollectionScripts::Holder::StaticClass());
    auto* holder = static_cast<CollectionScripts::Holder*>(behaviour.GetInstance());
    ASSERT_NE(holder, nullptr);

    const int32_t inField = MakeTextAssetWithTwin(&holder->held);
    const int32_t inStatic = MakeTextAssetWithTwin(&g_CollectionStaticField);
    const int32_t twinOnly = MakeTextAssetWithTwin(nullptr);

    CollectUnusedAssets(true);
    EXPECT_TRUE(Alive(inField));
    EXPECT_TRUE(Alive(inStatic));
    EXPECT_FALSE(Alive(twinOnly)); // the native side's own handle on its twin keeps nothing

    // Once the script lets go, the next pass collects it.
    holder->held = nullptr;
    g_CollectionStaticField = nullptr;
    CollectUnusedAssets(true);
    EXPECT_FALSE(Alive(inField));
    EXPECT_FALSE(Alive(inStatic));
}

TEST_F(ManagedAssetCollection, OutsideManagedModeOnlySerializedReferencesCount)
{
    GameObject& player = Make("Player");
    MonoBehaviour& behaviour = Attach(player, CollectionScripts::Holder::StaticClass());
    auto* holder = static_cast<CollectionScripts::Holder*>(behaviour.GetInstance());
    ASSERT_NE(holder, nullptr);
    const int32_t inStatic = MakeTextAssetWithTwin(&g_CollectionStaticField);

    CollectUnusedAssets(false);
    EXPECT_FALSE(Alive(inStatic));
    g_CollectionStaticField = nullptr;
}

TEST_F(ManagedAssetCollection, ScriptObjectsHeldStaticallySurviveOthersHearTheirUnloading)
{
    const int32_t held = MakeLedger(true);
    const int32_t loose = MakeLedger(false);
    ASSERT_TRUE(Alive(held));
    ASSERT_TRUE(Alive(loose));
    Calls();

    CollectUnusedAssets(true);
    EXPECT_TRUE(Alive(held));
    EXPECT_FALSE(Alive(loose));
    EXPECT_EQ(Calls(), "Ledger:OnDisable ");

    g_CollectionStaticField = nullptr;
    DestroyIfAlive(held);
}
} // namespace
