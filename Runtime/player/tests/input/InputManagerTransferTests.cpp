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

TEST(InputManagerTransfer, AxisBytesFollowTheStoredOrderWithButtonsAsKeyNames)
{
    std::vector<uint8_t> expected;
    AppendValue<int32_t>(expected, 1); // one axis
    AppendString(expected, "Throw");
    AppendString(expected, "Pitch");
    AppendString(expected, "");
    AppendString(expected, "left");  // negative
    AppendString(expected, "right"); // positive
    AppendString(expected, "");      // alternative negative: no key
    AppendString(expected, "mouse 1");
    AppendValue(expected, 3.f); // gravity
    AppendValue(expected, 0.25f);
    AppendValue(expected, 2.f);
    AppendValue<uint8_t>(expected, 1); // snap
    AppendValue<uint8_t>(expected, 0); // invert
    AppendValue<uint16_t>(expected, 0);
    AppendValue<int32_t>(expected, 0); // type
    AppendValue<int32_t>(expected, 3); // axis
    AppendValue<int32_t>(expected, 2); // joystick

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
