// Shader variant collections: keyword text read and written in a fixed order, the stored form
// (a shader stored twice keeps its first entry), and the warm-up, which draws each listed variant
// once per matching pass of every subshader within the LOD limit and never again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/graphics/VertexFormat.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderVariantCollection.h"
#include "Runtime/shaders/tests/MaterialTestShader.h"
#include "Runtime/shaders/tests/ShaderTestDevice.h"

namespace
{
ShaderVariantCollection* MakeCollection()
{
    auto* collection = static_cast<ShaderVariantCollection*>(
        Object::Produce(ShaderVariantCollection::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    collection->Reset();
    return collection;
}

TEST(ShaderVariantKeywordText, ReadSkipsEmptyPiecesAndWriteSortsNames)
{
    // Registered B first so that text order and registry order differ.
    const int32_t b = ShaderKeyword::Create("SVC_ORDER_B");
    const int32_t a = ShaderKeyword::Create("SVC_ORDER_A");
    struct Case
    {
        const char* text;
        std::vector<int32_t> bits;
        const char* written;
    };
    const Case cases[] = {
        {"SVC_ORDER_B  SVC_ORDER_A", {a, b}, "SVC_ORDER_A SVC_ORDER_B"},
        {" SVC_ORDER_A ", {a}, "SVC_ORDER_A"},
        {"", {}, ""},
        {"   ", {}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        ShaderKeywordSet set;
        set.Enable(kMaxShaderKeywords - 1); // reading starts from an empty set
        KeywordSetFromText(c.text, set);
        ShaderKeywordSet expected;
        for (int32_t bit : c.bits)
            expected.Enable(bit);
        EXPECT_EQ(std::memcmp(&set, &expected, sizeof(set)), 0);
        EXPECT_EQ(std::string(KeywordSetToText(set).c_str()), c.written);
    }
    ShaderKeywordSet fresh;
    KeywordSetFromText("SVC_NEVER_SEEN_BEFORE", fresh);
    EXPECT_NE(KeywordSetToText(fresh).find("SVC_NEVER_SEEN_BEFORE"), core::string::npos)
        << "registered on read";
}

// The stored layout written field by field, so a shader can be stored twice.
struct RawVariant
{
    core::string keywords;
    int32_t passType = 0;
    static const char* GetTypeString() noexcept { return "VariantInfo"; }
    template <class T>
    void Transfer(T& transfer) noexcept
    {
        transfer.Transfer(keywords, "keywords");
        transfer.Align();
        transfer.Transfer(passType, "passType");
    }
};
struct RawShaderInfo
{
    TransferSet<RawVariant> variants;
    static const char* GetTypeString() noexcept { return "ShaderInfo"; }
    template <class T>
    void Transfer(T& transfer) noexcept
    {
        transfer.Transfer(variants, "variants");
    }
};
struct RawCollection
{
    core::string name;
    TransferMap<PPtr<Shader>, RawShaderInfo> shaders;
    static const char* GetTypeString() noexcept { return "ShaderVariantCollection"; }
    template <class T>
    void Transfer(T& transfer) noexcept
    {
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(shaders, "m_Shaders");
    }
};

TEST(ShaderVariantCollectionStoredForm, RoundTripsAndKeepsTheFirstEntryOfARepeatedShader)
{
    RawCollection raw;
    raw.name = "Warm";
    for (int32_t pass : {4, 8})
    {
        TransferPair<PPtr<Shader>, RawShaderInfo> entry;
        entry.first = PPtr<Shader>(77);
        RawVariant v;
        v.keywords = "SVC_ORDER_B SVC_ORDER_A";
        v.passType = pass;
        entry.second.variants.push_back(v);
        raw.shaders.push_back(entry);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        TransferRoot(raw, writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    ShaderVariantCollection* read = MakeCollection();
    {
        MemoryCacheReader source(bytes);
        BinaryStreamReader reader(0, source, 0, bytes.size());
        static_cast<Object&>(*read).TransferVirtual(reader);
    }
    ASSERT_EQ(read->GetShaders().size(), 1u);
    const auto& variants = read->GetShaders().at(77).variants;
    ASSERT_EQ(variants.size(), 1u);
    EXPECT_EQ(variants[0].passType, 4) << "the first entry wins";
    EXPECT_EQ(std::string(KeywordSetToText(variants[0].keywords).c_str()), "SVC_ORDER_A SVC_ORDER_B");

    // Written back: the same shader once, names sorted.
    dynamic_array<uint8_t> again(kMemTempAlloc);
    {
        MemoryCacheWriter sink(again);
        BinaryStreamWriter writer(0, sink);
        static_cast<Object&>(*read).TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    RawCollection back;
    {
        MemoryCacheReader source(again);
        BinaryStreamReader reader(0, source, 0, again.size());
        TransferRoot(back, reader);
    }
    ASSERT_EQ(back.shaders.size(), 1u);
    EXPECT_EQ(back.shaders[0].first.GetInstanceID(), 77);
    ASSERT_EQ(back.shaders[0].second.variants.size(), 1u);
    EXPECT_EQ(std::string(back.shaders[0].second.variants[0].keywords.c_str()), "SVC_ORDER_A SVC_ORDER_B");

    TypeTree tree;
    GenerateTypeTree(*read, tree, 0);
    TypeTreeIterator shaders = tree.Root().FirstChild().NextSibling();
    ASSERT_FALSE(shaders.IsNull());
    EXPECT_STREQ(shaders.Name(), "m_Shaders");
    EXPECT_STREQ(shaders.Type(), "map");
    DeleteObjectInternal(read);
}

// Two subshaders of a forward-base pass and a shadow caster each; the second above the LOD limit
// when the limit is lowered.
Shader* MakeWarmUpShader()
{
    Shader* shader =
        static_cast<Shader*>(Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread));
    SerializedShader& form = shader->GetOrCreateParsedForm();
    form.m_Name = "Test/WarmUp";
    for (int32_t lod : {100, 300})
    {
        SerializedSubShader sub;
        sub.m_LOD = lod;
        sub.m_Passes.push_back(material_test::PropPass("FORWARDBASE", {}, nullptr));
        sub.m_Passes.push_back(material_test::PropPass("SHADOWCASTER", {}, nullptr));
        sub.m_Passes.push_back(material_test::PropPass("FORWARDBASE", {}, nullptr));
        form.m_SubShaders.push_back(sub);
    }
    shader->AfterLoadOnLoaderThread();
    shader->EnsureBuilt();
    return shader;
}

class ShaderVariantWarmUp : public testing::Test
{
protected:
    void SetUp() override
    {
        // Built as loading on the null device builds it; the recording device makes the programs
        // when a pass first binds them.
        shader = MakeWarmUpShader();
        SetGfxDevice(&device);
        StaticVertexFormat::InitializeAll(); // as graphics start-up does
        if (GetDefaultPassContext() == nullptr)
        {
            ShaderPassContext::CreateDefault();
            m_OwnsContext = true;
        }
        ASSERT_NE(shader->GetRuntimeShader(), nullptr);
        ASSERT_EQ(shader->GetRuntimeShader()->GetSubShaderCount(), 2);
    }
    void TearDown() override
    {
        Shader::SetGlobalMaximumLOD(m_SavedLOD);
        DeleteObjectInternal(shader);
        if (m_OwnsContext)
            ShaderPassContext::DestroyDefault();
        SetGfxDevice(nullptr);
    }
    size_t Draws() const { return device.CallsNamed("RenderChunk").size(); }

    shader_test::ShaderTestDevice device;
    Shader* shader = nullptr;
    int32_t m_SavedLOD = Shader::GetGlobalMaximumLOD();
    bool m_OwnsContext = false;
};

TEST_F(ShaderVariantWarmUp, DrawsOncePerMatchingPassWithinTheLODLimitThenNever)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> passTypes;
        int32_t maximumLOD;
        size_t draws;
    };
    const Case cases[] = {
        {"forward base in both subshaders", {kPassForwardBase}, 1000, 4},
        {"second subshader above the limit", {kPassForwardBase}, 200, 2},
        {"shadow caster", {kPassShadowCaster}, 1000, 2},
        {"pass type 20 matches nothing", {20}, 1000, 0},
        {"two variants", {kPassForwardBase, kPassShadowCaster}, 1000, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shader::SetGlobalMaximumLOD(c.maximumLOD);
        ShaderVariantCollection* collection = MakeCollection();
        for (int32_t passType : c.passTypes)
        {
            ShaderVariantCollection::VariantInfo variant;
            variant.passType = passType;
            collection->AddVariant(shader->GetInstanceID(), variant);
        }
        collection->AddVariant(987654, ShaderVariantCollection::VariantInfo{}); // unresolved: skipped
        device.ClearCalls();
        collection->WarmUp();
        EXPECT_EQ(Draws(), c.draws);
        EXPECT_TRUE(collection->IsWarmedUp());
        EXPECT_FALSE(device.IsInsideFrame()) << "the frame it began is ended";
        device.ClearCalls();
        collection->WarmUp();
        EXPECT_EQ(Draws(), 0u) << "never again";
        DeleteObjectInternal(collection);
    }
}

TEST_F(ShaderVariantWarmUp, EmptyCollectionOnlyMarksItself)
{
    ShaderVariantCollection* collection = MakeCollection();
    device.ClearCalls();
    collection->WarmUp();
    EXPECT_TRUE(collection->IsWarmedUp());
    EXPECT_TRUE(device.calls.empty());
    DeleteObjectInternal(collection);
}
} // namespace
