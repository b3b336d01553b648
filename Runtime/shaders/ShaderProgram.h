#pragma once
// The compiled variants of one shader stage of a pass. A Program holds one SubProgram per keyword
// combination it was compiled for; drawing asks it for the variant that best fits the keywords
// enabled now (every requested keyword the variant has counts +1, every keyword it has that was
// not requested -16, ties keep the earlier variant). Answers are cached per requested set; a
// variant the device cannot run is excluded by keyword set and never chosen again.
//
// Programs are built on the loading thread. FindSubProgram may run on the main thread and, under
// jobified rendering, on render jobs at the same time: the cache and the removed sets each have a
// reader-writer spin lock, and a GPU program is published once (a losing thread destroys its own).
// Removing subprograms changes the arrays and happens only when no job renders.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/threads/ReadWriteSpinLock.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/shaders/ShaderKeywordSet.h"

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;

enum : uint32_t
{
    kShaderProgramHashSeed = 0x8f37154bu,
};

enum SubProgramStatus : int32_t
{
    kSubProgramFound = 0,
    kSubProgramUnsupported = 2,
};

class SubProgram
{
public:
    // code is copied (a terminating zero is added: GLSL back ends read it as text).
    SubProgram(const char* shaderName, int32_t gpuProgramType, const void* code, size_t codeSize,
               dynamic_array<int32_t>* textureNameList, const ShaderKeywordSet& keywords) noexcept;
    ~SubProgram() noexcept;
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Asks the device for the GPU program; safe on several threads at once.
    void CreateGpuProgram(GfxDevice& device) noexcept;
    GpuProgram* EnsureGpuProgram(GfxDevice& device) noexcept;
    GpuProgram* GetGpuProgram() const noexcept { return m_GpuProgram.load(std::memory_order_acquire); }
    // True when no GPU program was made yet, or the one made is usable.
    bool IsUsableSoFar() const noexcept;

    const ShaderKeywordSet& GetKeywords() const noexcept { return m_Keywords; }
    int32_t GetGpuProgramType() const noexcept { return m_GpuProgramType; }
    int32_t GetChannelMask() const noexcept { return m_ChannelMask; }
    void SetChannelMask(int32_t mask) noexcept { m_ChannelMask = mask == 0 ? 1 : mask; }
    const GpuProgramParameters* GetParameters() const noexcept { return m_Parameters; }
    // Takes ownership; the loader fills the record from the blob.
    void SetParameters(GpuProgramParameters* parameters) noexcept;
    int8_t* GetChannelMap() noexcept { return m_ChannelMap; }
    bool HasCode() const noexcept { return !m_Code.empty(); }

private:
    GpuProgramParameters* m_Parameters;
    int32_t m_ChannelMask;
    std::atomic<GpuProgram*> m_GpuProgram;
    GfxDevice* m_Device;     // the device that made m_GpuProgram, which destroys it
    int8_t m_ChannelMap[32]; // attribute slot per vertex channel source, -1 for none
    ShaderKeywordSet m_Keywords;
    int32_t m_GpuProgramType;
    dynamic_array<uint8_t> m_Code;
    dynamic_array<char> m_Name;
    dynamic_array<int32_t>* m_TextureNameList;
    ReadWriteSpinLock m_CreationLock; // guards m_Code, m_Name and m_Parameters while publishing
};

class Program : public ThreadSharedObject
{
public:
    Program(MemLabelIdentifier label, uint32_t expectedCount, int32_t programType) noexcept;

    static Program* Create(MemLabelIdentifier label, uint32_t expectedCount, int32_t programType) noexcept;

    // Takes ownership. The first subprogram gets its GPU program now (device may be null for
    // none); one the device cannot run is destroyed and its keyword set excluded.
    void AddSubProgram(SubProgram* subProgram, GfxDevice* device) noexcept;

    // The variant for a requested set, or null. outStatus is kSubProgramUnsupported when the
    // chosen variant cannot run (it is then excluded and its set written to outSubKeywords when
    // given).
    SubProgram* FindSubProgram(const ShaderKeywordSet& keywords, ShaderKeywordSet* outSubKeywords,
                               int32_t& outStatus, GfxDevice* device) noexcept;

    void AddRemovedKeywords(const ShaderKeywordSet& keywords) noexcept;
    void CopyRemovedKeywords(dynamic_array<ShaderKeywordSet>& out) const noexcept;
    // Some subprogram has one of these keyword sets.
    bool ContainsAny(const dynamic_array<ShaderKeywordSet>& sets) const noexcept;
    // Empties the cache, then destroys every subprogram whose set is listed (the last one moves
    // into its place). Never while other threads may select.
    void RemoveSubProgramsWith(const dynamic_array<ShaderKeywordSet>& sets) noexcept;

    int GetSubProgramCount() const noexcept { return int(m_SubPrograms.size()); }
    SubProgram* GetSubProgram(int index) const noexcept { return m_SubPrograms[index]; }
    bool HasSubPrograms() const noexcept { return m_HasSubPrograms; }
    int32_t GetProgramType() const noexcept { return m_ProgramType; }
    int32_t GetSerializedMarker() const noexcept { return m_SerializedMarker; }
    void SetSerializedMarker(int32_t marker) noexcept { m_SerializedMarker = marker; }
    // Some variant was compiled with keyword index 5, 6 or 7.
    bool UsesKeywordsFiveToSeven() const noexcept;
    size_t GetCacheCapacityForTests() const noexcept { return m_CacheSlots.size(); }

protected:
    ~Program() noexcept override;

private:
    struct CacheSlot
    {
        ShaderKeywordSet keywords; // all ones: empty
        uint32_t hash;
        SubProgram* subProgram;
    };

    SubProgram* FindBestMatch(const ShaderKeywordSet& keywords) const noexcept;
    bool LookupCache(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram*& out) const noexcept;
    void InsertCache(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram* subProgram) noexcept;
    void ResetCache() noexcept;
    bool IsRemoved(const ShaderKeywordSet& keywords) const noexcept; // caller holds the read lock

    dynamic_array<SubProgram*> m_SubPrograms;
    dynamic_array<ShaderKeywordSet> m_KeywordSets;
    dynamic_array<CacheSlot> m_CacheSlots;
    size_t m_CacheCount;
    mutable ReadWriteSpinLock m_CacheLock;
    dynamic_array<ShaderKeywordSet> m_RemovedKeywordSets;
    mutable ReadWriteSpinLock m_RemovedLock;
    int32_t m_SerializedMarker;
    int32_t m_ProgramType;
    bool m_HasSubPrograms;
};

// XXH32 of a keyword set's 32 bytes, seed 0x8f37154b.
uint32_t HashShaderKeywordSet(const ShaderKeywordSet& keywords) noexcept;
// popcount(S and K) - 16 x popcount(S and not K).
int ScoreShaderVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested) noexcept;
