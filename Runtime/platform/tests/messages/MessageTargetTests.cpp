#include <gtest/gtest.h>

#include "Runtime/platform/FindGameObjectByPath.h"
#include "Runtime/platform/tests/MessageChannelTestSupport.h"

namespace
{
TEST(MessageTarget, NamesMatchWholeObjectNamesAlongAPathOfChildren)
{
    ObjectTrees trees;
    Transform* tq = trees.Root("Tq");
    Transform* listener = MakeObject("Listener", tq);
    Transform* hidden = MakeObject("Hidden", tq);
    Transform* deep = MakeObject("Deep", listener);
    ActivateTree(*tq);
    hidden->GetGameObject().SetActive(false);
    Transform* slashed = trees.Root("Dir/Leaf");
    ActivateTree(*slashed);
    trees.Root("Off"); // never activated: in neither active list

    struct Case
    {
        const char* name;
        Transform* expected;
    };
    const Case cases[] = {
        {"Tq", tq},
        {"Tq/Listener", listener},
        {"Tq/Listener/Deep", deep},
        {"/Tq/Listener", listener},
        {"Tq/", tq},
        // A candidate's name must be followed by the end or "/".
        {"TqListener", nullptr},
        {"TqList", nullptr},
        {"T", nullptr},
        // Without the slash any active object may start the path; with it only roots.
        {"Listener", listener},
        {"Listener/Deep", deep},
        {"/Listener", nullptr},
        {"/Listener/Deep", nullptr},
        // A name may itself hold "/".
        {"Dir/Leaf", slashed},
        {"/Dir/Leaf", slashed},
        {"Tq/Hidden", nullptr},
        {"Tq/Missing", nullptr},
        {"Off", nullptr},
        {"", nullptr},
        {"/", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindMessageTarget(c.name), c.expected) << (c.name != nullptr ? c.name : "(null)");
}

TEST(MessageTarget, ALaterCandidateOfTheSameNameIsTriedWhenTheFirstHasNoSuchChild)
{
    ObjectTrees trees;
    Transform* first = trees.Root("Twin");
    ActivateTree(*first);
    Transform* second = trees.Root("Twin");
    Transform* child = MakeObject("OnlyHere", second);
    ActivateTree(*second);
    EXPECT_EQ(FindMessageTarget("Twin/OnlyHere"), child);
    EXPECT_EQ(FindGameObjectByPath("Twin/OnlyHere", true), child);
}
} // namespace
