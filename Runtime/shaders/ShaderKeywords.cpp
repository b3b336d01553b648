#include "Runtime/shaders/ShaderKeywords.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/threads/ReadWriteSpinLock.h"

namespace
{
const char* const kBuiltinKeywordNames[kBuiltinShaderKeywordCount] = {
    "SPOT",
    "DIRECTIONAL",
    "DIRECTIONAL_COOKIE",
    "POINT",
    "POINT_COOKIE",
    "SHADOWS_DEPTH",
    "SHADOWS_SCREEN",
    "SHADOWS_CUBE",
    "SHADOWS_SOFT",
    "SHADOWS_SPLIT_SPHERES",
    "SHADOWS_SINGLE_CASCADE",
    "LIGHTMAP_ON",
    "DIRLIGHTMAP_COMBINED",
    "DYNAMICLIGHTMAP_ON",
    "LIGHTMAP_SHADOW_MIXING",
    "SHADOWS_SHADOWMASK",
    "FOG_LINEAR",
    "FOG_EXP",
    "FOG_EXP2",
    "_EMISSION",
    "VERTEXLIGHT_ON",
    "SOFTPARTICLES_ON",
    "VEMRO_HDR_ON",
    "LOD_FADE_PERCENTAGE",
    "LOD_FADE_CROSSFADE",
    "INSTANCING_ON",
    "PROCEDURAL_INSTANCING_ON",
    "VEMRO_SINGLE_PASS_STEREO",
    "ETC1_EXTERNAL_ALPHA",
    "STEREO_INSTANCING_ON",
    "STEREO_MULTIVIEW_ON",
    "EDITOR_VISUALIZATION",
};

struct KeywordTable
{
    std::map<std::string, int32_t> indices; // byte-wise order
    // Loading threads may overflow the table at the same moment: one of them reports it.
    mutable std::atomic<bool> overflowReported{false};
};

ReadWriteSpinLock gKeywordLock;
// Swapped only by initialisation and clean-up, which run when no loading thread is active.
KeywordTable* gKeywordTable = nullptr;

void ReportKeywordOverflow(const KeywordTable& table, const char* name) noexcept
{
    if (table.overflowReported.exchange(true))
        return;
    std::string message;
    char head[512];
    std::snprintf(
        head, sizeof(head),
        "Maximum number (%i) of shader keywords exceeded, keyword %s will be ignored.\nYou will have "
        "to delete some shaders or make them use less keywords.\nKeywords used in project now:",
        int(kMaxShaderKeywords), name);
    message = head;
    for (const auto& entry : table.indices)
    {
        message += ' ';
        message += entry.first;
    }
    ErrorString(message.c_str());
}
} // namespace

namespace ShaderKeyword
{
void InitializeTable() noexcept
{
    CleanupTable();
    KeywordTable* table = new KeywordTable;
    for (int32_t i = 0; i < kBuiltinShaderKeywordCount; ++i)
        table->indices.emplace(kBuiltinKeywordNames[i], i);
    WriteSpinLockScope lock(gKeywordLock);
    gKeywordTable = table;
}

void CleanupTable() noexcept
{
    KeywordTable* table;
    {
        WriteSpinLockScope lock(gKeywordLock);
        table = gKeywordTable;
        gKeywordTable = nullptr;
    }
    delete table;
}

int32_t Create(const char* name) noexcept
{
    if (name == nullptr)
        name = "";
    {
        ReadSpinLockScope lock(gKeywordLock);
        if (gKeywordTable == nullptr)
            return kInvalidShaderKeyword;
        const auto it = gKeywordTable->indices.find(name);
        if (it != gKeywordTable->indices.end())
            return it->second;
        if (gKeywordTable->indices.size() >= size_t(kMaxShaderKeywords))
        {
            ReportKeywordOverflow(*gKeywordTable, name);
            return kInvalidShaderKeyword;
        }
    }
    std::string copy(name);
    {
        WriteSpinLockScope lock(gKeywordLock);
        if (gKeywordTable == nullptr)
            return kInvalidShaderKeyword;
        const auto it = gKeywordTable->indices.find(copy);
        if (it != gKeywordTable->indices.end())
            return it->second;
        if (gKeywordTable->indices.size() < size_t(kMaxShaderKeywords))
        {
            const int32_t index = int32_t(gKeywordTable->indices.size());
            gKeywordTable->indices.emplace(std::move(copy), index);
            return index;
        }
    }
    // Filled up by another thread in the meantime.
    ReadSpinLockScope lock(gKeywordLock);
    if (gKeywordTable != nullptr)
        ReportKeywordOverflow(*gKeywordTable, name);
    return kInvalidShaderKeyword;
}

std::string GetName(int32_t index) noexcept
{
    ReadSpinLockScope lock(gKeywordLock);
    if (gKeywordTable == nullptr)
        return std::string();
    for (const auto& entry : gKeywordTable->indices)
        if (entry.second == index)
            return entry.first;
    return std::string();
}

int32_t GetCount() noexcept
{
    ReadSpinLockScope lock(gKeywordLock);
    return gKeywordTable != nullptr ? int32_t(gKeywordTable->indices.size()) : 0;
}
} // namespace ShaderKeyword

void ParseShaderKeywords(const char* text, ShaderKeywordSet& set) noexcept
{
    set = ShaderKeywordSet();
    if (text == nullptr)
        return;
    const size_t length = std::strlen(text);
    // Keyword strings are short: tokens go through a stack buffer unless the text is long.
    char stackBuffer[1999];
    std::unique_ptr<char[]> heapBuffer;
    char* token = stackBuffer;
    if (length >= sizeof(stackBuffer))
    {
        heapBuffer.reset(new char[length + 1]);
        token = heapBuffer.get();
    }
    size_t i = 0;
    while (i < length)
    {
        while (i < length && text[i] == ' ')
            ++i;
        size_t n = 0;
        while (i < length && text[i] != ' ')
            token[n++] = text[i++];
        if (n == 0)
            continue;
        token[n] = '\0';
        const int32_t index = ShaderKeyword::Create(token);
        if (index != kInvalidShaderKeyword)
            set.Enable(index);
    }
}

void ShaderKeywordSet::GetNames(const ShaderKeywordSet& set, std::vector<std::string>& names) noexcept
{
    names.clear();
    int count = 0;
    for (uint64_t word : set.words)
        count += std::popcount(word);
    names.reserve(size_t(count));
    for (int32_t i = 0; i < kMaxShaderKeywords; ++i)
        if (set.IsEnabled(i))
            names.push_back(ShaderKeyword::GetName(i));
    std::sort(names.begin(), names.end());
}

void JoinKeywordNames(const std::vector<std::string>& names, std::string& text) noexcept
{
    size_t total = 0;
    for (const std::string& name : names)
        total += name.size() + 1;
    text.clear();
    text.reserve(total);
    for (const std::string& name : names)
    {
        if (!text.empty())
            text += ' ';
        text += name;
    }
}
