#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"

namespace
{
class ShaderRuntime : public testing::Environment
{
public:
    void SetUp() override { ExecuteRuntimeInitializers(); }
    void TearDown() override { ExecuteRuntimeCleanups(); }
};
const testing::Environment* const gShaderRuntime = testing::AddGlobalTestEnvironment(new ShaderRuntime);

ShaderPropertySheet* MakeMixedSheet()
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetMatrix(3, Matrix4x4f::identity);
    sheet->SetFloat(1, 0.5f);
    TexEnvValue texture;
    texture.textureID = TextureID(44);
    texture.dimension = 2;
    sheet->SetTexture(4, texture);
    const Vector4f vectors[2] = {Vector4f(1.f, 2.f, 3.f, 4.f), Vector4f(5.f, 6.f, 7.f, 8.f)};
    sheet->SetVectorArray(2, vectors, 2);
    sheet->SetBuffer(5, ComputeBufferID(9));
    return sheet;
}

TEST(ShaderPropertySheets, GroupPropertiesByKindWithOffsetAndArraySizeDescriptors)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    ASSERT_EQ(sheet->GetPropertyCount(), 5);
    const int32_t byPosition[] = {1, 2, 3, 4, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sheet->GetNameAt(i), byPosition[i]) << "floats, vectors, matrices, textures, buffers";
    const int vectors = sheet->FindPropertyIndex(2, kShaderPropVector);
    EXPECT_EQ(vectors, 1);
    EXPECT_EQ(sheet->GetArraySizeAt(vectors), 2u);
    EXPECT_EQ(sheet->GetArraySizeAt(0), 0u) << "a plain value is not an array";
    EXPECT_EQ(sheet->FindPropertyIndex(2, kShaderPropFloat), -1) << "lookups stay inside the kind";
    Vector4f second;
    std::memcpy(&second, sheet->GetValueAt(vectors) + 16, 16);
    EXPECT_EQ(second, Vector4f(5.f, 6.f, 7.f, 8.f));

    // A new size for an existing array moves it; the other values stay.
    const float three[3] = {1.f, 2.f, 3.f};
    sheet->SetFloatArray(1, three, 3);
    EXPECT_EQ(sheet->GetArraySizeAt(0), 3u);
    float last;
    std::memcpy(&last, sheet->GetValueAt(0) + 8, 4);
    EXPECT_EQ(last, 3.f);
    std::memcpy(&second, sheet->GetValueAt(vectors) + 16, 16);
    EXPECT_EQ(second, Vector4f(5.f, 6.f, 7.f, 8.f));
    sheet->Release();
}

TEST(ShaderPropertySheets, SerializeIntoTheAnnouncedSizeAndReadBackTheSameSheet)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    const size_t size = sheet->GetSerializedSize();
    EXPECT_EQ(size, sheet->GetValueByteCount() + 4u * 5 + 4u * 5 + 32);
    std::vector<uint8_t> bytes(size);
    EXPECT_FALSE(sheet->Serialize(bytes.data(), size - 1));
    ASSERT_TRUE(sheet->Serialize(bytes.data(), size));
    ShaderPropertySheet* copy = ShaderPropertySheet::ReadSerialized(bytes.data(), size, kMemTest);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPropertyCount(), sheet->GetPropertyCount());
    EXPECT_EQ(copy->GetLayoutHash(), sheet->GetLayoutHash());
    for (int i = 0; i < sheet->GetPropertyCount(); ++i)
    {
        EXPECT_EQ(copy->GetNameAt(i), sheet->GetNameAt(i));
        EXPECT_EQ(copy->GetDescAt(i), sheet->GetDescAt(i));
        const size_t bytes =
            ShaderPropertySheet::GetElementSize(sheet->GetKindAt(i)) * sheet->GetElementCountAt(i);
        EXPECT_EQ(std::memcmp(copy->GetValueAt(i), sheet->GetValueAt(i), bytes), 0) << "property " << i;
    }
    copy->Release();

    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemTest);
    std::vector<uint8_t> emptyBytes(empty->GetSerializedSize());
    ASSERT_EQ(emptyBytes.size(), 32u);
    empty->Serialize(emptyBytes.data(), emptyBytes.size());
    ShaderPropertySheet* emptyCopy =
        ShaderPropertySheet::ReadSerialized(emptyBytes.data(), emptyBytes.size(), kMemTest);
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_TRUE(emptyCopy->IsEmpty());
    emptyCopy->Release();
    empty->Release();
    sheet->Release();
}

TEST(ShaderPropertySheets, RefuseSerializedBytesThatAreNotAWellFormedSheet)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    std::vector<uint8_t> good(sheet->GetSerializedSize());
    sheet->Serialize(good.data(), good.size());
    sheet->Release();
    struct Case
    {
        const char* name;
        size_t offset; // of a 32-bit word to replace; SIZE_MAX: cut the last byte instead
        uint32_t value;
    };
    const Case cases[] = {
        {"cut short", SIZE_MAX, 0},
        {"a property count beyond the bytes", 0, 1000},
        {"boundaries that fall", 8 + 4 * 2, 0},
        {"a value offset beyond the values", 32 + 20 + 4 * 2, 0xfff00u},
        {"a misaligned offset", 32 + 20, 2},
        {"bits above the array size", 32 + 20, 0xc0000000u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = good;
        if (c.offset == SIZE_MAX)
            bad.pop_back();
        else
            std::memcpy(bad.data() + c.offset, &c.value, 4);
        LogCapture log;
        EXPECT_EQ(ShaderPropertySheet::ReadSerialized(bad.data(), bad.size(), kMemTest), nullptr);
        EXPECT_NE(log.Take().find("malformed"), std::string::npos);
    }
}
} // namespace
