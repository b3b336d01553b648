#pragma once
// The shader asset as stored: its name, its parsed form, the compiled programs of several
// compiler platforms as compressed entries of one blob, and the shaders it refers to. A read keeps
// only the parsed form and the decompressed entry of the platform the running device needs; the
// compressed data is never held. Writing stores empty platform data: this engine does not keep it.
//
// Read on a loading thread or the main thread, like every asset; the parsed form and the blob
// belong to the shader until its run-time form is built from them.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/objects/NamedObject.h"

struct SerializedShader;

class Shader : public NamedObject
{
public:
    static constexpr int32_t kClassID = 48;

    explicit Shader(MemLabelIdentifier label) noexcept;
    ~Shader() noexcept override;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    // Null once the run-time form has been built and the parsed form released; a later transfer
    // starts from a fresh one.
    SerializedShader* GetParsedForm() const noexcept { return m_ParsedForm; }
    SerializedShader& GetOrCreateParsedForm() noexcept;
    void ReleaseParsedForm() noexcept;

    const dynamic_array<uint8_t>& GetDecompressedBlob() const noexcept { return m_DecompressedBlob; }
    void ReleaseDecompressedBlob() noexcept;
    const dynamic_array<PPtr<Shader>>& GetDependencies() const noexcept { return m_Dependencies; }
    dynamic_array<PPtr<Shader>>& GetDependenciesForEdit() noexcept { return m_Dependencies; }
    bool IsBaked() const noexcept { return m_ShaderIsBaked; }

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    SerializedShader* m_ParsedForm;            // owned, label "Shader"
    dynamic_array<uint8_t> m_DecompressedBlob; // the running platform's entry
    dynamic_array<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked;

    static TypeRTTI ms_Type;
};

// The shader compiler platform whose programs a renderer runs (20 for a renderer without one).
uint32_t GetShaderCompilerPlatform(int32_t renderer) noexcept;
// The entry of platforms that renderer runs: the first with its platform; 0 for the null device
// (renderer 4), and 0 with a logged error when no entry has the platform.
int32_t ChooseShaderPlatformEntry(const dynamic_array<uint32_t>& platforms, int32_t renderer) noexcept;
// Decompresses entry index of the stored platform data into blob. An entry outside the data, one
// with a zero length or one that claims to grow more than 256-fold leaves blob untouched; an entry
// that does not decode to exactly its declared length leaves blob empty. False in both cases.
bool DecompressShaderPlatformEntry(const dynamic_array<uint32_t>& offsets,
                                   const dynamic_array<uint32_t>& compressedLengths,
                                   const dynamic_array<uint32_t>& decompressedLengths,
                                   const dynamic_array<uint8_t>& compressedBlob, int32_t index,
                                   dynamic_array<uint8_t>& blob) noexcept;

// The bytes of entry index of a decompressed program blob (a count, then an offset and a length per
// entry, 32-bit little-endian). False, a missing entry, when the index is not below the count or
// the table or the entry reaches outside the blob.
bool GetShaderBlobEntry(const dynamic_array<uint8_t>& blob, uint32_t index, const uint8_t*& begin,
                        const uint8_t*& end) noexcept;

// Registers Shader (class ID 48) with the type registry.
void RegisterShaderClass() noexcept;
