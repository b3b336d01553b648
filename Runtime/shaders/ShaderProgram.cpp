#include "Runtime/shaders/ShaderProgram.h"

#include <xxhash.h>

#include <bit>
#include <climits>
#include <cstring>
#include <new>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"

namespace
{
const size_t kProgramCacheInitialCapacity = 32;

bool IsNullShaderDevice(const GfxDevice* device)
{
    return device == nullptr || device->GetRenderer() == kGfxRendererNull;
}

bool ContainsKeywordSet(const dynamic_array<ShaderKeywordSet>& sets, const ShaderKeywordSet& keywords)
{
    for (const ShaderKeywordSet& set : sets)
        if (set == keywords)
            return true;
    return false;
}
} // namespace

uint32_t HashShaderKeywordSet(const ShaderKeywordSet& keywords) noexcept
{
    return XXH32(keywords.words, sizeof(keywords.words), kShaderProgramHashSeed);
}

int ScoreShaderVariant(const ShaderKeywordSet& variant, const ShaderKeywordSet& requested) noexcept
{
    int matched = 0;
    int extra = 0;
    for (int w = 0; w < 4; ++w)
    {
        matched += std::popcount(variant.words[w] & requested.words[w]);
        extra += std::popcount(variant.words[w] & ~requested.words[w]);
    }
    return matched - 16 * extra;
}

SubProgram::SubProgram(const char* shaderName, int32_t gpuProgramType, const void* code, size_t codeSize,
                       dynamic_array<int32_t>* textureNameList, const ShaderKeywordSet& keywords) noexcept
    : m_Parameters(nullptr), m_ChannelMask(1), m_GpuProgram(nullptr), m_Device(nullptr), m_Keywords(keywords),
      m_GpuProgramType(gpuProgramType), m_Code(kMemShader), m_Name(kMemShader),
      m_TextureNameList(textureNameList)
{
    std::memset(m_ChannelMap, -1, sizeof(m_ChannelMap));
    m_Code.resize_uninitialized(codeSize + 1);
    if (codeSize != 0)
        std::memcpy(m_Code.data(), code, codeSize);
    m_Code[codeSize] = 0;
    const char* name = shaderName != nullptr ? shaderName : "";
    const size_t nameLength = std::strlen(name) + 1;
    m_Name.resize_uninitialized(nameLength);
    std::memcpy(m_Name.data(), name, nameLength);
}

SubProgram::~SubProgram() noexcept
{
    if (GpuProgram* program = m_GpuProgram.load(std::memory_order_acquire))
        m_Device->DestroyGpuProgram(program);
    if (m_Parameters != nullptr)
        VEMRO_DELETE(m_Parameters, kMemShader);
}

void SubProgram::SetParameters(GpuProgramParameters* parameters) noexcept
{
    if (m_Parameters != nullptr)
        VEMRO_DELETE(m_Parameters, kMemShader);
    m_Parameters = parameters;
}

bool SubProgram::IsUsableSoFar() const noexcept
{
    const GpuProgram* program = GetGpuProgram();
    return program == nullptr || program->IsSupported();
}

void SubProgram::CreateGpuProgram(GfxDevice& device) noexcept
{
    CreateGpuProgramOutput output;
    {
        ReadSpinLockScope read(m_CreationLock);
        if (GetGpuProgram() != nullptr || m_Code.empty())
            return;
        output.shaderName = m_Name.data();
        output.sourceSize = m_Code.size() - 1; // the code is kept with a terminating zero
        GpuProgram* made =
            device.CreateGpuProgram(m_GpuProgramType, reinterpret_cast<const char*>(m_Code.data()), output);
        if (made == nullptr)
        {
            if (output.parameters != nullptr)
                VEMRO_DELETE(output.parameters, kMemShader);
            return;
        }
        if (made->IsSupported())
            device.SetGpuProgramName(made, m_Name.data());
        // Publish once: a thread that lost the race destroys its own program.
        GpuProgram* expected = nullptr;
        if (!m_GpuProgram.compare_exchange_strong(expected, made, std::memory_order_acq_rel))
        {
            device.DestroyGpuProgram(made);
            if (output.parameters != nullptr)
                VEMRO_DELETE(output.parameters, kMemShader);
            return;
        }
        m_Device = &device;
    }
    WriteSpinLockScope write(m_CreationLock);
    if (output.parameters != nullptr)
    {
        if (m_Parameters != nullptr)
            VEMRO_DELETE(m_Parameters, kMemShader);
        m_Parameters = output.parameters;
    }
    m_Code.clear();
    m_Code.shrink_to_fit();
    m_Name.clear();
    m_Name.shrink_to_fit();
}

GpuProgram* SubProgram::EnsureGpuProgram(GfxDevice& device) noexcept
{
    if (GpuProgram* program = GetGpuProgram())
        return program;
    CreateGpuProgram(device);
    return GetGpuProgram();
}

Program::Program(MemLabelIdentifier label, uint32_t expectedCount, int32_t programType) noexcept
    : ThreadSharedObject(label), m_SubPrograms(label), m_KeywordSets(label), m_CacheSlots(label),
      m_CacheCount(0), m_RemovedKeywordSets(label), m_SerializedMarker(-1), m_ProgramType(programType),
      m_HasSubPrograms(false)
{
    m_SubPrograms.reserve(expectedCount);
    m_KeywordSets.reserve(expectedCount);
    ResetCache();
}

Program* Program::Create(MemLabelIdentifier label, uint32_t expectedCount, int32_t programType) noexcept
{
    return VEMRO_NEW(Program, label)(label, expectedCount, programType);
}

Program::~Program() noexcept
{
    for (SubProgram* subProgram : m_SubPrograms)
        VEMRO_DELETE(subProgram, kMemShader);
}

void Program::ResetCache() noexcept
{
    m_CacheSlots.resize_uninitialized(kProgramCacheInitialCapacity);
    const CacheSlot empty = {ShaderKeywordSet::AllOnes(), 0, nullptr};
    for (CacheSlot& slot : m_CacheSlots)
        slot = empty;
    m_CacheCount = 0;
}

bool Program::LookupCache(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram*& out) const noexcept
{
    ReadSpinLockScope read(m_CacheLock);
    const size_t mask = m_CacheSlots.size() - 1;
    size_t index = hash & mask;
    for (size_t step = 1;; ++step)
    {
        const CacheSlot& slot = m_CacheSlots[index];
        if (slot.keywords.IsAllOnes())
            return false;
        if (slot.hash == hash && slot.keywords == keywords)
        {
            out = slot.subProgram;
            return true;
        }
        index = (index + step) & mask;
    }
}

void Program::InsertCache(const ShaderKeywordSet& keywords, uint32_t hash, SubProgram* subProgram) noexcept
{
    // The all-ones set marks empty slots, so it can never be stored.
    if (keywords.IsAllOnes())
        return;
    WriteSpinLockScope write(m_CacheLock);
    if ((m_CacheCount + 1) * 2 > m_CacheSlots.size())
    {
        dynamic_array<CacheSlot> old(m_CacheSlots.get_memory_label());
        old.swap(m_CacheSlots);
        m_CacheSlots.resize_uninitialized(old.size() * 2);
        const CacheSlot empty = {ShaderKeywordSet::AllOnes(), 0, nullptr};
        for (CacheSlot& slot : m_CacheSlots)
            slot = empty;
        const size_t mask = m_CacheSlots.size() - 1;
        for (const CacheSlot& slot : old)
        {
            if (slot.keywords.IsAllOnes())
                continue;
            size_t index = slot.hash & mask;
            for (size_t step = 1; !m_CacheSlots[index].keywords.IsAllOnes(); ++step)
                index = (index + step) & mask;
            m_CacheSlots[index] = slot;
        }
    }
    const size_t mask = m_CacheSlots.size() - 1;
    size_t index = hash & mask;
    for (size_t step = 1;; ++step)
    {
        CacheSlot& slot = m_CacheSlots[index];
        if (slot.keywords.IsAllOnes())
        {
            slot = CacheSlot{keywords, hash, subProgram};
            ++m_CacheCount;
            return;
        }
        if (slot.hash == hash && slot.keywords == keywords)
            return; // another thread answered the same set meanwhile
        index = (index + step) & mask;
    }
}

bool Program::IsRemoved(const ShaderKeywordSet& keywords) const noexcept
{
    return ContainsKeywordSet(m_RemovedKeywordSets, keywords);
}

SubProgram* Program::FindBestMatch(const ShaderKeywordSet& keywords) const noexcept
{
    ReadSpinLockScope read(m_RemovedLock);
    SubProgram* best = nullptr;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i)
    {
        if (IsRemoved(m_KeywordSets[i]))
            continue;
        const int score = ScoreShaderVariant(m_KeywordSets[i], keywords);
        if (best == nullptr || score > bestScore)
        {
            best = m_SubPrograms[i];
            bestScore = score;
        }
    }
    return best;
}

void Program::AddSubProgram(SubProgram* subProgram, GfxDevice* device) noexcept
{
    m_HasSubPrograms = true;
    if (m_SubPrograms.empty() && device != nullptr)
        subProgram->CreateGpuProgram(*device);
    if (subProgram->IsUsableSoFar() || IsNullShaderDevice(device))
    {
        m_SubPrograms.push_back(subProgram);
        m_KeywordSets.push_back(subProgram->GetKeywords());
        return;
    }
    AddRemovedKeywords(subProgram->GetKeywords());
    VEMRO_DELETE(subProgram, kMemShader);
}

SubProgram* Program::FindSubProgram(const ShaderKeywordSet& keywords, ShaderKeywordSet* outSubKeywords,
                                    int32_t& outStatus, GfxDevice* device) noexcept
{
    outStatus = kSubProgramFound;
    if (m_SubPrograms.empty() && m_SerializedMarker == -1)
        return nullptr;
    const uint32_t hash = HashShaderKeywordSet(keywords);
    SubProgram* found = nullptr;
    if (LookupCache(keywords, hash, found))
        return found;
    found = FindBestMatch(keywords);
    if (found != nullptr)
    {
        if (device != nullptr)
            found->EnsureGpuProgram(*device);
        const GpuProgram* program = found->GetGpuProgram();
        if (!((program != nullptr && program->IsSupported()) || IsNullShaderDevice(device)))
        {
            AddRemovedKeywords(keywords);
            if (outSubKeywords != nullptr)
            {
                AddRemovedKeywords(found->GetKeywords());
                *outSubKeywords = found->GetKeywords();
            }
            outStatus = kSubProgramUnsupported;
            return found;
        }
    }
    InsertCache(keywords, hash, found);
    return found;
}

void Program::AddRemovedKeywords(const ShaderKeywordSet& keywords) noexcept
{
    WriteSpinLockScope write(m_RemovedLock);
    if (!IsRemoved(keywords))
        m_RemovedKeywordSets.push_back(keywords);
}

void Program::CopyRemovedKeywords(dynamic_array<ShaderKeywordSet>& out) const noexcept
{
    ReadSpinLockScope read(m_RemovedLock);
    for (const ShaderKeywordSet& set : m_RemovedKeywordSets)
        if (!ContainsKeywordSet(out, set))
            out.push_back(set);
}

bool Program::ContainsAny(const dynamic_array<ShaderKeywordSet>& sets) const noexcept
{
    for (const ShaderKeywordSet& own : m_KeywordSets)
        if (ContainsKeywordSet(sets, own))
            return true;
    return false;
}

void Program::RemoveSubProgramsWith(const dynamic_array<ShaderKeywordSet>& sets) noexcept
{
    {
        WriteSpinLockScope write(m_CacheLock);
        ResetCache();
    }
    for (size_t i = 0; i < m_SubPrograms.size();)
    {
        if (!ContainsKeywordSet(sets, m_KeywordSets[i]))
        {
            ++i;
            continue;
        }
        VEMRO_DELETE(m_SubPrograms[i], kMemShader);
        m_SubPrograms[i] = m_SubPrograms.back();
        m_KeywordSets[i] = m_KeywordSets.back();
        m_SubPrograms.pop_back();
        m_KeywordSets.pop_back();
    }
}

bool Program::UsesKeywordsFiveToSeven() const noexcept
{
    for (const ShaderKeywordSet& set : m_KeywordSets)
        if ((set.words[0] & 0xE0u) != 0)
            return true;
    return false;
}
