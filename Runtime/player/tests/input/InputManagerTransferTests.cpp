#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/player/InputManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
class InputClassEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses([] { RegisterInputManagerClass(); });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override { ObjectModelRuntimeCleanup(); }
};
const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new InputClassEnvironment);

struct ManagerDeleter
{
    void operator()(InputManager* input) const { DestroyUnregisteredObject(input); }
};
typedef std::unique_ptr<InputManager, ManagerDeleter> InputPtr;

InputPtr MakeInput()
{
    return InputPtr(VEMRO_NEW(InputManager, kMemInput)(kMemInput));
}

dynamic_array<uint8_t> Write(InputManager& input)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(input).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

// The bytes of one stored axis, laid out by hand: strings are a 32-bit length, the characters
// and padding to 4; the two bools are padded to 4 before the integers.
void AppendString(std::vector<uint8_t>& out, const char* text)
{
    const int32_t length = int32_t(std::strlen(text));
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&length);
    out.insert(out.end(), raw, raw + 4);
    out.insert(out.end(), text, text + length);
    while (out.size() % 4 != 0)
        out.push_back(0);
}
template <class T>
void AppendValue(std::vector<uint8_t>& out, T value)
{
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), raw, raw + sizeof(T));
}

// The stored manager with one axis, "Throw", whose two flags hold the given bytes.
std::vector<uint8_t> ThrowAxisBytes(uint8_t snap, uint8_t invert)
{
    std::vector<uint8_t> bytes;
    AppendValue<int32_t>(bytes, 1); // one axis
    AppendString(bytes, "Throw");
    AppendString(bytes, "Pitch");
    AppendString(bytes, "");
    AppendString(bytes, "left");  // negative
    AppendString(bytes, "right"); // positive
    AppendString(bytes, "");      // alternative negative: no key
    AppendString(bytes, "mouse 1");
    AppendValue(bytes, 3.f); // gravity
    AppendValue(bytes, 0.25f);
    AppendValue(bytes, 2.f);
    AppendValue<uint8_t>(bytes, snap);
    AppendValue<uint8_t>(bytes, invert);
    AppendValue<uint16_t>(bytes, 0);
    AppendValue<int32_t>(bytes, 0); // type
    AppendValue<int32_t>(bytes, 3); // axis
    AppendValue<int32_t>(bytes, 2); // joystick
    return bytes;
}

TEST(InputManagerTransfer, AxisBytesFollowTheStoredOrderWithButtonsAsKeyNames)
{
    const std::vector<uint8_t> expected = ThrowAxisBytes(1, 0);

    InputPtr input = MakeInput();
    InputAxis axis("Throw");
    axis.descriptiveName = "Pitch";
    axis.negativeButton = StringToKey("left");
    axis.positiveButton = StringToKey("right");
    axis.altNegativeButton = 37; // a code without a name
    axis.altPositiveButton = StringToKey("mouse 1");
    axis.gravity = 3.f;
    axis.dead = 0.25f;
    axis.sensitivity = 2.f;
    axis.snap = true;
    axis.axis = 3;
    axis.joyNum = 2;
    input->GetAxes().clear();
    input->GetAxes().push_back(axis);

    const dynamic_array<uint8_t> bytes = Write(*input);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);

    // And back: unknown names read as 0; the name hash follows the read name.
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(expected.begin(), expected.end());
    MemoryCacheReader source(data);
    BinaryStreamReader reader(0, source, 0, data.size());
    InputPtr read = MakeInput();
    static_cast<Object&>(*read).TransferVirtual(reader);
    EXPECT_EQ(reader.EndReading(), data.size());
    ASSERT_EQ(read->GetAxes().size(), 1u);
    const InputAxis& back = read->GetAxes()[0];
    EXPECT_STREQ(back.GetName().c_str(), "Throw");
    EXPECT_EQ(back.GetNameHash(), HashAxisName("Throw", 5));
    EXPECT_EQ(back.positiveButton, 275);
    EXPECT_EQ(back.altNegativeButton, 0);
    EXPECT_EQ(back.altPositiveButton, 324);
    EXPECT_EQ(back.dead, 0.25f);
    EXPECT_TRUE(back.snap);
    EXPECT_EQ(back.joyNum, 2);
}

// Data written elsewhere or damaged may hold any byte where a flag is stored; an axis flag must
// still hold exactly true or false, on the plain path (files without type trees) and the
// converting one.
TEST(InputManagerTransfer, AxisFlagStoredAsAnyNonZeroByteReadsAsSet)
{
    const std::vector<uint8_t> stored = ThrowAxisBytes(0x61, 0x00);
    dynamic_array<uint8_t> data(kMemTempAlloc);
    data.assign(stored.begin(), stored.end());
    TypeTree tree;
    GenerateTypeTree(*MakeInput(), tree, 0);

    for (bool converting : {false, true})
    {
        SCOPED_TRACE(converting ? "converting reader" : "plain reader");
        InputPtr read = MakeInput();
        MemoryCacheReader source(data);
        if (converting)
        {
            TypeCheckedReader reader(source);
            reader.SetStoredType(tree.Root(), 0, data.size(), 0, kMemBaseObject);
            static_cast<Object&>(*read).TransferVirtual(reader);
        }
        else
        {
            BinaryStreamReader reader(0, source, 0, data.size());
            static_cast<Object&>(*read).TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), data.size());
        }
        ASSERT_EQ(read->GetAxes().size(), 1u);
        const InputAxis& axis = read->GetAxes()[0];
        uint8_t snap = 0xee;
        uint8_t invert = 0xee;
        std::memcpy(&snap, &axis.snap, 1);
        std::memcpy(&invert, &axis.invert, 1);
        EXPECT_EQ(int(snap), 1);
        EXPECT_EQ(int(invert), 0);
        EXPECT_EQ(axis.joyNum, 2) << "the fields after the flags stay in step";
    }
}

TEST(InputManagerTransfer, TypeTreeNamesTheFieldsInStoredOrder)
{
    InputPtr input = MakeInput();
    TypeTree tree;
    GenerateTypeTree(*input, tree, 0);
    EXPECT_STREQ(tree.Root().Type(), "InputManager");
    EXPECT_EQ(tree.Root().Version(), 2);
    const TypeTreeIterator axis = tree.Root().FindChildPath("m_Axes.Array.data");
    ASSERT_TRUE(axis);
    EXPECT_STREQ(axis.Type(), "InputAxis");
    EXPECT_EQ(axis.Version(), 3);
    std::vector<std::string> names;
    for (TypeTreeIterator field = axis.FirstChild(); field; field = field.NextSibling())
        names.push_back(field.Name());
    EXPECT_EQ(names, (std::vector<std::string>{"m_Name", "descriptiveName", "descriptiveNegativeName",
                                               "negativeButton", "positiveButton", "altNegativeButton",
                                               "altPositiveButton", "gravity", "dead", "sensitivity", "snap",
                                               "invert", "type", "axis", "joyNum"}));
}

TEST(InputManagerTransfer, DataOfTheFirstLayoutGainsSubmitAndCancel)
{
    InputPtr stored = MakeInput();
    stored->GetAxes().resize_initialized(2);
    stored->GetAxes()[0].SetName(core::string("Old A"));
    stored->GetAxes()[1].SetName(core::string("Old B"));
    dynamic_array<uint8_t> bytes = Write(*stored);

    for (int16_t version : {1, 2})
    {
        SCOPED_TRACE(version);
        TypeTree tree;
        GenerateTypeTree(*stored, tree, 0);
        // The stored class version of the manager; the layout of its fields is the same.
        const_cast<TypeTreeNode&>(tree.Root().GetNode()).m_Version = version;
        MemoryCacheReader source(bytes);
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemBaseObject);
        InputPtr read = MakeInput();
        static_cast<Object&>(*read).TransferVirtual(reader);

        std::vector<std::string> names;
        for (const InputAxis& axis : read->GetAxes())
            names.push_back(axis.GetName().c_str());
        if (version == 1)
            EXPECT_EQ(names, (std::vector<std::string>{"Old A", "Old B", "Submit", "Submit", "Cancel"}));
        else
            EXPECT_EQ(names, (std::vector<std::string>{"Old A", "Old B"}));
    }
}
} // namespace
