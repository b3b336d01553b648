#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/shaders/ComputeShader.h"
#include "Runtime/shaders/tests/serialized/SerializedShaderTestSupport.h"

namespace
{
class ComputeShaderEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterComputeShaderClass);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
    }
    void TearDown() override
    {
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gComputeShaderEnvironment =
    testing::AddGlobalTestEnvironment(new ComputeShaderEnvironment);

ComputeShaderResource Resource(const char* name, int32_t bindPoint, int32_t counterBind = -1,
                               int32_t counterOffset = -1)
{
    ComputeShaderResource resource;
    resource.name = ShaderPropertyName(name);
    resource.generatedName = ShaderPropertyName((std::string("gen_") + name).c_str());
    resource.bindPoint = bindPoint;
    resource.counter.bindpoint = counterBind;
    resource.counter.offset = counterOffset;
    return resource;
}

ComputeShaderKernel Kernel(const char* name, const char* code, uint32_t x, uint32_t y, uint32_t z)
{
    ComputeShaderKernel kernel;
    kernel.name = ShaderPropertyName(name);
    kernel.cbs.push_back(Resource("Params", 0));
    kernel.textures.push_back(Resource("_Input", 0x00020001));
    kernel.builtinSamplers.push_back(ComputeShaderBuiltinSampler{4, 1});
    kernel.inBuffers.push_back(Resource("_Source", 2));
    kernel.outBuffers.push_back(Resource("_Result", 3, 0, 4));
    kernel.code.assign(code, code + std::strlen(code));
    kernel.threadGroupSize[0] = x;
    kernel.threadGroupSize[1] = y;
    kernel.threadGroupSize[2] = z;
    return kernel;
}

// Two variants, the first resolved, with a constant buffer of two parameters; code of odd length
// so the align point after it matters.
void FillSample(ComputeShader& shader)
{
    shader.SetName("Fill");
    ComputeShaderVariant gles;
    gles.targetRenderer = kGfxRendererOpenGLES3x;
    gles.targetLevel = 4;
    gles.kernels.push_back(Kernel("CSMain", "void main(){}", 8, 4, 1));
    gles.kernels.push_back(Kernel("CSClear", "void main(){ }", 64, 1, 1));
    ComputeShaderCB cb;
    cb.name = ShaderPropertyName("Params");
    cb.byteSize = 80;
    ComputeShaderParam scale;
    scale.name = ShaderPropertyName("_Scale");
    scale.offset = 0;
    scale.rowCount = 1;
    scale.colCount = 4;
    cb.params.push_back(scale);
    ComputeShaderParam matrix;
    matrix.name = ShaderPropertyName("_Matrix");
    matrix.offset = 16;
    matrix.rowCount = 4;
    matrix.colCount = 4;
    cb.params.push_back(matrix);
    gles.constantBuffers.push_back(cb);
    gles.resourcesResolved = true;
    shader.GetVariantsForEdit().push_back(gles);
    ComputeShaderVariant metal;
    metal.targetRenderer = kGfxRendererMetal;
    metal.kernels.push_back(Kernel("CSMain", "kernel void CSMain() {}", 16, 16, 1));
    shader.GetVariantsForEdit().push_back(metal);
}

dynamic_array<uint8_t> WriteObject(ComputeShader& shader)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(shader).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

void GenerateTree(ComputeShader& shader, TypeTree& tree)
{
    TypeTreeGenerator generator(0, tree, &shader, sizeof(shader));
    static_cast<Object&>(shader).TransferVirtual(generator);
}

enum class Reader
{
    kPlain,
    kSwapped,
    kConverting,
};

void ReadObject(Reader kind, dynamic_array<uint8_t>& bytes, ComputeShader& shader)
{
    TypeTree tree;
    ComputeShader scratch(kMemTempAlloc);
    GenerateTree(scratch, tree);
    if (kind == Reader::kConverting)
    {
        MemoryCacheReader source(bytes);
        TypeCheckedReader reader(source);
        reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
        static_cast<Object&>(shader).TransferVirtual(reader);
        return;
    }
    if (kind == Reader::kSwapped)
    {
        dynamic_array<uint8_t> swapped = ToOtherByteOrder(tree, bytes);
        MemoryCacheReader source(swapped);
        BinaryStreamReaderT<true> reader(0, source, 0, swapped.size());
        static_cast<Object&>(shader).TransferVirtual(reader);
        return;
    }
    MemoryCacheReader source(bytes);
    BinaryStreamReaderT<false> reader(0, source, 0, bytes.size());
    static_cast<Object&>(shader).TransferVirtual(reader);
}

std::string Name(ShaderPropertyName name)
{
    return ShaderPropertyName::GetName(name.index);
}

const Reader kReaders[] = {Reader::kPlain, Reader::kSwapped, Reader::kConverting};
} // namespace

TEST(ComputeShaderStoredForm, EveryReaderGivesBackWhatTheWriterStored)
{
    ComputeShader original(kMemTempAlloc);
    FillSample(original);
    dynamic_array<uint8_t> bytes = WriteObject(original);
    for (Reader kind : kReaders)
    {
        SCOPED_TRACE(int(kind));
        ComputeShader read(kMemTempAlloc);
        ReadObject(kind, bytes, read);
        const auto& variants = read.GetVariants();
        ASSERT_EQ(variants.size(), 2u);
        EXPECT_EQ(variants[0].targetRenderer, kGfxRendererOpenGLES3x);
        EXPECT_EQ(variants[0].targetLevel, 4);
        EXPECT_TRUE(variants[0].resourcesResolved);
        EXPECT_FALSE(variants[1].resourcesResolved);
        ASSERT_EQ(variants[0].kernels.size(), 2u);
        const ComputeShaderKernel& kernel = variants[0].kernels[1];
        EXPECT_EQ(Name(kernel.name), "CSClear");
        EXPECT_EQ(std::string(kernel.code.begin(), kernel.code.end()), "void main(){ }");
        EXPECT_EQ(kernel.threadGroupSize[0], 64u);
        ASSERT_EQ(kernel.outBuffers.size(), 1u);
        EXPECT_EQ(Name(kernel.outBuffers[0].generatedName), "gen__Result");
        EXPECT_EQ(kernel.outBuffers[0].counter.offset, 4);
        EXPECT_EQ(kernel.textures[0].bindPoint, 0x00020001);
        EXPECT_EQ(kernel.builtinSamplers[0].sampler, 4);
        ASSERT_EQ(variants[0].constantBuffers.size(), 1u);
        EXPECT_EQ(Name(variants[0].constantBuffers[0].params[1].name), "_Matrix");
        EXPECT_EQ(variants[0].constantBuffers[0].params[1].rowCount, 4);
        EXPECT_EQ(variants[1].targetRenderer, kGfxRendererMetal);
        // The whole object writes back to the same bytes.
        dynamic_array<uint8_t> again = WriteObject(read);
        EXPECT_TRUE(again.size() == bytes.size() &&
                    std::memcmp(again.data(), bytes.data(), bytes.size()) == 0);
    }
}

namespace
{
class CountingRemap : public GenerateIDFunctor
{
public:
    int calls = 0;
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        ++calls;
        return instanceID + 1000;
    }
};
} // namespace

TEST(ComputeShaderStoredForm, ARemapFindsNoObjectReferencesAndLeavesTheVariantsAlone)
{
    ComputeShader shader(kMemTempAlloc);
    FillSample(shader);
    const dynamic_array<uint8_t> before = WriteObject(shader);
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        CountingRemap functor;
        PPtrRemapTransfer remap(0, functor, writeBack);
        static_cast<Object&>(shader).TransferVirtual(remap);
        EXPECT_EQ(functor.calls, 0);
        const dynamic_array<uint8_t> after = WriteObject(shader);
        EXPECT_TRUE(after.size() == before.size() &&
                    std::memcmp(after.data(), before.data(), before.size()) == 0);
    }
}

TEST(ComputeShaderStoredForm, AReadResizesEveryVectorToTheStoredCountWithoutSpareCapacity)
{
    ComputeShader stored(kMemTempAlloc);
    FillSample(stored);
    stored.GetVariantsForEdit().erase(stored.GetVariantsForEdit().begin() + 1);
    dynamic_array<uint8_t> bytes = WriteObject(stored);
    for (Reader kind : kReaders)
    {
        SCOPED_TRACE(int(kind));
        ComputeShader read(kMemTempAlloc);
        FillSample(read);
        read.GetVariantsForEdit().push_back(ComputeShaderVariant());
        // Kernels: three held in room for nine, two stored; constant buffers: one in room for four,
        // one stored, so that one keeps its storage.
        dynamic_array<ComputeShaderKernel>& kernels = read.GetVariantsForEdit()[0].kernels;
        kernels.reserve(9);
        kernels.push_back(ComputeShaderKernel());
        dynamic_array<ComputeShaderCB>& buffers = read.GetVariantsForEdit()[0].constantBuffers;
        buffers.reserve(4);
        const ComputeShaderCB* const bufferStorage = buffers.data();
        ReadObject(kind, bytes, read);
        ASSERT_EQ(read.GetVariants().size(), 1u);
        EXPECT_EQ(read.GetVariants().capacity(), 1u);
        EXPECT_EQ(read.GetVariants()[0].kernels.size(), 2u);
        EXPECT_EQ(read.GetVariants()[0].kernels.capacity(), 2u);
        EXPECT_EQ(read.GetVariants()[0].constantBuffers.data(), bufferStorage);
        EXPECT_EQ(read.GetVariants()[0].kernels[0].code.size(), std::strlen("void main(){}"));
    }
}

TEST(ComputeShaderStoredForm, NamesAreStoredAsTextsAndNewTextsRegisterNewNames)
{
    ComputeShader original(kMemTempAlloc);
    ComputeShaderVariant variant;
    variant.kernels.push_back(ComputeShaderKernel());
    variant.kernels[0].name.index = -1;
    ComputeShaderResource unnamed;
    unnamed.name.index = -1;
    unnamed.generatedName.index = -1;
    variant.kernels[0].inBuffers.push_back(unnamed);
    original.GetVariantsForEdit().push_back(variant);
    dynamic_array<uint8_t> bytes = WriteObject(original);
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    EXPECT_NE(text.find("<noninit>"), std::string::npos);

    // A kernel named with a never-used text: replace the first "<noninit>" by a same-length name.
    const size_t at = text.find("<noninit>");
    std::memcpy(bytes.data() + at, "KernelZ9q", 9);
    ComputeShader read(kMemTempAlloc);
    ReadObject(Reader::kPlain, bytes, read);
    const ShaderPropertyName name = read.GetVariants()[0].kernels[0].name;
    EXPECT_NE(name.index, -1);
    EXPECT_EQ(Name(name), "KernelZ9q");
    EXPECT_EQ(read.GetVariants()[0].kernels[0].inBuffers[0].name.index, -1);
    dynamic_array<uint8_t> again = WriteObject(read);
    EXPECT_TRUE(again.size() == bytes.size() && std::memcmp(again.data(), bytes.data(), bytes.size()) == 0);
}

// The thread-group size is a stored count and its values: two values leave the third as it was,
// four values drop the fourth and the data after it still reads.
TEST(ComputeShaderStoredForm, ThreadGroupSizeTakesAtMostThreeStoredValues)
{
    ComputeShaderKernel first = Kernel("A", "abc", 8, 4, 2);
    dynamic_array<uint8_t> alone = WriteRecord(first);
    ComputeShader stored(kMemTempAlloc);
    ComputeShaderVariant variant;
    variant.kernels.push_back(first);
    variant.kernels.push_back(Kernel("B", "defg", 5, 6, 7));
    stored.GetVariantsForEdit().push_back(variant);
    const dynamic_array<uint8_t> bytes = WriteObject(stored);
    const std::string all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::string kernelBytes(reinterpret_cast<const char*>(alone.data()), alone.size());
    const size_t kernelStart = all.find(kernelBytes);
    ASSERT_NE(kernelStart, std::string::npos);
    const size_t countAt = kernelStart + kernelBytes.size() - 16;

    struct Case
    {
        int32_t storedCount;
        uint32_t expected[3];
    };
    const Case cases[] = {{2, {8, 4, 99}}, {4, {8, 4, 2}}};
    for (const Case& c : cases)
        for (Reader kind : {Reader::kPlain, Reader::kConverting})
        {
            SCOPED_TRACE(c.storedCount * 10 + int(kind));
            std::string patched = all;
            if (c.storedCount == 2)
                patched.erase(countAt + 12, 4);
            else
                patched.insert(countAt + 16, std::string("\x2a\0\0\0", 4));
            std::memcpy(&patched[countAt], &c.storedCount, 4);
            dynamic_array<uint8_t> input(kMemTempAlloc);
            input.assign(reinterpret_cast<const uint8_t*>(patched.data()),
                         reinterpret_cast<const uint8_t*>(patched.data()) + patched.size());
            ComputeShader read(kMemTempAlloc);
            ComputeShaderVariant held;
            held.kernels.push_back(ComputeShaderKernel());
            held.kernels[0].threadGroupSize[2] = 99;
            read.GetVariantsForEdit().push_back(held);
            ReadObject(kind, input, read);
            ASSERT_EQ(read.GetVariants().size(), 1u);
            ASSERT_EQ(read.GetVariants()[0].kernels.size(), 2u);
            const ComputeShaderKernel& a = read.GetVariants()[0].kernels[0];
            EXPECT_EQ(a.threadGroupSize[0], c.expected[0]);
            EXPECT_EQ(a.threadGroupSize[1], c.expected[1]);
            EXPECT_EQ(a.threadGroupSize[2], c.expected[2]);
            const ComputeShaderKernel& b = read.GetVariants()[0].kernels[1];
            EXPECT_EQ(Name(b.name), "B");
            EXPECT_EQ(std::string(b.code.begin(), b.code.end()), "defg");
            EXPECT_EQ(b.threadGroupSize[2], 7u);
        }
}

TEST(ComputeShaderStoredForm, TheTypeTreeDescribesEachRecordWithTheStoredNamesAndFlags)
{
    ComputeShader shader(kMemTempAlloc);
    TypeTree tree;
    GenerateTree(shader, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "ComputeShader");
    struct Node
    {
        const char* path;
        const char* type;
        uint32_t metaFlags; // without the align bits
        bool alignsAfter;
    };
    const char* const kernel = "variants.Array.data.kernels.Array.data.";
    const Node nodes[] = {
        {"variants", "vector", 0, false},
        {"variants.Array.data", "ComputeShaderVariant", 0, false},
        {"variants.Array.data.targetRenderer", "int", 0, false},
        {"variants.Array.data.resourcesResolved", "bool", 0, true},
        {"variants.Array.data.constantBuffers.Array.data.params.Array.data.colCount", "int", 0, false},
        {"code", "vector", 1, true},
        {"code.Array.data", "UInt8", 1, false}, // children inherit their parent's flags
        {"threadGroupSize", "staticvector", 0, false},
        {"threadGroupSize.Array.data", "unsigned int", 0, false},
        {"outBuffers.Array.data.counter", "ComputeBufferCounter", 0, false},
        {"outBuffers.Array.data.counter.bindpoint", "int", 0, false},
        {"builtinSamplers.Array.data", "ComputeShaderBuiltinSampler", 0, false},
        {"name", "string", 0, false},
    };
    for (const Node& node : nodes)
    {
        const std::string path =
            std::strncmp(node.path, "variants", 8) == 0 ? node.path : std::string(kernel) + node.path;
        const TypeTreeIterator it = root.FindChildPath(path.c_str());
        ASSERT_FALSE(it.IsNull()) << path;
        EXPECT_STREQ(it.Type(), node.type) << path;
        EXPECT_EQ(it.MetaFlags() & ~uint32_t(kAlignAfterField | kDescendantAligns), node.metaFlags) << path;
        EXPECT_EQ((it.MetaFlags() & kAlignAfterField) != 0, node.alignsAfter) << path;
        EXPECT_EQ(it.Version(), 1) << path;
    }
}

TEST(ComputeShaderStoredForm, ACountLargerThanTheDataIsBoundedByTheBytesLeft)
{
    ComputeShader stored(kMemTempAlloc);
    FillSample(stored);
    dynamic_array<uint8_t> bytes = WriteObject(stored);
    // The variant count follows the object name "Fill" (its length and four bytes).
    const int32_t huge = 0x7ffffff0;
    std::memcpy(bytes.data() + 8, &huge, 4);
    for (Reader kind : {Reader::kPlain, Reader::kConverting})
    {
        SCOPED_TRACE(int(kind));
        ComputeShader read(kMemTempAlloc);
        ReadObject(kind, bytes, read);
        EXPECT_LE(read.GetVariants().size(), bytes.size());
    }
}
