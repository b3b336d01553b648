#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/TagManager.h"
#include "Runtime/objects/tests/world/WorldTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
// The stored form of the manager, written by the tests as a data file would hold it.
struct StoredTags
{
    std::vector<std::string> tags;
    std::vector<std::string> layers;
    std::vector<std::pair<std::string, uint32_t>> sortingLayers;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        dynamic_array<core::string> tagArray(kMemTempAlloc);
        for (const std::string& tag : tags)
            tagArray.push_back(core::string(tag.c_str()));
        transfer.Transfer(tagArray, "tags");
        dynamic_array<core::string> layerArray(kMemTempAlloc);
        for (const std::string& layer : layers)
            layerArray.push_back(core::string(layer.c_str()));
        transfer.Transfer(layerArray, "layers");
        dynamic_array<SortingLayerEntry> entries(kMemTempAlloc);
        for (const auto& layer : sortingLayers)
        {
            SortingLayerEntry entry;
            entry.name = layer.first.c_str();
            entry.uniqueID = layer.second;
            entries.push_back(entry);
        }
        transfer.Transfer(entries, "m_SortingLayers");
    }
};

// Version 1: the layer names as 32 separate fields.
struct StoredTagsVersion1
{
    std::vector<std::string> layers = std::vector<std::string>(32);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        dynamic_array<core::string> tags(kMemTempAlloc);
        tags.push_back(core::string("Enemy"));
        transfer.Transfer(tags, "tags");
        for (int layer = 0; layer < 32; ++layer)
        {
            core::string name(layers[size_t(layer)].c_str());
            const core::string field = FormatString(layer < 8 ? "Builtin Layer %d" : "User Layer %d", layer);
            transfer.Transfer(name, field.c_str());
        }
    }
};

std::vector<std::string> BuiltinLayerNames()
{
    std::vector<std::string> names(32);
    names[0] = "Default";
    names[1] = "TransparentFX";
    names[2] = "Ignore Raycast";
    names[4] = "Water";
    names[5] = "UI";
    return names;
}

dynamic_array<uint8_t> Write(StoredTags& stored)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    stored.Transfer(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

void Read(TagManager& manager, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(manager).TransferVirtual(reader);
    EXPECT_EQ(reader.EndReading(), bytes.size());
}

dynamic_array<uint8_t> WriteManager(TagManager& manager, uint32_t options)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(options, sink);
    static_cast<Object&>(manager).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

class TagManagerTest : public WorldFixture
{
protected:
    TagManager m_Manager{kMemManager};
};

TEST_F(TagManagerTest, AFreshManagerKnowsTheBuiltInTagsAndLayers)
{
    EXPECT_EQ(m_Manager.StringToTag(core::string("MainCamera")), 5);
    EXPECT_EQ(m_Manager.StringToTag(core::string("Untagged")), 0);
    EXPECT_EQ(m_Manager.StringToTag(core::string("Nothing")), -1);
    EXPECT_EQ(m_Manager.TagToString(4), core::string());
    EXPECT_EQ(m_Manager.TagToString(7), core::string("GameController"));
    EXPECT_EQ(m_Manager.StringToLayer(core::string("Ignore Raycast")), 2);
    EXPECT_EQ(m_Manager.LayerToString(5), core::string("UI"));
    EXPECT_EQ(m_Manager.LayerToString(3), core::string());
    EXPECT_EQ(m_Log.Take(), "");
    EXPECT_EQ(m_Manager.LayerToString(32), core::string());
    EXPECT_THAT(m_Log.Take(), testing::HasSubstr("Layer index out of bounds"));
}

TEST_F(TagManagerTest, StoredTagsAreNumberedFrom20000AndAFileDropsTheEmptyOnes)
{
    StoredTags stored{{"A", "", "B"}, BuiltinLayerNames(), {{"Default", 0}}};
    dynamic_array<uint8_t> bytes = Write(stored);
    Read(m_Manager, bytes);
    EXPECT_EQ(m_Manager.StringToTag(core::string("A")), 20000);
    EXPECT_EQ(m_Manager.TagToString(20001), core::string());
    EXPECT_EQ(m_Manager.StringToTag(core::string("B")), 20002);

    // Written for a serialized file, the empty name is left out and B moves up.
    dynamic_array<uint8_t> forFile = WriteManager(m_Manager, kFileForm);
    TagManager reread(kMemManager);
    Read(reread, forFile);
    EXPECT_EQ(reread.StringToTag(core::string("B")), 20001);
    // Written otherwise, nothing moves.
    dynamic_array<uint8_t> inMemory = WriteManager(m_Manager, 0);
    TagManager copy(kMemManager);
    Read(copy, inMemory);
    EXPECT_EQ(copy.StringToTag(core::string("B")), 20002);
}

TEST_F(TagManagerTest, StoredLayersNameOnlyTheUserLayers)
{
    std::vector<std::string> layers(40);
    for (size_t i = 0; i < layers.size(); ++i)
        layers[i] = "L" + std::to_string(i);
    layers[9] = "Water"; // a user layer named like a built-in one
    StoredTags stored{{}, layers, {{"Default", 0}}};
    dynamic_array<uint8_t> bytes = Write(stored);
    Read(m_Manager, bytes);
    EXPECT_EQ(m_Manager.LayerToString(0), core::string("Default"));
    EXPECT_EQ(m_Manager.LayerToString(3), core::string());
    EXPECT_EQ(m_Manager.LayerToString(8), core::string("L8"));
    EXPECT_EQ(m_Manager.LayerToString(31), core::string("L31"));
    EXPECT_EQ(m_Manager.StringToLayer(core::string("L32")), -1);
    EXPECT_EQ(m_Manager.LayerToString(9), core::string("Water"));
    EXPECT_EQ(m_Manager.StringToLayer(core::string("Water")), 4);
    EXPECT_THAT(m_Log.Take(), testing::HasSubstr("Default GameObject BitMask: Water already registered"));
}

TEST_F(TagManagerTest, SortingLayerValuesCountFromTheDefaultLayer)
{
    StoredTags stored{{}, BuiltinLayerNames(), {{"B", 7}, {"Default", 0}, {"F", 9}}};
    dynamic_array<uint8_t> bytes = Write(stored);
    Read(m_Manager, bytes);
    const struct
    {
        int32_t value;
        const char* name;
        uint32_t uniqueID;
    } cases[] = {
        {-1, "B", 7}, {0, "Default", 0}, {1, "F", 9}, {2, "<unknown layer>", 0}, {-2, "<unknown layer>", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(m_Manager.GetSortingLayerNameFromValue(c.value), core::string(c.name));
        EXPECT_EQ(m_Manager.GetSortingLayerUniqueIDFromValue(c.value), c.uniqueID);
    }
    EXPECT_EQ(m_Manager.GetSortingLayerValueFromUniqueID(7), -1);
    EXPECT_EQ(m_Manager.GetSortingLayerValueFromUniqueID(9), 1);
    EXPECT_EQ(m_Manager.GetSortingLayerValueFromUniqueID(1234), 0);
    EXPECT_EQ(m_Manager.GetSortingLayerUniqueIDFromName(core::string("F")), 9u);
    EXPECT_EQ(m_Manager.GetSortingLayerUniqueIDFromName(core::string()), 0u);
    EXPECT_TRUE(m_Manager.IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(m_Manager.IsSortingLayerUniqueIDValid(7));
    EXPECT_FALSE(m_Manager.IsSortingLayerUniqueIDValid(8));
}

TEST_F(TagManagerTest, AStoredListWithoutTheDefaultLayerGetsOneInFront)
{
    StoredTags stored{{}, BuiltinLayerNames(), {{"Back", 3}, {"Front", 4}}};
    dynamic_array<uint8_t> bytes = Write(stored);
    Read(m_Manager, bytes);
    ASSERT_EQ(m_Manager.GetSortingLayers().size(), 3u);
    EXPECT_EQ(m_Manager.GetSortingLayers()[0].name, core::string("Default"));
    EXPECT_EQ(m_Manager.GetDefaultSortingLayerIndex(), 0);
    EXPECT_EQ(m_Manager.GetSortingLayerValueFromUniqueID(4), 2);
}

TEST_F(TagManagerTest, TheConvertingReaderTakesVersionOneLayerFields)
{
    StoredTagsVersion1 old;
    old.layers[0] = "NotDefault";
    old.layers[12] = "Twelve";
    TypeTree tree;
    {
        TypeTreeGenerator generator(0, tree, &old, sizeof(old));
        generator.BeginTransfer("Base", "TagManager", nullptr, 0);
        old.Transfer(generator);
        generator.EndTransfer();
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    old.Transfer(writer);
    ASSERT_TRUE(writer.CompleteWriting());

    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    static_cast<Object&>(m_Manager).TransferVirtual(reader);

    EXPECT_EQ(m_Manager.StringToTag(core::string("Enemy")), 20000);
    EXPECT_EQ(m_Manager.LayerToString(12), core::string("Twelve"));
    EXPECT_EQ(m_Manager.StringToLayer(core::string("Twelve")), 12);
    // Layers 0 to 7 never take stored names.
    EXPECT_EQ(m_Manager.StringToLayer(core::string("NotDefault")), -1);
    EXPECT_EQ(m_Manager.GetSortingLayers().size(), 1u);
}
} // namespace
