#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/objects/Object.h"
#include "Runtime/shaders/ScriptMapper.h"
#include "Runtime/shaders/tests/serialized/SerializedShaderTestSupport.h"

namespace
{
class ProducedShader
{
public:
    ProducedShader()
        : m_Shader(static_cast<Shader*>(
              Object::Produce(Shader::GetTypeStatic(), 0, kMemShader, kCreateOnMainThread)))
    {
    }
    ~ProducedShader() { DeleteObjectInternal(m_Shader); }
    ProducedShader(const ProducedShader&) = delete;
    ProducedShader& operator=(const ProducedShader&) = delete;
    Shader* get() const { return m_Shader; }
    int32_t id() const { return m_Shader->GetInstanceID(); }

private:
    Shader* m_Shader;
};

// Stored pairs as another writer may lay them out: (instance identifier, name), in any order.
dynamic_array<uint8_t> StoredScriptMapper(const std::vector<std::pair<int32_t, std::string>>& pairs,
                                          bool preload)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    auto put32 = [&bytes](uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    put32(uint32_t(pairs.size()));
    for (const auto& pair : pairs)
    {
        put32(uint32_t(pair.first));
        put32(0);
        put32(0);
        put32(uint32_t(pair.second.size()));
        for (char c : pair.second)
            bytes.push_back(uint8_t(c));
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    bytes.push_back(preload ? 1 : 0);
    return bytes;
}

void ReadScriptMapper(ScriptMapper& mapper, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(mapper).TransferVirtual(reader);
    EXPECT_EQ(reader.EndReading(), bytes.size());
}

dynamic_array<uint8_t> WriteScriptMapper(ScriptMapper& mapper, uint32_t flags)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(flags, sink);
    static_cast<Object&>(mapper).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

TEST(ScriptMapper, FindsShadersByNameThenByTheirLegacyNames)
{
    ProducedShader diffuse, standardA, standardB, hiddenLate, skybox;
    ScriptMapper mapper(kMemShader);
    mapper.AddShader(diffuse.id(), core::string("Legacy Shaders/Diffuse"));
    mapper.AddShader(standardA.id(), core::string("Standard"));
    mapper.AddShader(standardB.id(), core::string("Standard"));
    mapper.AddShader(skybox.id(), core::string("Skybox/6 Sided"));
    mapper.AddShader(hiddenLate.id(), core::string("Hidden Twin"));
    mapper.AddShader(123456789, core::string("Hidden Twin")); // never loaded: skipped
    hiddenLate.get()->SetHideFlags(61);
    // The by-name table keeps equal names in ascending instance order: "later" is the higher one.
    Shader* earlier = standardA.id() < standardB.id() ? standardA.get() : standardB.get();
    Shader* later = earlier == standardA.get() ? standardB.get() : standardA.get();

    const struct
    {
        const char* name;
        Shader* expected;
    } cases[] = {
        {"Diffuse", diffuse.get()},
        {" Diffuse", diffuse.get()},
        {"Diffuse ", nullptr},
        {"diffuse", nullptr},
        {"Legacy Shaders/Diffuse", diffuse.get()},
        {"RenderFX/Skybox", skybox.get()},
        {"Standard", later},
        {"Hidden Twin", hiddenLate.get()}, // hidden, but the only one that resolves
        {"Nowhere", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mapper.FindShader(c.name), c.expected) << c.name;

    later->SetHideFlags(61);
    EXPECT_EQ(mapper.FindShader("Standard"), earlier);
    later->SetHideFlags(1 | 4 | 8 | 16);
    EXPECT_EQ(mapper.FindShader("Standard"), later);
}

TEST(ScriptMapper, LegacyNamesMapExactlyAndTheFirstRowWins)
{
    const char* const cases[][2] = {
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {"Transparent/Cutout/Bumped Diffuse", "Legacy Shaders/Transparent/Cutout/Bumped Diffuse"},
        {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
    };
    for (const auto& c : cases)
    {
        const char* current = LookupLegacyShaderName(c[0]);
        ASSERT_NE(current, nullptr) << c[0];
        EXPECT_STREQ(current, c[1]);
    }
    EXPECT_EQ(LookupLegacyShaderName("Standard"), nullptr);
    EXPECT_EQ(LookupLegacyShaderName(""), nullptr);
}

TEST(ScriptMapper, ReadingRebuildsTheNameTableInInstanceOrderAndKeepsTheFirstNameOfAShader)
{
    ScriptMapper mapper(kMemShader);
    mapper.AddShader(999, core::string("Stale"));
    dynamic_array<uint8_t> bytes =
        StoredScriptMapper({{40, "Shared"}, {12, "Shared"}, {12, "Renamed"}, {30, "A"}, {31, "AB"}}, true);
    ReadScriptMapper(mapper, bytes);
    EXPECT_TRUE(mapper.GetPreloadShaders());

    ASSERT_EQ(mapper.GetObjectToName().size(), 4u);
    EXPECT_EQ(std::string(mapper.GetObjectToName().at(12).c_str()), "Shared");
    std::vector<std::pair<std::string, int32_t>> byName;
    for (const auto& entry : mapper.GetNameToObject())
        byName.emplace_back(entry.first.c_str(), entry.second);
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"A", 30}, {"AB", 31}, {"Shared", 12}, {"Shared", 40}};
    EXPECT_EQ(byName, expected);

    // Written back: ascending instance identifiers, then the preload byte.
    const dynamic_array<uint8_t> written = WriteScriptMapper(mapper, 0);
    dynamic_array<uint8_t> sorted =
        StoredScriptMapper({{12, "Shared"}, {30, "A"}, {31, "AB"}, {40, "Shared"}}, true);
    ASSERT_EQ(written.size(), sorted.size());
    EXPECT_EQ(std::memcmp(written.data(), sorted.data(), sorted.size()), 0);
}

TEST(ScriptMapper, TheTableIsLeftOutUnderTheFlagOnlyWhileShadersAreNotPreloaded)
{
    ScriptMapper mapper(kMemShader);
    const dynamic_array<uint8_t> empty = WriteScriptMapper(mapper, 0);
    ASSERT_EQ(empty.size(), 5u);
    EXPECT_EQ(empty[0] | empty[1] | empty[2] | empty[3] | empty[4], 0);

    mapper.AddShader(7, core::string("X"));
    const dynamic_array<uint8_t> skipped =
        WriteScriptMapper(mapper, ScriptMapper::kSkipShadersUnlessPreloadedFlag);
    EXPECT_EQ(skipped.size(), 1u);
    mapper.SetPreloadShaders(true);
    const dynamic_array<uint8_t> kept =
        WriteScriptMapper(mapper, ScriptMapper::kSkipShadersUnlessPreloadedFlag);
    EXPECT_EQ(kept.size(), 4u + 12u + 8u + 1u);

    TypeTree tree;
    GenerateTypeTree(mapper, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "ScriptMapper");
    EXPECT_STREQ(root.FindChildPath("m_Shaders").Type(), "NameToObjectMap");
    EXPECT_STREQ(root.FindChildPath("m_Shaders.m_ObjectToName").Type(), "map");
    EXPECT_STREQ(root.FindChildPath("m_Shaders.m_ObjectToName.Array.data").Type(), "pair");
    EXPECT_STREQ(root.FindChildPath("m_Shaders.m_ObjectToName.Array.data.first").Type(), "PPtr<Shader>");
    EXPECT_STREQ(root.FindChildPath("m_Shaders.m_ObjectToName.Array.data.second").Type(), "string");
    EXPECT_STREQ(root.FindChildPath("m_PreloadShaders").Type(), "bool");
    EXPECT_EQ(root.FindChildPath("m_PreloadShaders").MetaFlags() & kAlignAfterField, 0u);
}
} // namespace
