#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/BindingsHelpers.h"

namespace
{

using IntList = System::Collections::Generic::List<int32_t>;

template <class T>
T ListField(IntList* list, const char* name)
{
    MorlatClassField* field = morlat_class_get_field_from_name(IntList::StaticClass(), name);
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(list) + morlat_field_get_offset(field));
}

std::string RaisedMessage(void (*call)())
{
    try
    {
        call();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        System::Exception* exception = thrown.Exception().Get();
        return std::string(morlat_class_get_name(morlat_object_get_class(exception))) + ": " +
               ScriptingStringToCoreString(exception->get_Message().Get()).c_str();
    }
    return "returned";
}

TEST(BindingsListFill, ReplacesOnlyAShortItemsArrayAndRaisesTheVersion)
{
    const int32_t values[] = {7, 8, 9};
    struct Case
    {
        const char* rule;
        int32_t capacity;
        uint32_t count;
        bool keepsArray;
    };
    const Case cases[] = {
        {"a shorter array is replaced by one of exactly the count", 2, 3, false},
        {"a longer array is kept, items past the count untouched", 5, 3, true},
        {"an empty result keeps the array", 4, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rule);
        morlat::Ref<IntList> list = morlat::New<IntList>(c.capacity);
        for (int32_t i = 0; i < c.capacity; ++i)
            list->Add(-1);
        const int32_t versionBefore = ListField<int32_t>(list.Get(), "_version");
        MorlatArray* itemsBefore = ListField<MorlatArray*>(list.Get(), "_items");
        FillScriptingList(list.Get(), values, sizeof(int32_t), c.count);
        EXPECT_EQ(list->get_Count(), int32_t(c.count));
        EXPECT_EQ(ListField<int32_t>(list.Get(), "_version"), versionBefore + 1);
        MorlatArray* items = ListField<MorlatArray*>(list.Get(), "_items");
        EXPECT_EQ(items == itemsBefore, c.keepsArray);
        if (!c.keepsArray)
        {
            EXPECT_EQ(list->get_Capacity(), int32_t(c.count));
        }
        for (uint32_t i = 0; i < c.count; ++i)
            EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayElementAddress(items, 4, i)), values[i]);
        for (uintptr_t i = c.count; i < ScriptingArraySize(items); ++i)
            EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayElementAddress(items, 4, i)), -1);
    }
    EXPECT_EQ(RaisedMessage([] { FillScriptingList(nullptr, nullptr, 4, 0); }),
              "NullReferenceException: (null)");
}

TEST(BindingsArrayFill, NullAndShortArraysRaiseAndOthersAreFilledFromTheStart)
{
    EXPECT_EQ(RaisedMessage([] { FillScriptingArrayWithPointers(nullptr, nullptr, 0, "Array too small"); }),
              "NullReferenceException: (null)");
    EXPECT_EQ(RaisedMessage(
                  []
                  {
                      MorlatArray* array = ScriptingArrayNew(GetCommonScriptingClasses().object, 8, 1);
                      MorlatObject* items[2] = {};
                      FillScriptingArrayWithPointers(array, items, 2, "Array too small");
                  }),
              "ArgumentException: Array too small");

    MorlatArray* array = ScriptingArrayNew(GetCommonScriptingClasses().object, 8, 3);
    MorlatObject* first = ScriptingObjectNew(GetCommonScriptingClasses().object);
    MorlatObject* items[2] = {first, nullptr};
    EXPECT_EQ(FillScriptingArrayWithPointers(array, items, 2, "Array too small"), 2);
    EXPECT_EQ(ScriptingArrayGetElementPointer(array, 0), first);
}

TEST(BindingsStrings, EngineStringsBecomeAManagedStringArrayInOrder)
{
    dynamic_array<core::string> strings(kMemTempAlloc);
    strings.push_back(core::string("Pitcher"));
    strings.push_back(core::string(""));
    strings.push_back(core::string("\xed\x88\xac\xec\x88\x98"));
    MorlatArray* array = StringVectorToScriptingStringArray(strings);
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(ScriptingArraySize(array), 3u);
    EXPECT_EQ(morlat_class_get_element_class(morlat_object_get_class(array)),
              GetCommonScriptingClasses().string);
    for (uintptr_t i = 0; i < 3; ++i)
        EXPECT_STREQ(ScriptingStringToCoreString(
                         static_cast<System::String*>(ScriptingArrayGetElementPointer(array, i)))
                         .c_str(),
                     strings[i].c_str());
}

} // namespace
