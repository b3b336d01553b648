#include "Runtime/objects/tests/gameobject/GameObjectTestSupport.h"

#include <cstring>

#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
using ::testing::ElementsAre;

class GameObjectTransfer : public GameObjectFixture
{
protected:
    static dynamic_array<uint8_t> Write(Object& object, uint32_t options = 0)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(options, sink);
        object.TransferVirtual(writer);
        EXPECT_TRUE(writer.CompleteWriting());
        return bytes;
    }
    static void Read(Object& object, dynamic_array<uint8_t> bytes, uint32_t options = 0)
    {
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(options, source, 0, bytes.size());
        object.TransferVirtual(reader);
        reader.EndReading();
    }
};

// Swaps every reference to one identifier for another.
class Swap : public GenerateIDFunctor
{
public:
    Swap(int32_t from, int32_t to) : m_From(from), m_To(to) {}
    int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) noexcept override
    {
        flags.push_back(metaFlags);
        return instanceID == m_From ? m_To : instanceID;
    }
    std::vector<uint32_t> flags;

private:
    int32_t m_From;
    int32_t m_To;
};

TEST_F(GameObjectTransfer, RoundTripRestoresFieldsAndTypeIndicesFromResolvedComponents)
{
    GameObject& source = Make("Pitcher");
    Recorder& recorder = AddRecorder(source);
    source.SetLayer(9);
    source.SetTag(4);
    const dynamic_array<uint8_t> bytes = Write(source);
    // count, two references of 12 bytes, layer, name (length, 7 bytes, 1 byte padding), tag, switch, padding
    EXPECT_EQ(bytes.size(), 4u + 24u + 4u + 12u + 4u);

    GameObject& copy = MakeBare("");
    Read(copy, bytes);

    EXPECT_STREQ(copy.GetName(), "Pitcher");
    EXPECT_EQ(copy.GetLayer(), 9u);
    EXPECT_EQ(copy.GetTag(), 4);
    EXPECT_TRUE(copy.IsSelfActive());
    ASSERT_EQ(copy.GetComponentCount(), 2u);
    EXPECT_EQ(copy.GetComponentPtrAtIndex(1), &recorder);
    EXPECT_EQ(copy.GetComponentTypeIndexAtIndex(0), int32_t(Transform::GetTypeStatic()->runtimeTypeIndex));
    EXPECT_EQ(copy.GetComponentTypeIndexAtIndex(1), int32_t(Recorder::GetTypeStatic()->runtimeTypeIndex));
    // The copy only references the source's components; it must not own them at teardown.
    copy.GetComponentContainerInternal().clear();
}

TEST_F(GameObjectTransfer, OwnerLinkOptionLeavesComponentListOut)
{
    GameObject& source = Make("P");
    AddRecorder(source);
    const dynamic_array<uint8_t> bytes = Write(source, kSkipOwnerLinks);
    EXPECT_EQ(bytes.size(), 4u + 8u + 4u);

    Recorder& recorder = *source.QueryComponent<Recorder>();
    EXPECT_EQ(Write(recorder, kSkipOwnerLinks).size(), 0u);
    EXPECT_EQ(Write(recorder).size(), 12u);
}

TEST_F(GameObjectTransfer, ImplausibleComponentCountStopsAtTheEndOfTheData)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    const int32_t count = 0x7fffffff;
    bytes.resize_uninitialized(sizeof(count) + 12);
    std::memcpy(bytes.data(), &count, sizeof(count));
    std::memset(bytes.data() + sizeof(count), 0, 12);

    GameObject& copy = MakeBare("copy");
    Read(copy, bytes);

    EXPECT_LE(copy.GetComponentCount(), 2u);
    EXPECT_LT(copy.GetComponentContainer().capacity(), 1024u);
    copy.GetComponentContainerInternal().clear();
}

TEST_F(GameObjectTransfer, ReferencesToObjectsOfAnotherKindAreReadAsNull)
{
    GameObject& notAComponent = MakeBare("not a component");
    Recorder& notAnOwner = Produce<Recorder>();
    GameObject& owner = Make("owner");

    // One list entry naming a game object, then layer, empty name, tag, switch and padding.
    dynamic_array<uint8_t> list(kMemTempAlloc);
    auto append = [&list](const auto& value)
    {
        const size_t at = list.size();
        list.resize_uninitialized(at + sizeof(value));
        std::memcpy(list.data() + at, &value, sizeof(value));
    };
    append(int32_t(1));
    append(notAComponent.GetInstanceID());
    append(int64_t(0));
    append(uint32_t(0));
    append(int32_t(0));
    append(uint32_t(0));
    GameObject& copy = MakeBare("copy");
    Read(copy, list);
    ASSERT_EQ(copy.GetComponentCount(), 1u);
    EXPECT_EQ(copy.GetComponentPtrAtIndex(0), nullptr);
    EXPECT_EQ(copy.GetComponentTypeIndexAtIndex(0), 0);
    copy.GetComponentContainerInternal().clear();

    Recorder& attached = AddRecorder(owner);
    const dynamic_array<uint8_t> ownerLink = Write(attached);
    Recorder& reader = Produce<Recorder>();
    Read(reader, ownerLink);
    EXPECT_EQ(reader.GetGameObjectPtr(), &owner);
    Read(reader, Write(notAnOwner));
    EXPECT_EQ(reader.GetGameObjectPtr(), nullptr);

    list.clear();
    append(notAnOwner.GetInstanceID());
    append(int64_t(0));
    Read(reader, list);
    EXPECT_EQ(reader.GetGameObjectPtr(), nullptr);
    DeleteObjectInternal(&reader);
    DeleteObjectInternal(&notAnOwner);
}

TEST_F(GameObjectTransfer, RemapperRewritesComponentsAndTheirTypeIndices)
{
    GameObject& object = Make("object");
    Recorder& first = AddRecorder(object);
    SubRecorder& replacement =
        *static_cast<SubRecorder*>(AddComponentByType(MakeBare("other"), SubRecorder::GetTypeStatic()));
    Swap swap(first.GetInstanceID(), replacement.GetInstanceID());
    PPtrRemapTransfer remap(0, swap, true);

    object.TransferVirtual(remap);

    EXPECT_EQ(object.GetComponentPtrAtIndex(1), &replacement);
    EXPECT_EQ(object.GetComponentTypeIndexAtIndex(1),
              int32_t(SubRecorder::GetTypeStatic()->runtimeTypeIndex));
    EXPECT_THAT(swap.flags, ElementsAre(0x41u, 0x41u));
    // Put the list back so each object is destroyed once.
    object.GetComponentContainerInternal()[1] = MakeComponentPair(&first);
}

TEST_F(GameObjectTransfer, TypeTreeDescribesVersionFiveLayout)
{
    GameObject& object = Make("object");
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);

    std::vector<std::string> nodes;
    for (size_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        TypeTreeIterator it(&tree, i);
        nodes.push_back(std::to_string(it.Depth()) + " " + it.Type() + " " + it.Name());
    }
    // The field nodes in order; a string's own inner nodes may sit between them.
    const char* const expected[] = {
        "0 GameObject Base",    "1 vector m_Component",        "2 Array Array",
        "3 ComponentPair data", "4 PPtr<Component> component", "5 int m_FileID",
        "5 SInt64 m_PathID",    "1 unsigned int m_Layer",      "1 string m_Name",
        "1 UInt16 m_Tag",       "1 bool m_IsActive",
    };
    size_t matched = 0;
    for (const std::string& node : nodes)
        if (matched < std::size(expected) && node == expected[matched])
            ++matched;
    EXPECT_EQ(matched, std::size(expected)) << ::testing::PrintToString(nodes);

    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.Version(), 5);
    EXPECT_EQ(root.FindChildPath("m_Component").MetaFlags() & 0x41u, 0x41u);
    EXPECT_EQ(root.FindChildPath("m_Layer").ByteSize(), 4);
    EXPECT_EQ(root.FindChildPath("m_Tag").ByteSize(), 2);
    EXPECT_EQ(root.FindChildPath("m_IsActive").ByteSize(), 1);
}
// The layout of files written before the component list had a pair type of its own.
struct GameObjectV4
{
    struct Pair
    {
        int32_t first = 0;
        PPtr<Vemro::Component> second;
        static const char* GetTypeString() noexcept { return "pair"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            transfer.Transfer(second, "second");
        }
    };
    int16_t version = 4;
    dynamic_array<Pair> components{kMemTempAlloc};
    uint32_t layer = 0;
    core::string name;
    uint16_t tag = 0;
    bool active = false;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(components, "m_Component");
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(tag, "m_Tag");
        transfer.Transfer(active, "m_IsActive");
        transfer.Align();
    }
};

TEST_F(GameObjectTransfer, OlderListFormIsConvertedAndOldAssetsBecomeActive)
{
    GameObject& owner = Make("owner");
    Recorder& recorder = AddRecorder(owner);

    struct Case
    {
        int16_t version;
        bool persistent;
        bool expectActive;
    };
    for (const Case& c : {Case{4, true, false}, Case{3, true, true}, Case{3, false, false}})
    {
        GameObjectV4 old;
        old.version = c.version;
        old.components.push_back(GameObjectV4::Pair{77, PPtr<Vemro::Component>(&recorder)});
        old.components.push_back(GameObjectV4::Pair{5, PPtr<Vemro::Component>()});
        old.layer = 3;
        old.name = "Catcher";

        TypeTree tree;
        TypeTreeGenerator generator(0, tree, &old, sizeof(old));
        generator.BeginTransfer("Base", "GameObject", nullptr, 0);
        old.Transfer(generator);
        generator.EndTransfer();
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        old.Transfer(writer);
        ASSERT_TRUE(writer.CompleteWriting());

        GameObject& copy = MakeBare("");
        copy.SetIsPersistent(c.persistent);
        MemoryCacheReader source(bytes);
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemBaseObject);
        copy.TransferVirtual(reader);
        copy.SetIsPersistent(false);

        ASSERT_EQ(copy.GetComponentCount(), 1u) << c.version;
        EXPECT_EQ(copy.GetComponentPtrAtIndex(0), &recorder);
        EXPECT_EQ(copy.GetComponentTypeIndexAtIndex(0), int32_t(Recorder::GetTypeStatic()->runtimeTypeIndex));
        EXPECT_EQ(copy.GetLayer(), 3u);
        EXPECT_STREQ(copy.GetName(), "Catcher");
        EXPECT_EQ(copy.IsSelfActive(), c.expectActive) << c.version << " " << c.persistent;
        copy.GetComponentContainerInternal().clear();
    }
}
} // namespace
