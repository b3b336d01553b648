#pragma once
// The run-time form of a shader: subshaders in authoring order (then those taken from the
// fallback), each a list of reference-counted passes with tags, render state and up to six
// program slots. After building, unsupported passes and subshaders are removed and, for every
// render-path group, the best subshader under the LOD limit is chosen, with the queue and the
// shader-wide switches of the active subshader.
//
// Built, resolved and post-loaded on the thread that loads the shader. Passes are shared between
// subshaders of several shaders (fallbacks, use-pass references) built on different loading
// threads, so their reference counts are atomic. Drawing (ApplyPass, SelectPassPrograms) runs on
// the main thread and, under jobified rendering, on render jobs.
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/threads/ReadWriteSpinLock.h"
#include "Runtime/shaders/PassRenderState.h"
#include "Runtime/shaders/ShaderKeywordSet.h"
#include "Runtime/shaders/ShaderTags.h"

class GfxDevice;
class IntShader;
class Program;
class ShaderPropertySheet;
class SubProgram;
struct ShaderPassContext;

enum : int
{
    kPassProgramSlotCount = 6,
    kPassSelectionRounds = 10,
};

enum PassKind : int32_t
{
    kPassKindNormal = 0,
    kPassKindUsePass = 1,
    kPassKindGrab = 2,
};

class Pass
{
public:
    explicit Pass(PassKind kind = kPassKindNormal) noexcept;
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;

    static Pass* Create(PassKind kind) noexcept;
    void AddRef() noexcept { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the pass with the last reference.
    void Release() noexcept;
    int32_t GetRefCount() const noexcept { return m_RefCount.load(std::memory_order_relaxed); }

    PassKind GetKind() const noexcept { return m_Kind; }
    ShaderPassType GetPassType() const noexcept { return m_PassType; }
    int32_t GetPassFlags() const noexcept { return m_PassFlags; }
    const std::string& GetName() const noexcept { return m_Name; }
    void SetName(const char* name) noexcept { m_Name = name != nullptr ? name : ""; }
    ShaderTagMap& GetTags() noexcept { return m_Tags; }
    const ShaderTagMap& GetTags() const noexcept { return m_Tags; }
    int32_t GetGrabTextureName() const noexcept { return m_GrabTextureName; }
    void SetGrabTextureName(int32_t id) noexcept { m_GrabTextureName = id; }
    PassRenderState& GetState() noexcept { return m_State; }
    const PassRenderState& GetState() const noexcept { return m_State; }
    // Every material property the pass reads, in its state or its programs: a change to any other
    // cannot change what the pass draws.
    const dynamic_array<int32_t>& GetUsedPropertyIDs() const noexcept { return m_UsedPropertyIDs; }
    void SetUsedPropertyIDs(const dynamic_array<int32_t>& ids) noexcept
    {
        m_UsedPropertyIDs.assign(ids.begin(), ids.end());
    }

    // Pass type and flags from the tags.
    void ComputeTypeAndFlags() noexcept;
    // Prints why a pass cannot run; blend needs are checked against the device caps.
    bool IsSupported(const char* shaderName, const ShaderPropertySheet* shaderDefaults) const noexcept;

    // A program without subprograms marks the pass invalid and is not attached.
    void AttachProgram(int slot, Program* program) noexcept;
    Program* GetProgram(int slot) const noexcept { return m_Programs[slot]; }
    bool HasRemovedVariants() const noexcept;
    void MergeRemovedKeywords() noexcept;
    void PruneRemovedVariants() noexcept;

    // Picks the six subprograms for the context's keywords, excluding variants the device cannot
    // run. False when nothing usable remains (the error shader then draws).
    bool SelectPassPrograms(const IntShader* shader, SubProgram* out[kPassProgramSlotCount],
                            const ShaderPassContext& context, GfxDevice* device) noexcept;

    // Records the set-pass call, selects programs and state and binds them. The vertex
    // subprogram's channel mask, or -1 for grab passes and failures.
    // XXH32 (seed 0x8f37154b) of the pass's identity, the keywords and the values every chosen
    // subprogram binds from the material's and the global sheet: materials notice changes by it.
    uint32_t HashPassProgramValues(GfxDevice& device, const ShaderKeywordSet& keywords,
                                   const ShaderPropertySheet* material,
                                   const ShaderPropertySheet* global) noexcept;

    int32_t ApplyPass(GfxDevice& device, const ShaderPropertySheet* material, int32_t stateKey,
                      const ShaderPassContext& context, const IntShader* shader,
                      SubProgram* outSubPrograms[kPassProgramSlotCount]) noexcept;

private:
    ~Pass() noexcept;

    PassRenderState m_State;
    dynamic_array<int32_t> m_UsedPropertyIDs;
    Program* m_Programs[kPassProgramSlotCount];
    dynamic_array<ShaderKeywordSet> m_RemovedKeywordSets;
    mutable ReadWriteSpinLock m_RemovedLock;
    ShaderPassType m_PassType;
    std::string m_Name;
    PassKind m_Kind;
    std::atomic<int32_t> m_RefCount;
    int32_t m_PassFlags;
    ShaderTagMap m_Tags;
    int32_t m_GrabTextureName;
};

class SubShader
{
public:
    SubShader() noexcept;
    ~SubShader() noexcept;
    SubShader(const SubShader&) = delete;
    SubShader& operator=(const SubShader&) = delete;

    // Takes the caller's reference.
    void AddPass(Pass* pass) noexcept;
    // A copy sharing the other's passes; summaries are recomputed by PostLoad.
    void CopyFrom(const SubShader& other) noexcept;
    void AddPassesNamed(const char* name, dynamic_array<Pass*>& out) const noexcept;
    bool RemoveUnsupportedPasses(const char* shaderName, const ShaderPropertySheet* shaderDefaults) noexcept;
    void PostLoad(const IntShader& shader) noexcept;
    int FindShadowCasterPass() const noexcept;

    int GetValidPassCount() const noexcept { return int(m_Passes.size()); }
    Pass* GetPass(int index) const noexcept { return m_Passes[index]; }
    ShaderTagMap& GetTags() noexcept { return m_Tags; }
    const ShaderTagMap& GetTags() const noexcept { return m_Tags; }
    int32_t GetLOD() const noexcept { return m_LOD; }
    void SetLOD(int32_t lod) noexcept { m_LOD = lod; }
    int32_t GetRenderPathMask() const noexcept { return m_RenderPathMask; }
    bool HasForwardAddPass() const noexcept { return m_HasForwardAdd; }
    bool HasDirectionalOnlyForwardBase() const noexcept { return m_DirectionalOnlyForwardBase; }
    bool HasForwardAddShadows() const noexcept { return m_ForwardAddShadows; }
    bool HasLitPasses() const noexcept { return m_LitPasses; }
    int32_t GetCastsShadows() const noexcept { return m_CastsShadows; }
    int32_t GetShadowCasterPass() const noexcept { return m_ShadowCasterPass; }
    int32_t GetQueue() const noexcept { return m_Queue; }

private:
    dynamic_array<Pass*> m_Passes;
    ShaderTagMap m_Tags;
    int32_t m_LOD;
    int32_t m_RenderPathMask;
    bool m_HasForwardAdd;
    bool m_DirectionalOnlyForwardBase;
    bool m_ForwardAddShadows;
    bool m_LitPasses;
    int32_t m_CastsShadows;
    int32_t m_ShadowCasterPass;
    int32_t m_Queue;
};

// Finds a shader by name among loaded shaders and those being loaded; the shader loader installs
// it. Null when there is none, or (with shaderExists set) when the shader has no run-time form.
typedef IntShader* (*FindIntShaderFunction)(const char* name, void* loadingList, bool* shaderExists);
void SetFindIntShaderFunction(FindIntShaderFunction function) noexcept;

class IntShader
{
public:
    IntShader() noexcept;
    ~IntShader() noexcept;
    IntShader(const IntShader&) = delete;
    IntShader& operator=(const IntShader&) = delete;

    // Takes ownership.
    void AddSubShader(SubShader* subShader) noexcept;
    void ResolveFallback(void* loadingList) noexcept;
    void ResolveDependencies(void* loadingList) noexcept;
    // Removes variants found unusable while drawing, then subshaders left without passes.
    void RemoveUnsupportedSubShaders() noexcept;
    // The "to" name of the first dependency pair whose "from" name is name, or null.
    const char* FindDependency(const char* name) const noexcept;
    void PostLoad() noexcept;

    int32_t GetSubShaderQueue(int index) const noexcept;
    ShaderTagID GetTag(ShaderTagID tag, bool activeOnly) const noexcept;
    // A new sheet (one reference, the caller's) copied from the defaults.
    ShaderPropertySheet* MakeProperties(MemLabelIdentifier label) const noexcept;

    int GetSubShaderCount() const noexcept { return int(m_SubShaders.size()); }
    SubShader& GetSubShader(int index) const noexcept { return *m_SubShaders[index]; }
    int32_t GetActiveSubShaderIndex() const noexcept { return m_ActiveSubShader; }
    int32_t GetBestSubShaderForRenderPath(int group) const noexcept { return m_BestSubShader[group]; }
    int32_t GetQueue() const noexcept { return m_Queue; }
    int32_t GetMaximumLOD() const noexcept { return m_MaximumLOD; }
    void SetMaximumLOD(int32_t lod) noexcept { m_MaximumLOD = lod; }
    int32_t GetIgnoreProjector() const noexcept { return m_IgnoreProjector; }
    int32_t GetDisableBatching() const noexcept { return m_DisableBatching; }
    bool HasLitPasses() const noexcept { return m_LitPasses; }
    const dynamic_array<int32_t>& GetStatePropertyIDs() const noexcept { return m_StatePropertyIDs; }
    // Gives every pass a device state object for the key, resolved with these sheets; nothing
    // without a device.
    void EnsureStateObjects(int32_t stateKey, const ShaderPropertySheet* sheet,
                            const ShaderPropertySheet* global) const noexcept;
    ShaderPropertySheet* GetDefaultProperties() const noexcept { return m_DefaultProperties; }
    // Takes the caller's reference.
    void SetDefaultProperties(ShaderPropertySheet* sheet) noexcept;
    const std::string& GetName() const noexcept { return m_Name; }
    void SetName(const char* name) noexcept { m_Name = name != nullptr ? name : ""; }
    void SetFallbackName(const char* name) noexcept;
    const std::string& GetFallbackName() const noexcept { return m_FallbackName; }
    void AddDependency(const char* dependencyName, const char* shaderName) noexcept;
    int32_t GetInstanceID() const noexcept { return m_InstanceID; }
    void SetInstanceID(int32_t id) noexcept { m_InstanceID = id; }

private:
    const char* GetMessageName() const noexcept { return m_Name.empty() ? "Unknown" : m_Name.c_str(); }
    void RemoveUnsupportedSubShadersOnly() noexcept;

    std::vector<SubShader*> m_SubShaders;
    int32_t m_BestSubShader[kRenderPathGroupCount];
    int32_t m_ActiveSubShader;
    int32_t m_Queue;
    int32_t m_MaximumLOD;
    int32_t m_IgnoreProjector;
    int32_t m_DisableBatching;
    bool m_LitPasses;
    dynamic_array<int32_t> m_StatePropertyIDs;
    ShaderPropertySheet* m_DefaultProperties;
    std::string m_Name;
    std::string m_FallbackName;
    std::vector<std::pair<std::string, std::string>> m_Dependencies;
    int32_t m_InstanceID;
};

// What a material's shadow-caster pass draws with: the pass, the keywords and the values its chosen
// programs take from the sheets (only the first two without a device).
uint32_t ComputeShadowCasterHash(Pass& pass, const ShaderKeywordSet& keywords,
                                 const ShaderPropertySheet* sheet, const ShaderPassContext* context) noexcept;
// The values of the state-referenced properties in list order, each from the sheet or else the
// global sheet; 0 for an empty list.
uint32_t ComputeStateKey(const dynamic_array<int32_t>& stateProperties, const ShaderPropertySheet* sheet,
                         const ShaderPropertySheet* global) noexcept;

// Process-wide: the LOD limit of shaders whose own maximum is -1 (largest int32 at start-up),
// and the render pipeline a RenderPipeline tag must name (empty by default).
int32_t GetGlobalMaximumShaderLOD() noexcept;
void SetGlobalMaximumShaderLOD(int32_t lod) noexcept;
const std::string& GetCurrentRenderPipelineName() noexcept;
void SetCurrentRenderPipelineName(const char* name) noexcept;

// The shader whose first pass replaces unusable selections; the shader loader installs it.
IntShader* GetErrorIntShader() noexcept;
void SetErrorIntShader(IntShader* shader) noexcept;
// Instance identifiers of shaders with unsupported variants, and of shaders drawn with the error
// shader; each is listed once.
const std::vector<int32_t>& GetShadersWithUnsupportedVariants() noexcept;
const std::vector<int32_t>& GetShadersDrawnWithErrorShader() noexcept;
void ClearShaderProblemLists() noexcept;
