#pragma once
// An asset listing shaders with the keyword combinations and pass types they will be drawn in. Its
// one job is the warm-up: drawing every listed variant once, off screen, so the device creates the
// GPU programs when the game chooses rather than in the first frame that needs them. A collection
// warms up at most once in its lifetime.
//
// Main thread only.
#include <cstdint>
#include <map>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/shaders/ShaderKeywordSet.h"

class ShaderVariantCollection : public NamedObject
{
public:
    enum
    {
        kClassID = 200,
    };

    struct VariantInfo
    {
        ShaderKeywordSet keywords;
        int32_t passType = 0;
    };
    struct ShaderInfo
    {
        dynamic_array<VariantInfo> variants;
    };
    // Keyed by the shader's instance identifier, in key order.
    typedef std::map<int32_t, ShaderInfo> ShaderMap;

    explicit ShaderVariantCollection(MemLabelIdentifier label) noexcept;
    ~ShaderVariantCollection() noexcept override;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void AfterLoad(int) noexcept override {}

    // Draws every listed variant once; later calls do nothing.
    void WarmUp() noexcept;
    bool IsWarmedUp() const noexcept { return m_WarmedUp != 0; }

    const ShaderMap& GetShaders() const noexcept { return m_Shaders; }
    // Adds a variant under the shader (no duplicate check: the stored form keeps what it is given).
    void AddVariant(int32_t shaderInstanceID, const VariantInfo& variant) noexcept
    {
        m_Shaders[shaderInstanceID].variants.push_back(variant);
    }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    ShaderMap m_Shaders;
    uint8_t m_WarmedUp;

    static TypeRTTI ms_Type;
};

// Keyword set <-> stored text: reading registers unknown names; writing sorts the names.
void KeywordSetFromText(const core::string& text, ShaderKeywordSet& set) noexcept;
core::string KeywordSetToText(const ShaderKeywordSet& set) noexcept;

void RegisterShaderVariantCollectionClass() noexcept;
