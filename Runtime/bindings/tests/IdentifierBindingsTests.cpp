#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/String.h"
#include "Runtime/animation/PlayableHandle.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/networking/NetworkViewID.h"

namespace
{
template <class F>
F ResolveIdentifierCall(const char* name)
{
    RegisterAllInternalCalls();
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

TEST(PlayableHandleBinding, AHandleIsValidOnlyWhileItsNodeKeepsTheVersionItWasTakenWith)
{
    const auto isValid = ResolveIdentifierCall<bool (*)(PlayableHandle*)>(
        "VemroEngine.Experimental.Director.PlayableHandle::INTERNAL_CALL_IsValidInternal("
        "VemroEngine.Experimental.Director.PlayableHandle&)");
    int target = 0;
    HandleNode node{nullptr, 11, &target};
    struct Case
    {
        const char* what;
        HandleNode* node;
        int32_t version;
        bool valid;
    };
    const Case cases[] = {
        {"live node, same version", &node, 11, true},  {"node released and reused since", &node, 10, false},
        {"version from the future", &node, 12, false}, {"null handle", nullptr, 10, false},
        {"no node, version 0", nullptr, 0, false},
    };
    for (const Case& c : cases)
    {
        PlayableHandle handle{c.node, c.version};
        EXPECT_EQ(isValid(&handle), c.valid) << c.what;
    }
    // Releasing the node raises its version: the handle taken before reads invalid from then on.
    PlayableHandle taken{&node, node.m_Version};
    ++node.m_Version;
    node.m_Target = nullptr;
    EXPECT_FALSE(isValid(&taken));
}

TEST(NetworkViewIDBinding, TheTextNamesSceneIdentifiersWithTheirLevelPrefixAndAllocatedOnesAlone)
{
    const auto getString = ResolveIdentifierCall<System::String* (*)(NetworkViewID*)>(
        "VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(VemroEngine.NetworkViewID&)");
    struct Case
    {
        NetworkViewID id;
        const char* text;
    };
    const Case cases[] = {
        {{2, 5, 1}, "SceneID: 5 Level Prefix: 2"},
        {{0, 7, 0}, "AllocatedID: 7"},
        {{0, 0, 0}, "AllocatedID: 0"},
        // Any type but the scene's reads as allocated, and the level prefix is not shown.
        {{3, 9, 2}, "AllocatedID: 9"},
        // Fields are unsigned.
        {{4294967295u, 4294967295u, 1}, "SceneID: 4294967295 Level Prefix: 4294967295"},
    };
    for (Case c : cases)
        EXPECT_EQ(getString(&c.id)->ToUtf8(), c.text);
}

TEST(NetworkViewIDBinding, IdentifiersCompareEqualOnlyWhenAllThreeFieldsAre)
{
    const auto compare = ResolveIdentifierCall<bool (*)(NetworkViewID*, NetworkViewID*)>(
        "VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(VemroEngine.NetworkViewID&,"
        "VemroEngine.NetworkViewID&)");
    struct Case
    {
        NetworkViewID a, b;
        bool equal;
    };
    const Case cases[] = {
        {{2, 5, 1}, {2, 5, 1}, true},  {{2, 5, 1}, {3, 5, 1}, false}, // level prefix
        {{2, 5, 1}, {2, 6, 1}, false},                                // identifier
        {{0, 5, 1}, {0, 5, 0}, false}, // scene against allocated with the same number
        {{0, 5, 0}, {0, 5, 2}, false}, // both read as allocated, yet the stored type differs
    };
    for (Case c : cases)
    {
        EXPECT_EQ(compare(&c.a, &c.b), c.equal);
        EXPECT_EQ(compare(&c.b, &c.a), c.equal);
    }
}
} // namespace
