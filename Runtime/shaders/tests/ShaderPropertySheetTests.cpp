#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/ShaderPropertyName.h"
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

// One float, a two-vector array, a matrix, a texture with its three companion vectors, a buffer.
const int kMixedSheetCount = 8;

ShaderPropertySheet* MakeMixedSheet()
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetMatrix(3, Matrix4x4f::identity);
    sheet->SetFloat(1, 0.5f);
    ShaderTextureInfo texture;
    texture.textureID = TextureID(44);
    texture.dimension = 2;
    sheet->SetTextureID(4, texture);
    const Vector4f vectors[2] = {Vector4f(1.f, 2.f, 3.f, 4.f), Vector4f(5.f, 6.f, 7.f, 8.f)};
    sheet->SetVectorArray(2, vectors, 2);
    sheet->SetBuffer(5, ComputeBufferID(9));
    return sheet;
}

TEST(ShaderPropertySheets, GroupPropertiesByKindWithOffsetAndArraySizeDescriptors)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    ASSERT_EQ(sheet->GetPropertyCount(), kMixedSheetCount);
    // The texture, set before the vector array, put its three companion vectors first.
    const int32_t byPosition[] = {1, 2, 3, 4, 5};
    const int positions[] = {0, 4, 5, 6, 7};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sheet->GetNameAt(positions[i]), byPosition[i])
            << "floats, vectors, matrices, textures, buffers";
    const int vectors = sheet->FindPropertyIndex(2, kShaderPropVector);
    EXPECT_EQ(vectors, 4);
    EXPECT_EQ(sheet->GetArraySizeAt(vectors), 2u);
    EXPECT_EQ(sheet->GetArraySizeAt(0), 0u) << "a plain value is not an array";
    EXPECT_EQ(sheet->FindPropertyIndex(2, kShaderPropFloat), -1) << "lookups stay inside the kind";
    Vector4f second;
    std::memcpy(&second, sheet->GetValueAt(vectors) + 16, 16);
    EXPECT_EQ(second, Vector4f(5.f, 6.f, 7.f, 8.f));

    // Adding a float after a vector moves the vector's index up, never its bytes.
    const uint32_t vectorOffset = sheet->GetDescAt(vectors) & kShaderPropOffsetMask;
    sheet->SetFloat(6, 2.f);
    EXPECT_EQ(sheet->FindPropertyIndex(2, kShaderPropVector), vectors + 1);
    EXPECT_EQ(sheet->GetDescAt(vectors + 1) & kShaderPropOffsetMask, vectorOffset);
    sheet->Release();
}

TEST(ShaderPropertySheets, SerializeIntoTheAnnouncedSizeAndReadBackTheSameSheet)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    const size_t size = sheet->GetFlattenedSize();
    EXPECT_EQ(size, sheet->GetValueByteCount() + 8u * kMixedSheetCount + 32);
    std::vector<uint8_t> bytes(size);
    EXPECT_FALSE(sheet->Flatten(bytes.data(), size - 1));
    ASSERT_TRUE(sheet->Flatten(bytes.data(), size));
    ShaderPropertySheet* copy = ShaderPropertySheet::Unflatten(bytes.data(), size, kMemTest);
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
    std::vector<uint8_t> emptyBytes(empty->GetFlattenedSize());
    ASSERT_EQ(emptyBytes.size(), 32u);
    empty->Flatten(emptyBytes.data(), emptyBytes.size());
    ShaderPropertySheet* emptyCopy =
        ShaderPropertySheet::Unflatten(emptyBytes.data(), emptyBytes.size(), kMemTest);
    ASSERT_NE(emptyCopy, nullptr);
    EXPECT_TRUE(emptyCopy->IsEmpty());
    emptyCopy->Release();
    empty->Release();
    sheet->Release();
}

TEST(ShaderPropertySheets, RefuseSerializedBytesThatAreNotAWellFormedSheet)
{
    ShaderPropertySheet* sheet = MakeMixedSheet();
    std::vector<uint8_t> good(sheet->GetFlattenedSize());
    sheet->Flatten(good.data(), good.size());
    sheet->Release();
    struct Case
    {
        const char* name;
        size_t offset; // of a 32-bit word to replace; SIZE_MAX: cut the last byte instead
        uint32_t value;
    };
    const Case cases[] = {
        {"cut short", SIZE_MAX, 0},
        {"a property count beyond the bytes", 20, 1000},
        {"boundaries that fall", 16, 0},
        {"boundaries that do not start at 0", 0, 1},
        {"a value offset beyond the values", 24 + 4 * kMixedSheetCount + 4 * 2, 0xfff00u},
        {"a misaligned offset", 24 + 4 * kMixedSheetCount, 2},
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
        EXPECT_EQ(ShaderPropertySheet::Unflatten(bad.data(), bad.size(), kMemTest), nullptr);
        EXPECT_NE(log.Take().find("malformed"), std::string::npos);
    }
}

TEST(ShaderPropertySheets, HashCoversLayoutThenValuesAndSurvivesTheFlattenedForm)
{
    ShaderPropertySheet* empty = ShaderPropertySheet::Create(kMemTest);
    EXPECT_EQ(empty->ComputeHash(), 0u);
    EXPECT_EQ(empty->GetStoredLayoutHash(), 0u);
    empty->Release();

    ShaderPropertySheet* sheet = MakeMixedSheet();
    const uint32_t hash = sheet->ComputeHash();
    EXPECT_NE(hash, 0u);
    const uint32_t layout = sheet->GetStoredLayoutHash();

    std::vector<uint8_t> bytes(sheet->GetFlattenedSize());
    ASSERT_TRUE(sheet->Flatten(bytes.data(), bytes.size()));
    ShaderPropertySheet* copy = ShaderPropertySheet::Unflatten(bytes.data(), bytes.size(), kMemTest);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetHash(), hash) << "the hashes travel with the flattened form";
    EXPECT_EQ(copy->GetStoredLayoutHash(), layout);
    EXPECT_EQ(copy->ComputeHash(), hash);

    // A changed value moves the full hash only; a new property moves both.
    copy->SetFloat(1, 0.75f);
    EXPECT_NE(copy->ComputeHash(), hash);
    EXPECT_EQ(copy->GetStoredLayoutHash(), layout);
    copy->SetFloat(77, 0.f);
    copy->ComputeHash();
    EXPECT_NE(copy->GetStoredLayoutHash(), layout);
    copy->Release();
    sheet->Release();
}

TEST(ShaderPropertySheets, ArraysAreCappedAtCreationAndNeverGrow)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    const int32_t big = ShaderPropertyName::GetID("_BigArray");
    std::vector<float> values(2000, 1.f);
    {
        LogCapture log;
        const int index = sheet->SetArray(big, kShaderPropFloat, values.data(), 2000);
        ASSERT_GE(index, 0);
        EXPECT_EQ(sheet->GetArraySizeAt(index), 1023u) << "capped at 1023, not 1024";
        EXPECT_NE(
            log.Take().find("Property (_BigArray) exceeds maximum allowed array size (2000). Cap to (1023)."),
            std::string::npos);
    }
    const int32_t small = ShaderPropertyName::GetID("_SmallArray");
    sheet->SetArray(small, kShaderPropVector, nullptr, 16);
    {
        LogCapture log;
        std::vector<Vector4f> many(1023, Vector4f(1.f, 2.f, 3.f, 4.f));
        const int index = sheet->SetArray(small, kShaderPropVector, many.data(), 1023);
        EXPECT_EQ(sheet->GetArraySizeAt(index), 16u);
        Vector4f last;
        std::memcpy(&last, sheet->GetValueAt(index) + 15 * 16, 16);
        EXPECT_EQ(last, Vector4f(1.f, 2.f, 3.f, 4.f)) << "the first 16 elements are still written";
        EXPECT_NE(
            log.Take().find(
                "Property (_SmallArray) exceeds previous array size (1023 vs 16). Cap to previous size."),
            std::string::npos);
    }
    EXPECT_EQ(sheet->SetArray(ShaderPropertyName::GetID("_NoArray"), kShaderPropFloat, values.data(), 0), -1);
    EXPECT_EQ(sheet->FindPropertyIndex(ShaderPropertyName::GetID("_NoArray"), kShaderPropFloat), -1);
    sheet->Release();
}

TEST(ShaderPropertySheets, ValuesEndingPastTheOffsetLimitAreRefused)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    // 16 arrays of 1023 matrices fill 1,047,552 bytes; the next one cannot start in 20 bits.
    for (int32_t name = 0; name < 16; ++name)
        ASSERT_GE(sheet->SetArray(100 + name, kShaderPropMatrix, nullptr, 1023), 0);
    LogCapture log;
    EXPECT_EQ(sheet->SetArray(200, kShaderPropMatrix, nullptr, 1023), -1);
    sheet->SetVector(201, Vector4f(1.f, 1.f, 1.f, 1.f));
    EXPECT_EQ(sheet->FindPropertyIndex(201, kShaderPropVector), 0) << "small values still fit";
    sheet->SetFloatArray(202, nullptr, 300);
    EXPECT_EQ(sheet->FindPropertyIndex(202, kShaderPropFloat), -1);
    EXPECT_NE(log.Take().find("exceed the sheet's capacity"), std::string::npos);
    EXPECT_LE(sheet->GetValueByteCount(), size_t(0xfffff));
    sheet->Release();
}

TEST(ShaderPropertySheets, LookupsFallBackLocalGlobalBuiltinThenDefault)
{
    ShaderPropertySheet* local = ShaderPropertySheet::Create(kMemTest);
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTest);
    const int32_t both = ShaderPropertyName::GetID("_InBoth");
    const int32_t globalOnly = ShaderPropertyName::GetID("_GlobalOnly");
    const int32_t nowhere = ShaderPropertyName::GetID("_Nowhere");
    const int32_t time = ShaderPropertyName::GetID("_Time");
    local->SetVector(both, Vector4f(1.f, 0.f, 0.f, 1.f));
    global->SetVector(both, Vector4f(0.f, 1.f, 0.f, 1.f));
    global->SetVector(globalOnly, Vector4f(0.f, 0.f, 1.f, 1.f));
    BuiltinShaderParamValues builtins;
    builtins.SetVector(ShaderPropertyName::GetBuiltinIndex(time), Vector4f(0.5f, 10.f, 20.f, 30.f));

    struct Case
    {
        int32_t name;
        ShaderPropertySource source;
        Vector4f value;
    };
    const Case cases[] = {
        {both, kShaderPropSourceLocal, Vector4f(1.f, 0.f, 0.f, 1.f)},
        {globalOnly, kShaderPropSourceGlobal, Vector4f(0.f, 0.f, 1.f, 1.f)},
        {time, kShaderPropSourceBuiltin, Vector4f(0.5f, 10.f, 20.f, 30.f)},
        {nowhere, kShaderPropSourceDefault, Vector4f(0.f, 0.f, 0.f, 0.f)},
        {-1, kShaderPropSourceNone, Vector4f(0.f, 0.f, 0.f, 0.f)},
    };
    for (const Case& c : cases)
    {
        const ShaderPropertyLookup found =
            ShaderPropertySheet::LookupVector(local, global, &builtins, c.name);
        EXPECT_EQ(found.source, c.source) << ShaderPropertyName::GetName(c.name);
        Vector4f value;
        std::memcpy(&value, found.value, sizeof(value));
        EXPECT_EQ(value, c.value) << ShaderPropertyName::GetName(c.name);
    }
    const ShaderPropertyLookup matrix = ShaderPropertySheet::LookupMatrix(local, global, &builtins, nowhere);
    EXPECT_EQ(std::memcmp(matrix.value, &Matrix4x4f::identity, sizeof(Matrix4x4f)), 0)
        << "matrices default to identity";

    // A zero buffer handle in the local sheet does not hide the global one.
    local->SetBuffer(globalOnly, ComputeBufferID(0));
    global->SetBuffer(globalOnly, ComputeBufferID(7));
    const ShaderPropertyLookup buffer = ShaderPropertySheet::LookupBuffer(local, global, globalOnly);
    EXPECT_EQ(buffer.source, kShaderPropSourceGlobal);
    EXPECT_EQ(*static_cast<const int32_t*>(buffer.value), 7);
    local->Release();
    global->Release();
}

TEST(ShaderPropertySheets, ComponentWritesStartFromTheDefaultAndReservedArraysStayPut)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    const int32_t color = ShaderPropertyName::GetID("_ComponentColor");
    sheet->SetVectorComponent(color, 1, 0.25f, Vector4f(1.f, 2.f, 3.f, 4.f));
    const int index = sheet->FindPropertyIndex(color, kShaderPropVector);
    ASSERT_GE(index, 0);
    EXPECT_EQ(sheet->GetVector(index), Vector4f(1.f, 0.25f, 3.f, 4.f));
    sheet->SetVectorComponent(color, 3, 9.f, Vector4f(0.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(sheet->GetVector(index), Vector4f(1.f, 0.25f, 3.f, 9.f))
        << "an existing vector keeps its values";
    sheet->SetVectorComponent(color, 4, 1.f, Vector4f(0.f, 0.f, 0.f, 0.f));
    EXPECT_EQ(sheet->GetVector(index), Vector4f(1.f, 0.25f, 3.f, 9.f)) << "component 4 does not exist";
    EXPECT_TRUE(sheet->HasProperty(color));
    EXPECT_FALSE(sheet->HasProperty(ShaderPropertyName::GetID("_NotInTheSheet")));

    const int32_t reserved = ShaderPropertyName::GetID("_Reserved");
    sheet->ReserveArray(reserved, kShaderPropMatrix, 0);
    EXPECT_EQ(sheet->FindPropertyIndex(reserved, kShaderPropMatrix), -1);
    sheet->ReserveArray(reserved, kShaderPropMatrix, 8);
    sheet->ReserveArray(reserved, kShaderPropMatrix, 20);
    EXPECT_EQ(sheet->GetArraySizeAt(sheet->FindPropertyIndex(reserved, kShaderPropMatrix)), 8u);

    ShaderTextureInfo texture;
    texture.textureID = TextureID(3);
    sheet->SetTextureID(ShaderPropertyName::GetID("_Tex"), texture);
    const int offset = sheet->FindTextureValue(ShaderPropertyName::GetID("_Tex"));
    ASSERT_GE(offset, 0);
    const int texIndex = sheet->FindPropertyIndex(ShaderPropertyName::GetID("_Tex"), kShaderPropTexture);
    EXPECT_EQ(uint32_t(offset), sheet->GetDescAt(texIndex) & kShaderPropOffsetMask);
    ShaderTextureBinding stored;
    std::memcpy(&stored, sheet->GetValueAt(texIndex), sizeof(stored));
    EXPECT_EQ(stored.textureID.m_ID, 3);
    EXPECT_EQ(sheet->FindTextureValue(color), -1);
    sheet->Release();
}
} // namespace

namespace
{
Vector4f SheetVectorNamed(const ShaderPropertySheet& sheet, const char* name)
{
    const int index = sheet.FindPropertyIndex(ShaderPropertyName::GetID(name), kShaderPropVector);
    Vector4f value(-9.f, -9.f, -9.f, -9.f);
    if (index >= 0)
        std::memcpy(&value, sheet.GetValueAt(index), sizeof(value));
    return value;
}

ShaderTextureBinding SheetBindingNamed(const ShaderPropertySheet& sheet, const char* name)
{
    const int index = sheet.FindPropertyIndex(ShaderPropertyName::GetID(name), kShaderPropTexture);
    return index >= 0 ? sheet.GetTextureBindingAt(index) : ShaderTextureBinding();
}
} // namespace

TEST(ShaderPropertySheetTextures, NewTexturePropertiesGetAFreshRecordAndMarkedCompanions)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetFloat(ShaderPropertyName::GetID("_Before"), 2.f);
    // A companion the shader declares itself is reused, not doubled.
    sheet->SetVector(ShaderPropertyName::GetID("_Albedo_ST"), Vector4f(3.f, 3.f, 3.f, 3.f));
    const int32_t white = ShaderPropertyName::GetID("white");
    const int index = sheet->AddTextureProperty(ShaderPropertyName::GetID("_Albedo"), kTexDim2D, white);
    ASSERT_GE(index, 0);
    EXPECT_EQ(sheet->GetKindAt(index), kShaderPropTexture);
    const ShaderTextureBinding record = sheet->GetTextureBindingAt(index);
    EXPECT_EQ(record.textureID.m_ID, 0);
    EXPECT_EQ(record.dimension, 0);
    EXPECT_EQ(record.declaredDimension, kTexDim2D);
    EXPECT_EQ(record.vrUsage, 0);
    EXPECT_EQ(record.defaultTextureName, white);
    EXPECT_EQ(record.scaleOffsetIndex, 0) << "the declared vector came first";
    EXPECT_EQ(record.texelSizeIndex, 1);
    EXPECT_EQ(record.decodeIndex, 2);
    EXPECT_EQ(sheet->GetKindEnd(kShaderPropVector) - sheet->GetKindBegin(kShaderPropVector), 3);

    const struct
    {
        const char* name;
        Vector4f value;
    } companions[] = {
        {"_Albedo_ST", Vector4f(1.f, 1.f, 0.f, 0.f)},
        {"_Albedo_TexelSize", Vector4f(1.f, 1.f, 1.f, 1.f)},
        {"_Albedo_HDR", Vector4f(1.f, 1.f, 0.f, 0.f)},
    };
    for (const auto& c : companions)
    {
        const int at = sheet->FindPropertyIndex(ShaderPropertyName::GetID(c.name), kShaderPropVector);
        ASSERT_GE(at, 0) << c.name;
        EXPECT_NE(sheet->GetDescAt(at) & kShaderPropCompanionBit, 0u) << c.name;
        EXPECT_EQ(SheetVectorNamed(*sheet, c.name), c.value) << c.name;
    }
    float before;
    std::memcpy(
        &before,
        sheet->GetValueAt(sheet->FindPropertyIndex(ShaderPropertyName::GetID("_Before"), kShaderPropFloat)),
        4);
    EXPECT_EQ(before, 2.f) << "growing the vector range moves no bytes";
    sheet->Release();
}

TEST(ShaderPropertySheetTextures, SettersWriteTheRecordAndItsCompanions)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetTextureIDAndSize(ShaderPropertyName::GetID("_Sized"), TextureID(12), 100, 60, 0.01f, 0.5f);
    ShaderTextureBinding sized = SheetBindingNamed(*sheet, "_Sized");
    EXPECT_EQ(sized.textureID.m_ID, 12);
    EXPECT_EQ(sized.dimension, kTexDim2D);
    EXPECT_EQ(SheetVectorNamed(*sheet, "_Sized_TexelSize"), Vector4f(0.01f, 0.5f, 100.f, 60.f));
    EXPECT_EQ(SheetVectorNamed(*sheet, "_Sized_HDR"), Vector4f(1.f, 1.f, 0.f, 0.f));

    sheet->SetTextureIDAndSize(ShaderPropertyName::GetID("_Sized"), TextureID(), 100, 60, 0.01f, 0.5f);
    sized = SheetBindingNamed(*sheet, "_Sized");
    EXPECT_EQ(sized.textureID.m_ID, 0);
    EXPECT_EQ(sized.dimension, 0);
    EXPECT_EQ(SheetVectorNamed(*sheet, "_Sized_TexelSize"), Vector4f(1.f, 1.f, 1.f, 1.f));

    ShaderTextureInfo cube;
    cube.textureID = TextureID(40);
    cube.dimension = kTexDimCUBE;
    cube.vrUsage = 2;
    cube.texelSize = Vector4f(0.25f, 0.25f, 4.f, 4.f);
    cube.decodeValues = Vector4f(2.f, 3.f, 4.f, 5.f);
    sheet->SetTextureID(ShaderPropertyName::GetID("_Sky"), cube);
    const ShaderTextureBinding sky = SheetBindingNamed(*sheet, "_Sky");
    EXPECT_EQ(sky.dimension, kTexDimCUBE);
    EXPECT_EQ(sky.vrUsage, 2);
    EXPECT_EQ(SheetVectorNamed(*sheet, "_Sky_HDR"), Vector4f(2.f, 3.f, 4.f, 5.f));

    sheet->UpdateTextureInfo(ShaderPropertyName::GetID("_Sky"), TextureID(41), kTexDimCUBE, 0);
    EXPECT_EQ(SheetBindingNamed(*sheet, "_Sky").textureID.m_ID, 41);
    EXPECT_EQ(SheetVectorNamed(*sheet, "_Sky_HDR"), Vector4f(2.f, 3.f, 4.f, 5.f)) << "companions untouched";
    sheet->UpdateTextureInfo(ShaderPropertyName::GetID("_Fresh"), TextureID(7), kTexDim2D, 0);
    EXPECT_EQ(SheetBindingNamed(*sheet, "_Fresh").textureID.m_ID, 7);
    EXPECT_EQ(SheetVectorNamed(*sheet, "_Fresh_ST"), Vector4f(1.f, 1.f, 0.f, 0.f));
    sheet->Release();
}

TEST(ShaderPropertySheetTextures, ScaleAndOffsetSnapOnlyAsPairs)
{
    struct Case
    {
        const char* what;
        Vector4f written;
        Vector4f stored;
    };
    const Case cases[] = {
        {"both scales near 1, one offset far from 0", Vector4f(1.0000005f, 1.f, 0.0000005f, 0.5f),
         Vector4f(1.f, 1.f, 0.0000005f, 0.5f)},
        {"one scale near 1, both offsets near 0", Vector4f(1.0000005f, 1.5f, 0.0000005f, -0.0000005f),
         Vector4f(1.0000005f, 1.5f, 0.f, 0.f)},
        {"outside the tolerance", Vector4f(1.00001f, 1.00001f, 0.00001f, 0.f),
         Vector4f(1.00001f, 1.00001f, 0.00001f, 0.f)},
    };
    for (const Case& c : cases)
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
        sheet->SetTextureScaleOffset(ShaderPropertyName::GetID("_Tiled"), c.written.x, c.written.y,
                                     c.written.z, c.written.w);
        EXPECT_EQ(SheetVectorNamed(*sheet, "_Tiled_ST"), c.stored) << c.what;
        sheet->Release();
    }
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->SetTextureScaleOffsetComponent(ShaderPropertyName::GetID("_Part"), 3, 0.25f);
    EXPECT_EQ(SheetVectorNamed(*sheet, "_Part_ST"), Vector4f(1.f, 1.f, 0.f, 0.25f));
    sheet->SetTextureScaleOffsetComponent(ShaderPropertyName::GetID("_Part"), 0, 2.f);
    EXPECT_EQ(SheetVectorNamed(*sheet, "_Part_ST"), Vector4f(2.f, 1.f, 0.f, 0.25f));
    sheet->Release();
}

TEST(ShaderPropertySheetTextures, AWrongDimensionIsReportedAndBoundAllTheSame)
{
    struct Case
    {
        const char* property;
        int32_t declared;
        int32_t id;
        int32_t dimension;
        const char* message; // null: nothing logged
    };
    const Case cases[] = {
        {"_CubeOn2D", kTexDim2D, 5, kTexDimCUBE,
         "Error assigning cubemap texture to 2D texture property '_CubeOn2D': Dimensions must match"},
        {"_ArrayOn3D", kTexDim3D, 6, kTexDim2DArray,
         "Error assigning texarray texture to 3D texture property '_ArrayOn3D': Dimensions must match"},
        {"_CubeOnAny", kTexDimAny, 5, kTexDimCUBE, nullptr},
        {"_NothingOn2D", kTexDim2D, 0, 0, nullptr},
        {"_Matching", kTexDim3D, 8, kTexDim3D, nullptr},
    };
    for (const Case& c : cases)
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
        const int32_t name = ShaderPropertyName::GetID(c.property);
        sheet->AddTextureProperty(name, c.declared);
        LogCapture log;
        sheet->UpdateTextureInfo(name, TextureID(c.id), c.dimension, 0);
        const std::string text = log.Take();
        if (c.message != nullptr)
            EXPECT_NE(text.find(c.message), std::string::npos) << c.property << ": " << text;
        else
            EXPECT_EQ(text.find("Dimensions must match"), std::string::npos) << c.property;
        const ShaderTextureBinding record = SheetBindingNamed(*sheet, c.property);
        EXPECT_EQ(record.textureID.m_ID, c.id) << c.property;
        EXPECT_EQ(record.dimension, c.dimension) << c.property;
        EXPECT_EQ(record.declaredDimension, c.declared) << c.property;
        sheet->Release();
    }
}

TEST(ShaderPropertySheetTextures, ClearingATextureUnbindsEveryPropertyAndCopiesTakeTheCompanions)
{
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    sheet->UpdateTextureInfo(ShaderPropertyName::GetID("_First"), TextureID(30), kTexDim2D, 0);
    sheet->UpdateTextureInfo(ShaderPropertyName::GetID("_Second"), TextureID(30), kTexDim2D, 0);
    sheet->UpdateTextureInfo(ShaderPropertyName::GetID("_Other"), TextureID(31), kTexDim2D, 0);
    sheet->SetTextureScaleOffset(ShaderPropertyName::GetID("_Other"), 2.f, 3.f, 0.5f, 0.25f);
    sheet->ClearTextureID(TextureID(30));
    EXPECT_EQ(SheetBindingNamed(*sheet, "_First").textureID.m_ID, 0);
    EXPECT_EQ(SheetBindingNamed(*sheet, "_Second").textureID.m_ID, 0);
    EXPECT_EQ(SheetBindingNamed(*sheet, "_Other").textureID.m_ID, 31);

    ShaderPropertySheet* copy = ShaderPropertySheet::Create(kMemTest);
    copy->SetVector(ShaderPropertyName::GetID("_Unrelated"), Vector4f(1.f, 2.f, 3.f, 4.f));
    copy->CopyTextureProperty(*sheet, ShaderPropertyName::GetID("_Other"));
    const ShaderTextureBinding copied = SheetBindingNamed(*copy, "_Other");
    EXPECT_EQ(copied.textureID.m_ID, 31);
    EXPECT_EQ(copied.dimension, kTexDim2D);
    EXPECT_EQ(copied.scaleOffsetIndex, 1) << "indices count in the copy's own vector range";
    EXPECT_EQ(SheetVectorNamed(*copy, "_Other_ST"), Vector4f(2.f, 3.f, 0.5f, 0.25f));
    EXPECT_EQ(SheetVectorNamed(*copy, "_Other_TexelSize"), Vector4f(1.f, 1.f, 1.f, 1.f));
    EXPECT_EQ(SheetVectorNamed(*copy, "_Unrelated"), Vector4f(1.f, 2.f, 3.f, 4.f));
    copy->Release();
    sheet->Release();
}

TEST(ShaderPropertySheetTextures, TextureLookupsFallBackLocalGlobalDefaultSlotThenDefaultRecord)
{
    const int32_t white = ShaderPropertyName::GetID("white");
    ASSERT_TRUE(ShaderPropertyName::IsBuiltin(white));
    BuiltinShaderParamValues builtins;
    TexEnvValue whiteSlot;
    whiteSlot.textureID = TextureID(900);
    whiteSlot.dimension = kTexDim2D;
    builtins.SetTexEnv(ShaderPropertyName::GetBuiltinIndex(white), whiteSlot);

    ShaderPropertySheet* local = ShaderPropertySheet::Create(kMemTest);
    ShaderPropertySheet* global = ShaderPropertySheet::Create(kMemTest);
    const int32_t bound = ShaderPropertyName::GetID("_BoundLocally");
    const int32_t globalOnly = ShaderPropertyName::GetID("_BoundGlobally");
    const int32_t unbound = ShaderPropertyName::GetID("_DefaultsToWhite");
    local->UpdateTextureInfo(bound, TextureID(1), kTexDim2D, 0);
    global->UpdateTextureInfo(bound, TextureID(2), kTexDim2D, 0);
    global->UpdateTextureInfo(globalOnly, TextureID(3), kTexDim3D, 0);
    local->AddTextureProperty(unbound, kTexDim2D, white);

    struct Case
    {
        int32_t name;
        int32_t wanted;
        int32_t id;
        ShaderPropertySource source;
    };
    const Case cases[] = {
        {bound, kTexDim2D, 1, kShaderPropSourceLocal},
        {bound, kTexDimAny, 1, kShaderPropSourceLocal},
        {bound, kTexDim3D, 0, kShaderPropSourceDefault},
        {globalOnly, kTexDim3D, 3, kShaderPropSourceGlobal},
        {unbound, kTexDim2D, 900, kShaderPropSourceBuiltin},
        {unbound, kTexDimCUBE, 0, kShaderPropSourceDefault},
        {white, kTexDim2D, 900, kShaderPropSourceBuiltin},
        {ShaderPropertyName::GetID("_NowhereTexture"), kTexDimCUBE, 0, kShaderPropSourceDefault},
    };
    for (const Case& c : cases)
    {
        const ShaderTextureLookup found =
            ShaderPropertySheet::LookupTextureWithDimension(local, global, &builtins, c.name, c.wanted);
        EXPECT_EQ(found.textureID.m_ID, c.id) << ShaderPropertyName::GetName(c.name) << " " << c.wanted;
        EXPECT_EQ(found.source, c.source) << ShaderPropertyName::GetName(c.name) << " " << c.wanted;
        if (c.source == kShaderPropSourceDefault)
        {
            EXPECT_EQ(found.dimension, c.wanted);
        }
    }
    local->Release();
    global->Release();
}

namespace
{
std::vector<std::string> DynamicSheetNames(const ShaderPropertySheet& sheet)
{
    std::vector<std::string> names;
    for (int i = 0; i < sheet.GetPropertyCount(); ++i)
        names.emplace_back(ShaderPropertyName::GetName(sheet.GetNameAt(i)));
    return names;
}

float DynamicSheetFloatAt(const ShaderPropertySheet& sheet, int index, int element = 0)
{
    float value;
    std::memcpy(&value, sheet.GetValueAt(index) + 4 * element, sizeof(value));
    return value;
}

TEST(DynamicPropertySheets, FlushPutsPendingPropertiesAfterTheirKindKeepingEveryValue)
{
    DynamicPropertySheet* sheet = DynamicPropertySheet::Create(kMemTempAlloc);
    sheet->SetFloat(ShaderPropertyName::GetID("dyn_a"), 1.f);
    sheet->SetFloat(ShaderPropertyName::GetID("dyn_b"), 2.f);
    sheet->SetVector(ShaderPropertyName::GetID("dyn_c"), Vector4f(3.f, 3.f, 3.f, 3.f));
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.m_Data[1] = 4.f;
    sheet->SetMatrix(ShaderPropertyName::GetID("dyn_d"), matrix);
    sheet->SetBuffer(ShaderPropertyName::GetID("dyn_e"), ComputeBufferID(5));

    const int v1 = sheet->AddPendingProperty(ShaderPropertyName::GetID("dyn_v1"), kShaderPropVector, 0);
    const int f = sheet->AddPendingProperty(ShaderPropertyName::GetID("dyn_f"), kShaderPropFloat, 0);
    const int v2 = sheet->AddPendingProperty(ShaderPropertyName::GetID("dyn_v2"), kShaderPropVector, 3);
    EXPECT_EQ(sheet->AddPendingProperty(ShaderPropertyName::GetID("dyn_t"), kShaderPropTexture, 0), -1);
    ASSERT_GE(v1, 0);
    ASSERT_GE(f, 0);
    ASSERT_GE(v2, 0);
    EXPECT_EQ(sheet->GetPendingCount(), 3);
    EXPECT_EQ(sheet->GetPropertyCount(), 5) << "nothing joins before the flush";

    sheet->FlushPendingProperties();
    EXPECT_EQ(sheet->GetPendingCount(), 0);
    const std::vector<std::string> expected = {"dyn_a",  "dyn_b",  "dyn_f", "dyn_c",
                                               "dyn_v1", "dyn_v2", "dyn_d", "dyn_e"};
    EXPECT_EQ(DynamicSheetNames(*sheet), expected);
    const int bounds[][2] = {{kShaderPropFloat, 0},   {kShaderPropVector, 3}, {kShaderPropMatrix, 6},
                             {kShaderPropTexture, 7}, {kShaderPropBuffer, 7}, {kShaderPropKindCount, 8}};
    for (const auto& b : bounds)
        EXPECT_EQ(sheet->GetKindBegin(ShaderPropertyKind(b[0])), b[1]) << "kind " << b[0];

    // Descriptors still find the values that were there, and the reserved bytes of the new ones.
    EXPECT_EQ(DynamicSheetFloatAt(*sheet, 1), 2.f);
    EXPECT_EQ(DynamicSheetFloatAt(*sheet, 3, 2), 3.f);
    EXPECT_EQ(DynamicSheetFloatAt(*sheet, 6, 1), 4.f);
    EXPECT_EQ(int(sheet->GetDescAt(4) & kShaderPropOffsetMask), v1);
    EXPECT_EQ(int(sheet->GetDescAt(2) & kShaderPropOffsetMask), f);
    EXPECT_EQ(sheet->GetArraySizeAt(5), 3u);
    sheet->SetFloat(ShaderPropertyName::GetID("dyn_f"), 6.f);
    EXPECT_EQ(DynamicSheetFloatAt(*sheet, 2), 6.f);
    EXPECT_EQ(sheet->GetPropertyCount(), 8) << "a flushed property is found, not added again";
    const ShaderPropertyLookup buffer =
        ShaderPropertySheet::LookupBuffer(sheet, nullptr, ShaderPropertyName::GetID("dyn_e"));
    EXPECT_EQ(*static_cast<const int32_t*>(buffer.value), 5);
    sheet->Release();
}

TEST(DynamicPropertySheets, FlushIntoAnEmptySheetAndWithNothingPending)
{
    DynamicPropertySheet* sheet = DynamicPropertySheet::Create(kMemTempAlloc);
    sheet->FlushPendingProperties();
    EXPECT_TRUE(sheet->IsEmpty());
    sheet->AddPendingProperty(ShaderPropertyName::GetID("dyn_m"), kShaderPropMatrix, 0);
    sheet->AddPendingProperty(ShaderPropertyName::GetID("dyn_g"), kShaderPropFloat, 0);
    sheet->FlushPendingProperties();
    const std::vector<std::string> expected = {"dyn_g", "dyn_m"};
    EXPECT_EQ(DynamicSheetNames(*sheet), expected);
    EXPECT_EQ(sheet->GetKindBegin(kShaderPropMatrix), 1);
    EXPECT_EQ(sheet->GetKindEnd(kShaderPropMatrix), 2);
    sheet->Release();
}
} // namespace
