// How native code sees the collections: classes found by name, a generic list filled through its
// field records, and untyped tables and lists built and read by calls by name only.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Dictionary.h"
#include "Platform/morlat/corlib/List.h"
#include "Platform/morlat/corlib/tests/CollectionTestSupport.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace morlat;
using corlibtest::ExpectRaises;

namespace
{

MorlatObject* BridgeCallByName(MorlatObject* target, const char* name, int paramCount, void** args = nullptr)
{
    MorlatMethod* method =
        morlat_class_get_method_from_name(morlat_object_get_class(target), name, paramCount);
    EXPECT_NE(method, nullptr) << name;
    if (method == nullptr)
        return nullptr;
    MorlatException* exception = nullptr;
    MorlatObject* result = morlat_runtime_invoke(method, target, args, &exception);
    EXPECT_EQ(exception, nullptr) << name;
    return result;
}

// The first of the names the class has, as a caller that knows explicit implementations tries them.
MorlatObject* BridgeCallEither(MorlatObject* target, const char* name, const char* explicitName,
                               int paramCount, void** args = nullptr)
{
    MorlatClass* klass = morlat_object_get_class(target);
    bool plain = morlat_class_get_method_from_name(klass, name, paramCount) != nullptr;
    return BridgeCallByName(target, plain ? name : explicitName, paramCount, args);
}

MorlatObject* BridgeNewByName(MorlatClass* klass)
{
    MorlatObject* object = morlat_object_new(klass);
    MorlatException* exception = nullptr;
    morlat_runtime_object_init_exception(object, &exception);
    EXPECT_EQ(exception, nullptr);
    return object;
}

std::string BridgeText(MorlatObject* string)
{
    return corlibtest::Utf8(Ref<System::String>(static_cast<System::String*>(string)));
}

int32_t BridgeUnboxedInt(MorlatObject* box)
{
    return *static_cast<int32_t*>(morlat_object_unbox(box));
}

TEST(BridgeContract, CollectionClassesAreFoundByNameInTheirImages)
{
    MorlatImage* corlib = morlat_get_corlib();
    for (const char* name : {"Hashtable", "ArrayList", "IDictionary", "IList", "IEnumerator"})
        EXPECT_NE(morlat_class_from_name(corlib, "System.Collections", name), nullptr) << name;
    for (const char* name : {"List`1", "Dictionary`2", "KeyValuePair`2"})
        EXPECT_NE(morlat_class_from_name(corlib, "System.Collections.Generic", name), nullptr) << name;
    MorlatImage* system = morlat_assembly_get_image(morlat_domain_assembly_open(nullptr, "System.dll"));
    MorlatImage* core = morlat_assembly_get_image(morlat_domain_assembly_open(nullptr, "System.Core.dll"));
    ASSERT_NE(system, nullptr);
    ASSERT_NE(core, nullptr);
    for (const char* name : {"Queue`1", "Stack`1", "SortedDictionary`2"})
        EXPECT_NE(morlat_class_from_name(system, "System.Collections.Generic", name), nullptr) << name;
    EXPECT_NE(morlat_class_from_name(core, "System.Collections.Generic", "HashSet`1"), nullptr);

    // An instance tells the bridge it is the core library's generic list or dictionary by its
    // name and image.
    for (MorlatClass* klass : {System::Collections::Generic::List<int32_t>::StaticClass(),
                               System::Collections::Generic::Dictionary<int32_t, int32_t>::StaticClass()})
    {
        EXPECT_EQ(morlat_class_get_image(klass), corlib);
        EXPECT_EQ(morlat_class_from_name(corlib, "System.Collections.Generic", morlat_class_get_name(klass)),
                  klass->genericDefinition);
    }
}

TEST(BridgeContract, NativeFillsOfAListReadBackThroughItsOwnMembers)
{
    using IntList = System::Collections::Generic::List<int32_t>;
    MorlatClass* klass = IntList::StaticClass();
    void* iter = nullptr;
    MorlatClassField* first = morlat_class_get_fields(klass, &iter);
    MorlatClassField* itemsField = morlat_class_get_fields(klass, &iter);
    MorlatClassField* sizeField = morlat_class_get_fields(klass, &iter);
    MorlatClassField* versionField = morlat_class_get_fields(klass, &iter);
    ASSERT_TRUE(first && itemsField && sizeField && versionField);
    EXPECT_STREQ(morlat_field_get_name(first), "_defaultCapacity");
    EXPECT_TRUE(morlat_field_get_flags(first) & kFieldStatic);
    EXPECT_EQ(morlat_field_get_offset(sizeField), morlat_field_get_offset(itemsField) + sizeof(void*));
    EXPECT_STREQ(morlat_field_get_name(versionField), "_version");
    MorlatClass* elementClass =
        morlat_class_get_element_class(morlat_type_get_class(morlat_field_get_type(itemsField)));
    ASSERT_EQ(elementClass, ValueClass<int32_t>::Get());

    // The fill: a new array of exactly the count when the list's is shorter, the elements from 0,
    // the size set, the version one up.
    auto fill = [&](MorlatObject* list, const std::vector<int32_t>& values)
    {
        char* base = reinterpret_cast<char*>(list);
        auto& items = *reinterpret_cast<MorlatArray**>(base + morlat_field_get_offset(itemsField));
        auto& size = *reinterpret_cast<int32_t*>(base + morlat_field_get_offset(sizeField));
        auto& version = *reinterpret_cast<int32_t*>(base + morlat_field_get_offset(versionField));
        if (morlat_array_length(items) < values.size())
            items = morlat_array_new(elementClass, values.size());
        for (size_t i = 0; i < values.size(); ++i)
            *reinterpret_cast<int32_t*>(morlat_array_addr_with_size(items, sizeof(int32_t), i)) = values[i];
        size = static_cast<int32_t>(values.size());
        ++version;
    };

    Ref<IntList> list = New<IntList>();
    fill(list.Get(), {4, 5, 6, 7, 8, 9});
    EXPECT_EQ(list->get_Capacity(), 6);
    std::vector<int32_t> read;
    for (int32_t v : *list)
        read.push_back(v);
    EXPECT_EQ(read, (std::vector<int32_t>{4, 5, 6, 7, 8, 9}));
    list->Add(10);
    EXPECT_EQ(list->get_Capacity(), 12);

    Ref<System::Collections::Generic::IEnumerator<int32_t>> before = list->GetEnumerator();
    Ref<Array<int32_t>> kept = list->_items;
    fill(list.Get(), {1, 2});
    EXPECT_EQ(list->_items.Get(), kept.Get()); // long enough: kept
    EXPECT_EQ(list->get_Count(), 2);
    EXPECT_EQ(list->IndexOf(2), 1);
    EXPECT_EQ(list->IndexOf(6), -1); // the old tail lies beyond the count
    ExpectRaises<System::InvalidOperationException>([&] { before->MoveNext(); });
}

TEST(BridgeContract, AHashtableAndAnArrayListBuiltAndReadByNameKeepInsertionOrder)
{
    MorlatImage* corlib = morlat_get_corlib();
    MorlatObject* table = BridgeNewByName(morlat_class_from_name(corlib, "System.Collections", "Hashtable"));
    const char* keys[] = {"pear", "apple", "fig"};
    for (int32_t i = 0; i < 3; ++i)
    {
        int32_t value = (i + 1) * 10;
        void* args[] = {morlat_string_new_wrapper(keys[i]),
                        morlat_value_box(morlat_class_from_name(corlib, "System", "Int32"), &value)};
        BridgeCallByName(table, "Add", 2, args);
    }
    EXPECT_TRUE(morlat_class_is_subclass_of(
        morlat_object_get_class(table), morlat_class_from_name(corlib, "System.Collections", "IDictionary"),
        true));
    std::string walked;
    MorlatObject* e = BridgeCallByName(table, "GetEnumerator", 0);
    while (*static_cast<bool*>(morlat_object_unbox(BridgeCallByName(e, "MoveNext", 0))))
    {
        walked +=
            BridgeText(BridgeCallEither(e, "get_Key", "System.Collections.IDictionaryEnumerator.get_Key", 0));
        walked += std::to_string(BridgeUnboxedInt(
            BridgeCallEither(e, "get_Value", "System.Collections.IDictionaryEnumerator.get_Value", 0)));
        walked += " ";
    }
    EXPECT_EQ(walked, "pear10 apple20 fig30 ");

    MorlatObject* list = BridgeNewByName(morlat_class_from_name(corlib, "System.Collections", "ArrayList"));
    MorlatClass* byteClass = morlat_class_from_name(corlib, "System", "Byte");
    for (uint8_t b : {7, 8, 9})
    {
        void* args[] = {morlat_value_box(byteClass, &b)};
        BridgeCallByName(list, "Add", 1, args);
    }
    EXPECT_TRUE(morlat_class_is_subclass_of(
        morlat_object_get_class(list), morlat_class_from_name(corlib, "System.Collections", "IList"), true));
    EXPECT_EQ(BridgeUnboxedInt(BridgeCallByName(list, "get_Count", 0)), 3);
    int32_t zero = 0;
    void* indexArgs[] = {&zero};
    EXPECT_EQ(morlat_object_get_class(BridgeCallByName(list, "get_Item", 1, indexArgs)), byteClass);
    std::vector<int> bytes;
    MorlatObject* walk = BridgeCallByName(list, "GetEnumerator", 0);
    while (*static_cast<bool*>(morlat_object_unbox(BridgeCallByName(walk, "MoveNext", 0))))
        bytes.push_back(
            *static_cast<uint8_t*>(morlat_object_unbox(BridgeCallByName(walk, "get_Current", 0))));
    EXPECT_EQ(bytes, (std::vector<int>{7, 8, 9}));
}

TEST(BridgeContract, GenericCollectionsAnswerTheUntypedCallsByName)
{
    MorlatImage* corlib = morlat_get_corlib();
    Ref<System::Collections::Generic::List<uint8_t>> bytes =
        New<System::Collections::Generic::List<uint8_t>>();
    for (uint8_t b : {1, 2, 3})
        bytes->Add(b);
    MorlatObject* list = bytes.Get();
    EXPECT_TRUE(morlat_class_is_subclass_of(
        morlat_object_get_class(list), morlat_class_from_name(corlib, "System.Collections", "IList"), true));
    EXPECT_EQ(BridgeUnboxedInt(BridgeCallEither(list, "get_Count",
                                                "System.Collections.Generic.ICollection`1.get_Count", 0)),
              3);
    int32_t zero = 0;
    void* indexArgs[] = {&zero};
    EXPECT_EQ(morlat_object_get_class(BridgeCallEither(
                  list, "get_Item", "System.Collections.Generic.IList`1.get_Item", 1, indexArgs)),
              morlat_class_from_name(corlib, "System", "Byte"));
    for (const char* name :
         {"System.Collections.Generic.ICollection`1.get_Count", "System.Collections.Generic.IList`1.get_Item",
          "System.Collections.Generic.IEnumerable`1.GetEnumerator"})
        EXPECT_NE(morlat_class_get_method_from_name(morlat_object_get_class(list), name, -1), nullptr)
            << name;
    std::vector<int> walked;
    MorlatObject* walk =
        BridgeCallEither(list, "GetEnumerator", "System.Collections.Generic.IEnumerable`1.GetEnumerator", 0);
    while (*static_cast<bool*>(morlat_object_unbox(BridgeCallByName(walk, "MoveNext", 0))))
        walked.push_back(
            *static_cast<uint8_t*>(morlat_object_unbox(BridgeCallByName(walk, "get_Current", 0))));
    EXPECT_EQ(walked, (std::vector<int>{1, 2, 3}));

    using Table = System::Collections::Generic::Dictionary<Ref<System::String>, Ref<System::Object>>;
    Ref<Table> dictionary = New<Table>();
    dictionary->Add(System::String::FromUtf8("b"), BoxValue(2.5));
    dictionary->Add(System::String::FromUtf8("a"), BoxValue(true));
    MorlatObject* d = dictionary.Get();
    EXPECT_TRUE(morlat_class_is_subclass_of(
        morlat_object_get_class(d), morlat_class_from_name(corlib, "System.Collections", "IDictionary"),
        true));
    std::string keys;
    MorlatObject* e = BridgeCallByName(d, "GetEnumerator", 0);
    while (*static_cast<bool*>(morlat_object_unbox(BridgeCallByName(e, "MoveNext", 0))))
    {
        keys +=
            BridgeText(BridgeCallEither(e, "get_Key", "System.Collections.IDictionaryEnumerator.get_Key", 0));
        MorlatObject* value =
            BridgeCallEither(e, "get_Value", "System.Collections.IDictionaryEnumerator.get_Value", 0);
        keys += morlat_class_get_name(morlat_object_get_class(value));
    }
    EXPECT_EQ(keys, "bDoubleaBoolean");
}

} // namespace
