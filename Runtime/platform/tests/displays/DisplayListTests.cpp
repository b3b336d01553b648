#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Classes/Vemro/DisplayManager.h"
#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/platform/PlayerEntryPoints.h"
#include "TestSupport/LogCapture.h"

namespace DisplayListFixture
{
// What the engine's display class was handed, one list per call.
std::vector<std::vector<const void*>> gLists;

class DisplayClass : public System::Object
{
    MORLAT_CLASS(DisplayClass, System::Object, "DisplayScripts.dll", "Displays", "DisplayClass")
    MORLAT_MEMBERS(DisplayClass);
    DisplayClass() = default;

    static void RecreateDisplayList(morlat::Ref<System::Array> displays)
    {
        std::vector<const void*> list;
        const uintptr_t length = morlat_array_length(displays.Get());
        for (uintptr_t i = 0; i < length; ++i)
        {
            const void* element = nullptr;
            std::memcpy(&element, morlat_array_addr_with_size(displays.Get(), int32_t(sizeof(void*)), i),
                        sizeof(void*));
            list.push_back(element);
        }
        gLists.push_back(list);
    }
};
} // namespace DisplayListFixture

MORLAT_DESCRIBE(DisplayListFixture::DisplayClass, r)
{
    r.method("RecreateDisplayList", &DisplayClass::RecreateDisplayList);
}

namespace
{
using DisplayListFixture::DisplayClass;
using DisplayListFixture::gLists;

// Screens are only compared by identity here; the list never looks inside them.
struct FakeScreens
{
    alignas(8) char storage[12][8];
    host::Screen* operator[](int i) { return reinterpret_cast<host::Screen*>(storage[i]); }
};

class DisplayList : public testing::Test
{
protected:
    void SetUp() override
    {
        {
            // The engine assembly is not loaded here: its record logs every class it misses.
            LogCapture quiet;
            saved = GetCoreScriptingClasses();
        }
        gLists.clear();
        VemroUpdateDisplayList(nullptr, 0);
        VemroClearDisplayList();
        SetDisplaysChangedPending(false);
    }
    void TearDown() override
    {
        GetCoreScriptingClasses() = saved;
        VemroClearDisplayList();
        SetDisplaysChangedPending(false);
        DisplayManager::Destroy();
    }
    void Update(std::vector<host::Screen*> displays)
    {
        VemroUpdateDisplayList(displays.data(), int(displays.size()));
    }
    std::vector<host::Screen*> Listed()
    {
        std::vector<host::Screen*> listed;
        for (int i = 0; i < VemroDisplayListCount(); ++i)
        {
            const VemroDisplayRecord* record = VemroGetDisplay(i);
            listed.push_back(record != nullptr ? record->display : nullptr);
        }
        return listed;
    }

    CoreScriptingClasses saved;
    FakeScreens s;
};

TEST_F(DisplayList, DisplaysKeepTheirSlotsNewOnesFillGapsAndANinthIsIgnored)
{
    Update({s[0], s[1], s[2]});
    EXPECT_EQ(Listed(), (std::vector<host::Screen*>{s[0], s[1], s[2]}));

    // The middle one goes: its slot stays counted, empty.
    Update({s[0], s[2]});
    EXPECT_EQ(Listed(), (std::vector<host::Screen*>{s[0], nullptr, s[2]}));
    EXPECT_EQ(VemroGetDisplay(1), nullptr);

    // A newcomer takes the gap before anything is appended.
    Update({s[0], s[2], s[3], s[4]});
    EXPECT_EQ(Listed(), (std::vector<host::Screen*>{s[0], s[3], s[2], s[4]}));

    Update({s[0], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10]});
    EXPECT_EQ(Listed(), (std::vector<host::Screen*>{s[0], s[3], s[2], s[4], s[5], s[6], s[7], s[8]}));
}

TEST_F(DisplayList, LookupsOutsideTheListGiveNull)
{
    Update({s[0], s[1]});
    for (int index : {-1, 2, 8, 100})
        EXPECT_EQ(VemroGetDisplay(index), nullptr) << index;
    VemroClearDisplayList();
    EXPECT_EQ(VemroDisplayListCount(), 0);
    EXPECT_EQ(VemroGetDisplay(0), nullptr);
}

TEST_F(DisplayList, AnUpdateMarksTheChangeForScripts)
{
    EXPECT_FALSE(IsDisplaysChangedPending());
    Update({s[0]});
    EXPECT_TRUE(IsDisplaysChangedPending());
}

TEST_F(DisplayList, TheEngineDisplayClassGetsTheListInSlotOrderWithGapsAsNull)
{
    ScriptingMethodPtr method;
    method.method = FindMethodInClassHierarchy(DisplayClass::StaticClass(), "RecreateDisplayList", -1, 0);
    ASSERT_FALSE(method.IsNull());
    GetCoreScriptingClasses().recreateDisplayList = method;

    Update({s[0], s[1], s[2]});
    Update({s[0], s[2]});
    ASSERT_EQ(gLists.size(), 2u);
    EXPECT_EQ(gLists[0], (std::vector<const void*>{s[0], s[1], s[2]}));
    EXPECT_EQ(gLists[1], (std::vector<const void*>{s[0], nullptr, s[2]}));
}

TEST_F(DisplayList, WithoutTheEngineDisplayClassNothingIsInvoked)
{
    GetCoreScriptingClasses().recreateDisplayList = ScriptingMethodPtr();
    Update({s[0]});
    EXPECT_TRUE(gLists.empty());
    EXPECT_EQ(Listed(), (std::vector<host::Screen*>{s[0]}));
}
} // namespace
