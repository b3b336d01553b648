// Metal stages made from program blobs the shader builder writes: compiled on the fake device,
// their entry point found or reported, and broken blobs giving an empty program. Parameter values
// from the core's values buffer land in the stage's constant buffer converted to each value type.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Classes/VemroAppController.h"
#include "Platform/ios/ClassRegistry.h"
#include "Platform/metal/Metal.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "TestSupport/LogCapture.h"
#include "tools/shaderbuild/ShaderBuilder.h"

namespace
{
const char* const kVertexSource = "#include <metal_stdlib>\n"
                                  "vertex float4 vertMain(uint id [[vertex_id]]) { return float4(0.0); }\n";

struct ProgramDeleter
{
    void operator()(GpuProgramMetal* program) const noexcept { DeleteWithLabel(program, kMemGfxDevice); }
};
using ProgramPtr = std::unique_ptr<GpuProgramMetal, ProgramDeleter>;

class GpuProgramMetalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mtl::InstallMetalFramework();
        ASSERT_TRUE(host::Framework::WithPath(mtl::kMetalFrameworkPath)->Load());
        m_System = mtl::GetSystemDefaultDevice();
        m_System->clearCompileDiagnostics();
        OverrideSelectedRenderingApi(apiMetal, m_System);
    }
    void TearDown() override
    {
        m_System->clearCompileDiagnostics();
        ResetRenderingState();
        mtl::RemoveMetalFramework();
    }

    static ProgramPtr FromBlob(int32_t type, const std::vector<uint8_t>& blob)
    {
        return ProgramPtr(GpuProgramMetal::CreateFromBlob(type, blob.data(), blob.size()));
    }

    mtl::Device* m_System = nullptr;
};

TEST_F(GpuProgramMetalTest, ABuilderBlobCompilesAndFindsItsEntryPointForEitherStage)
{
    struct Case
    {
        int32_t type;
        const char* entryPoint;
        int32_t stage;
        bool found;
    };
    const Case cases[] = {
        {kShaderGpuProgramMetalVS, "vertMain", kShaderVertex, true},
        {kShaderGpuProgramMetalFS, "vertMain", kShaderFragment, true},
        // A name that only begins a function's name, or one that names no function, is not found.
        {kShaderGpuProgramMetalVS, "vert", kShaderVertex, false},
        {kShaderGpuProgramMetalVS, "id", kShaderVertex, false},
        {kShaderGpuProgramMetalVS, "", kShaderVertex, false},
    };
    // The device's own shared blit keeps its functions for the process: count from here.
    const size_t functions = mtl::LiveObjectCount(mtl::ObjectKindFunction);
    for (const Case& c : cases)
    {
        LogCapture log;
        ProgramPtr program = FromBlob(c.type, WriteMetalProgramBlob(c.entryPoint, kVertexSource));
        EXPECT_EQ(program->GetStage(), c.stage) << c.entryPoint;
        EXPECT_EQ(program->IsSupported(), c.found) << c.entryPoint;
        EXPECT_EQ(program->GetFunction() != nullptr, c.found) << c.entryPoint;
        if (c.found)
        {
            EXPECT_EQ(program->GetFunction()->name(), c.entryPoint);
            EXPECT_EQ(program->GetFunction()->source(), kVertexSource) << "the source ends at the blob's end";
            EXPECT_EQ(log.Take(), "");
        }
        else
            EXPECT_EQ(log.Take(),
                      std::string("Metal: Failed to get shader entry point '") + c.entryPoint + "'\n");
    }
    EXPECT_EQ(mtl::LiveObjectCount(mtl::ObjectKindFunction), functions) << "programs release their function";
}

TEST_F(GpuProgramMetalTest, BlobsWithoutANameOrSourceGiveAnEmptyProgramThatIsNotFailed)
{
    std::vector<uint8_t> good = WriteMetalProgramBlob("vertMain", kVertexSource);
    auto withOffset = [&good](uint32_t offset)
    {
        std::vector<uint8_t> blob = good;
        std::memcpy(blob.data(), &offset, 4);
        return blob;
    };
    std::vector<uint8_t> unterminated = good;
    unterminated[4 + std::strlen("vertMain")] = 'x'; // the name runs into the source
    struct Case
    {
        const char* what;
        std::vector<uint8_t> blob;
    };
    const Case cases[] = {
        {"empty", {}},
        {"shorter than the offset", {13, 0, 0}},
        {"offset at the blob's end", withOffset(uint32_t(good.size()))},
        {"offset past the blob", withOffset(0xFFFFFFF0u)},
        {"offset inside its own word", withOffset(2)},
        {"offset with no room for a name", withOffset(4)},
        {"name without its zero", unterminated},
    };
    const int compiledBefore = m_System->librariesCompiled();
    for (const Case& c : cases)
    {
        LogCapture log;
        ProgramPtr program = FromBlob(kShaderGpuProgramMetalFS, c.blob);
        EXPECT_EQ(program->GetFunction(), nullptr) << c.what;
        EXPECT_TRUE(program->IsSupported()) << c.what;
        EXPECT_EQ(log.Take(), "") << c.what;
    }
    EXPECT_EQ(m_System->librariesCompiled(), compiledBefore) << "nothing was handed to the compiler";
}

TEST_F(GpuProgramMetalTest, CompilerMessagesPrintWithTheSourceAndOnlyAFailureFailsTheProgram)
{
    struct Case
    {
        const char* what;
        mtl::CompileError error;
        bool fails;
        const char* heading;
    };
    const Case cases[] = {
        {"warning",
         {true, "unused variable 'x'", true, "in vertMain"},
         false,
         "unused variable 'x'\nin vertMain\n\n"},
        {"error", {true, "expected ';'", false, ""}, true, "expected ';'\n\n\n"},
        {"error without text", {false, "", false, ""}, true, "<unknown>\n\n\n"},
    };
    for (const Case& c : cases)
    {
        m_System->setCompileDiagnostics(c.error, c.fails);
        LogCapture log;
        ProgramPtr program =
            FromBlob(kShaderGpuProgramMetalVS, WriteMetalProgramBlob("vertMain", kVertexSource));
        const std::string text = log.Take();
        EXPECT_EQ(text.rfind(c.heading, 0), 0u) << c.what << ": " << text;
        EXPECT_NE(text.find("vertex float4 vertMain"), std::string::npos) << c.what << ": the source follows";
        EXPECT_EQ(program->IsSupported(), !c.fails) << c.what;
        EXPECT_EQ(program->GetFunction() != nullptr, !c.fails) << c.what;
    }
}

TEST_F(GpuProgramMetalTest, WithoutASystemDeviceNothingCompiles)
{
    ResetRenderingState();
    GpuProgramMetal program;
    EXPECT_FALSE(program.CreateFromSourceForStage(kShaderFragment, "vertMain", kVertexSource,
                                                  std::strlen(kVertexSource)));
    EXPECT_FALSE(program.IsSupported());
    EXPECT_EQ(program.GetStage(), kShaderFragment);
}

// What the device would do with a stage's values: one constant buffer per bind index, and the
// textures and buffers the stage binds.
struct RecordingTarget : MetalParameterTarget
{
    std::vector<std::vector<uint8_t>> buffers;
    size_t visibleSize = 0; // what the target reports; the rest of each buffer is a guard
    std::vector<std::pair<ShaderType, std::vector<GfxTextureParam>>> textures;
    std::vector<std::tuple<ShaderType, int, int32_t>> computeBuffers;

    uint8_t* ConstantBufferData(ShaderType, int bindIndex, size_t& size) noexcept override
    {
        if (bindIndex < 0 || size_t(bindIndex) >= buffers.size())
            return nullptr;
        size = visibleSize;
        return buffers[bindIndex].data();
    }
    void SetTextures(ShaderType stage, int count, const GfxTextureParam* list) noexcept override
    {
        textures.emplace_back(stage, std::vector<GfxTextureParam>(list, list + count));
    }
    void SetComputeBuffer(ShaderType stage, int bindIndex, int32_t id) noexcept override
    {
        computeBuffers.emplace_back(stage, bindIndex, id);
    }
};

template <class T>
T At(const std::vector<uint8_t>& bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

struct SheetDeleter
{
    void operator()(ShaderPropertySheet* sheet) const noexcept { sheet->Release(); }
};
using SheetPtr = std::unique_ptr<ShaderPropertySheet, SheetDeleter>;

TEST(GpuProgramMetalValues, EachValueTypeIsConvertedIntoTheConstantBufferAndClippedToIt)
{
    constexpr size_t kBufferSize = 256;
    GpuProgramParameters parameters;
    parameters.AddVectorParam("_Outside", 0, 0, 0, 4, -1, nullptr);
    const int32_t cb =
        parameters.AddConstantBuffer("MetalValues", int32_t(kBufferSize), kConstantBufferOrdinary);
    parameters.AddVectorParam("_F4", 0, 0, 0, 4, cb, nullptr);
    parameters.AddVectorParam("_Ints", 16, 2, 1, 1, cb, nullptr);
    parameters.AddVectorParam("_Bools", 24, 3, 2, 1, cb, nullptr);
    parameters.AddVectorParam("_Half", 32, 0, 3, 4, cb, nullptr);
    parameters.AddVectorParam("_Short", 40, 0, 4, 1, cb, nullptr);
    parameters.AddVectorParam("_Odd", 44, 0, 7, 1, cb, nullptr);
    parameters.AddVectorParam("_Two", 48, 2, 0, 2, cb, nullptr);
    parameters.AddMatrixParamDefault("_M", 64, 0, 0, 4, 4, cb, nullptr);
    parameters.AddVectorParam("_Clipped", 248, 0, 0, 4, cb, nullptr);
    parameters.Finalize();

    SheetPtr sheet(ShaderPropertySheet::Create(kMemTest));
    auto id = [](const char* name) { return ShaderPropertyName::GetID(name); };
    sheet->SetVector(id("_Outside"), Vector4f(7.f, 7.f, 7.f, 7.f));
    sheet->SetVector(id("_F4"), Vector4f(1.5f, -2.f, 3.f, 4.f));
    const float ints[] = {2.7f, -2.7f};
    sheet->SetFloatArray(id("_Ints"), ints, 2);
    const float bools[] = {0.f, 0.5f, -1.f};
    sheet->SetFloatArray(id("_Bools"), bools, 3);
    sheet->SetVector(id("_Half"), Vector4f(1.f, -2.f, 0.5f, 3.f));
    sheet->SetFloat(id("_Short"), 70000.9f);
    sheet->SetFloat(id("_Odd"), -9.9f);
    const Vector4f two[] = {Vector4f(1.f, 2.f, 3.f, 4.f), Vector4f(5.f, 6.f, 7.f, 8.f)};
    sheet->SetVectorArray(id("_Two"), two, 2);
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = float(i);
    sheet->SetMatrix(id("_M"), matrix);
    sheet->SetVector(id("_Clipped"), Vector4f(10.f, 11.f, 12.f, 13.f));
    sheet->SetBuffer(id("_Data"), ComputeBufferID(41));
    ShaderTextureInfo texture;
    texture.textureID = TextureID(88);
    texture.dimension = kTexDim2D;
    sheet->SetTextureID(id("_Tex"), texture);

    parameters.AddTextureParam("_Tex", 3, 5, kTexDim2D, nullptr);
    parameters.AddBufferParam("_Data", 6, nullptr, 0, 0);
    parameters.AddBufferParam("_Unset", 7, nullptr, 0, 0);
    dynamic_array<uint8_t> values(kMemTest);
    parameters.PrepareValues(BuiltinShaderParamValues(), sheet.get(), nullptr, values, 0, nullptr, nullptr);

    GpuProgramMetal program;
    program.CreateFromSourceForStage(kShaderFragment, "x", "", 0); // no device: only the stage matters
    RecordingTarget target;
    target.visibleSize = kBufferSize;
    target.buffers.assign(1, std::vector<uint8_t>(kBufferSize + 16, 0xEE));
    const uint8_t* end = GpuProgramMetal::ApplyParameters(program, parameters, values.data(), target);
    EXPECT_EQ(end, values.data() + values.size()) << "the whole stage was consumed";

    const std::vector<uint8_t>& b = target.buffers[0];
    EXPECT_EQ(At<float>(b, 0), 1.5f);
    EXPECT_EQ(At<float>(b, 12), 4.f);
    EXPECT_EQ(At<int32_t>(b, 16), 2);
    EXPECT_EQ(At<int32_t>(b, 20), -2);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 24, b.begin() + 28), (std::vector<uint8_t>{0, 1, 1, 0xEE}))
        << "three bools are three bytes";
    EXPECT_EQ(At<uint16_t>(b, 32), 0x3C00);
    EXPECT_EQ(At<uint16_t>(b, 34), 0xC000);
    EXPECT_EQ(At<uint16_t>(b, 36), 0x3800);
    EXPECT_EQ(At<uint16_t>(b, 38), 0x4200);
    EXPECT_EQ(At<uint16_t>(b, 40), uint16_t(70000 & 0xFFFF)) << "the low half of the integer";
    EXPECT_EQ(At<uint16_t>(b, 42), 0xEEEE);
    EXPECT_EQ(At<int32_t>(b, 44), -9) << "types past 4 store integers";
    // Two columns take the first 2 x n floats of the four-float elements, packed.
    EXPECT_EQ(At<float>(b, 48), 1.f);
    EXPECT_EQ(At<float>(b, 60), 4.f);
    EXPECT_EQ(At<float>(b, 64 + 4 * 15), 15.f);
    EXPECT_EQ(At<float>(b, 248), 10.f);
    EXPECT_EQ(At<float>(b, 252), 11.f);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + kBufferSize, b.end()), std::vector<uint8_t>(16, 0xEE))
        << "nothing lands past the constant buffer";
    EXPECT_EQ(std::count(b.begin(), b.end(), 7), 0) << "values outside constant buffers are stepped over";

    ASSERT_EQ(target.textures.size(), 1u);
    EXPECT_EQ(target.textures[0].first, kShaderFragment);
    ASSERT_EQ(target.textures[0].second.size(), 1u);
    EXPECT_EQ(target.textures[0].second[0].bindIndex, 3);
    EXPECT_EQ(target.textures[0].second[0].samplerIndex, 5);
    EXPECT_EQ(target.textures[0].second[0].textureID.m_ID, 88);
    ASSERT_EQ(target.computeBuffers.size(), 1u) << "a buffer of ID 0 leaves its slot alone";
    EXPECT_EQ(target.computeBuffers[0], std::make_tuple(kShaderFragment, 6, 41));
}

TEST(GpuProgramMetalValues, LargeIntegerArraysAndAbsentBuffersStillConsumeTheStream)
{
    // 600 integers need 2,400 bytes of conversion storage: more than the stack takes.
    GpuProgramParameters parameters;
    const int32_t first = parameters.AddConstantBuffer("Absent", 16, kConstantBufferOrdinary);
    parameters.AddVectorParam("_NotBound", 0, 0, 0, 4, first, nullptr);
    const int32_t second = parameters.AddConstantBuffer("Large", 2400, kConstantBufferOrdinary);
    parameters.AddVectorParam("_Many", 0, 600, 1, 1, second, nullptr);
    parameters.Finalize();
    std::vector<float> many(600);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = float(i) + 0.75f;
    SheetPtr sheet(ShaderPropertySheet::Create(kMemTest));
    sheet->SetVector(ShaderPropertyName::GetID("_NotBound"), Vector4f(1.f, 1.f, 1.f, 1.f));
    sheet->SetFloatArray(ShaderPropertyName::GetID("_Many"), many.data(), uint32_t(many.size()));
    dynamic_array<uint8_t> values(kMemTest);
    parameters.PrepareValuesFromSheet(*sheet, values);

    GpuProgramMetal program;
    RecordingTarget target;
    target.visibleSize = 2400;
    // Bind index 0 has no buffer this draw; only the second receives values.
    struct SecondOnly : RecordingTarget
    {
        uint8_t* ConstantBufferData(ShaderType stage, int bindIndex, size_t& size) noexcept override
        {
            return bindIndex == 1 ? RecordingTarget::ConstantBufferData(stage, 0, size) : nullptr;
        }
    } secondOnly;
    secondOnly.visibleSize = 2400;
    secondOnly.buffers.assign(1, std::vector<uint8_t>(2400, 0));
    const uint8_t* end = GpuProgramMetal::ApplyParameters(program, parameters, values.data(), secondOnly);
    EXPECT_EQ(end, values.data() + values.size());
    EXPECT_EQ(At<int32_t>(secondOnly.buffers[0], 0), 0);
    EXPECT_EQ(At<int32_t>(secondOnly.buffers[0], 4 * 599), 599);
    EXPECT_TRUE(secondOnly.textures.empty()) << "no textures, no call";
}
} // namespace

namespace
{
TEST(GpuProgramMetalValues, IntegersOutOfRangeSaturateAndNotANumberIsZero)
{
    const float values[] = {1e20f, -1e20f, std::numeric_limits<float>::quiet_NaN(), -2.7f};
    struct Case
    {
        int32_t type;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {1, {INT32_MAX, INT32_MIN, 0, -2}},
        {5, {INT32_MAX, INT32_MIN, 0, -2}},
    };
    for (const Case& c : cases)
    {
        int32_t out[4] = {};
        EXPECT_EQ(MetalConvertValues(c.type, values, 4, reinterpret_cast<uint8_t*>(out), sizeof(out)), 16u);
        EXPECT_EQ(std::vector<int32_t>(out, out + 4), c.expected) << c.type;
    }
    uint16_t shorts[4] = {};
    MetalConvertValues(4, values, 4, reinterpret_cast<uint8_t*>(shorts), sizeof(shorts));
    EXPECT_EQ(shorts[0], 0xFFFF) << "the low half of the saturated integer";
    EXPECT_EQ(shorts[3], uint16_t(-2));
    uint8_t room[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_EQ(MetalConvertValues(3, values, 4, room, sizeof(room)), 2u) << "only whole values land";
    EXPECT_EQ(room[2], 0xEE);
}
} // namespace
