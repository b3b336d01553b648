#pragma once
// The shader asset: as stored, its name, its parsed form, the compiled programs of several
// compiler platforms as compressed entries of one blob, and the shaders it refers to; at run time,
// the run-time form that materials draw with, built once from the parsed form and the running
// platform's blob, both of which are then freed. A read keeps only the parsed form and the
// decompressed entry of the platform the running device needs; the compressed data is never held.
// Writing stores empty platform data: this engine does not keep it.
//
// A shader without a usable run-time form of its own shares the error shader's, so that whatever
// draws with it draws magenta instead of nothing.
//
// Read on a loading thread or the main thread, like every asset; AfterLoadOnLoaderThread only
// marks the shader for building. Building, destroying and the queued replacements run on the main
// thread.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/ObjectDefines.h"
#include "Runtime/shaders/ShaderTags.h"

class IntShader;
class Pass;
class ShaderPropertySheet;
struct SerializedShader;

class Shader : public NamedObject
{
public:
    static constexpr int32_t kClassID = 48;

    // A shader made outside loading (any mode but kCreateOnLoadingThread) is set up at once
    // against the error run-time form.
    explicit Shader(MemLabelIdentifier label, ObjectCreationMode mode = kCreateOnMainThread) noexcept;
    ~Shader() noexcept override;
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override;
    void AfterLoadOnLoaderThread() noexcept override;
    void AfterLoad(int mode) noexcept override { EnsureBuilt(); }
    // The shader's own name (the parsed form's), not the object name.
    const char* GetName() const noexcept override { return m_ShaderName.c_str(); }
    void SetName(const char* name) noexcept override;
    const core::string& GetShaderNameString() const noexcept { return m_ShaderName; }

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
    dynamic_array<uint8_t>& GetDecompressedBlobForEdit() noexcept { return m_DecompressedBlob; }
    void ReleaseDecompressedBlob() noexcept;
    const dynamic_array<PPtr<Shader>>& GetDependencies() const noexcept { return m_Dependencies; }
    dynamic_array<PPtr<Shader>>& GetDependenciesForEdit() noexcept { return m_Dependencies; }
    bool IsBaked() const noexcept { return m_ShaderIsBaked; }
    void SetBaked(bool baked) noexcept { m_ShaderIsBaked = baked; }

    // Builds when marked or when there is no run-time form; otherwise nothing. Inside this
    // shader's own build it does nothing (a fallback cycle ends there).
    void EnsureBuilt() noexcept;
    bool NeedsBuild() const noexcept { return m_NeedsBuild; }
    bool IsBuilding() const noexcept { return m_Building; }
    // Replaces the run-time form with one built from the parsed form (or the error form when
    // nothing is usable), then frees the parsed form and the blob.
    void BuildRuntimeShader() noexcept;
    // Finishes the run-time form's set-up (LOD, queue, tags) and finds the shadow caster.
    void AfterBuild() noexcept;

    IntShader* GetRuntimeShader() const noexcept { return m_RuntimeShader; }
    // Lets go of the run-time form without destroying it (its owner destroys it).
    void ForgetRuntimeShader() noexcept
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
    }
    // False while the shader draws with the error run-time form.
    bool IsSupported() const noexcept;
    int32_t GetActiveSubShaderIndex() const noexcept;
    Pass* GetShadowCasterPass() const noexcept { return m_ShadowCasterPass; }
    int32_t GetShadowCasterPassIndex() const noexcept { return m_ShadowCasterPassIndex; }
    Pass* GetShadowCasterPassForSubShader(int32_t subShaderIndex, int32_t& outPassIndex) const noexcept;
    int32_t GetSubShaderWithTagValue(ShaderTagID tag, ShaderTagID value) const noexcept;
    // A new sheet (the caller's reference) copied from the run-time form's defaults; null without
    // a run-time form.
    ShaderPropertySheet* MakePropertySheetCopy(MemLabelIdentifier label) const noexcept;
    // The shader a dependency pair of the run-time form names, or null.
    Shader* GetDependency(const char* name) noexcept;

    static int32_t GetGlobalMaximumLOD() noexcept;
    static void SetGlobalMaximumLOD(int32_t lod) noexcept;
    static void QueueForSupportRecheck(Shader* shader) noexcept;
    static void QueueForErrorShader(Shader* shader) noexcept;
    // Drops subshaders found unsupported while drawing and gives shaders with nothing left the
    // error run-time form.
    static void ProcessQueuedShaderChanges() noexcept;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    IntShader* m_RuntimeShader; // the error run-time form is shared, never owned
    Pass* m_ShadowCasterPass;
    int32_t m_ShadowCasterPassIndex;
    core::string m_ShaderName;
    SerializedShader* m_ParsedForm;            // owned, label "Shader"
    dynamic_array<uint8_t> m_DecompressedBlob; // the running platform's entry
    dynamic_array<PPtr<Shader>> m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsBuild;
    bool m_Building;

    static TypeRTTI ms_Type;
};

// The shader a fallback, used-pass or dependency name means: among dependencies only when
// bakedOnly (the old name of the legacy table matches too), else through the script mapper, and
// then recorded in dependencies once. The shader found is built first unless it is being built
// right now, in which case the answer is null.
Shader* FindShaderForDependency(const char* name, dynamic_array<PPtr<Shader>>& dependencies,
                                bool bakedOnly) noexcept;

// The built-in error shader ("Internal-ErrorShader.shader"), loaded on first use; its run-time
// form becomes the error run-time form. Null when the resource is missing.
Shader* GetErrorShader() noexcept;
// The built-in clear shader ("Internal-Clear.shader"), loaded on first use; null when missing.
Shader* GetClearShader() noexcept;
// Graphics clean-up: destroys the error run-time form.
void DestroyErrorRuntimeShader() noexcept;
// Installs the error run-time form directly (tests and tools without built-in resources).
void SetErrorShaderForTests(Shader* shader) noexcept;
// Installs the clear shader directly (tests without built-in resources).
void SetClearShaderForTests(Shader* shader) noexcept;

// The managed SetPass remembers the shader it set last and the channel mask that pass returned; a
// shader whose run-time form goes away must not leave a mask that belongs to it.
struct SetPassCache
{
    int32_t shaderInstanceID = 0;
    int32_t channelMask = -1;
};
SetPassCache& GetSetPassCache() noexcept;

// Materials install how they are pointed back at a usable shader when one is destroyed (shader)
// or after queued replacements (null: every material without a shader).
typedef void (*ResetMaterialsUsingShaderFunction)(Shader* shader);
void SetResetMaterialsUsingShaderFunction(ResetMaterialsUsingShaderFunction function) noexcept;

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
