#include "Runtime/shaders/ShaderTags.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/ReadWriteSpinLock.h"

namespace
{
char FoldTagLetter(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

char UpperTagLetter(char c)
{
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

struct ShaderTagTextLess
{
    bool operator()(const char* a, const char* b) const noexcept
    {
        for (;; ++a, ++b)
        {
            const unsigned char fa = static_cast<unsigned char>(FoldTagLetter(*a));
            const unsigned char fb = static_cast<unsigned char>(FoldTagLetter(*b));
            if (fa != fb)
                return fa < fb;
            if (fa == 0)
                return false;
        }
    }
};

struct ShaderTagRegistry
{
    std::map<const char*, ShaderTagID, ShaderTagTextLess> ids; // owns the texts
    ReadWriteSpinLock lock;
};

ShaderTagRegistry* gShaderTagRegistry = nullptr;

const char* const kFixedShaderTagTexts[] = {
    "<invalid>",     "LIGHTMODE",      "SHADOWCASTER",         "SHADOWCOLLECTOR",
    "Vertex",        "VertexLM",       "VertexLMRGBM",         "true",
    "QUEUE",         "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR",
    "SHADOWSUPPORT", "PASSFLAGS",      "RenderType",           "DisableBatching",
    "LodFading",     "RenderPipeline",
};

const char* const kPassTypeNames[kPassTypeCount] = {
    "ALWAYS",     "VERTEX",      "VERTEXLM",      "VERTEXLMRGBM",  "FORWARDBASE",
    "FORWARDADD", "PREPASSBASE", "PREPASSFINAL",  "SHADOWCASTER",  "SHADOWCOLLECTOR",
    "DEFERRED",   "META",        "MOTIONVECTORS", "NEVEREXECUTED",
};

const int32_t kPassTypeRenderPathGroups[kPassTypeCount] = {6, 0, 1, 1, 2, 2, 3, 3, 6, 6, 4, 6, 5, 6};

ShaderTagID gPassTypeTagIDs[kPassTypeCount] = {};

struct RenderQueueName
{
    const char* name;
    size_t length;
    int32_t queue;
};
const RenderQueueName kRenderQueueNames[] = {
    {"BACKGROUND", 10, 1000},  {"GEOMETRY", 8, 2000}, {"ALPHATEST", 9, 2450},
    {"TRANSPARENT", 11, 3000}, {"OVERLAY", 7, 4000},
};

ShaderTagID RegisterShaderTag(ShaderTagRegistry& registry, const char* text, bool forceNew)
{
    if (!forceNew)
    {
        ReadSpinLockScope read(registry.lock);
        auto found = registry.ids.find(text);
        if (found != registry.ids.end())
            return found->second;
    }
    const size_t length = std::strlen(text) + 1;
    char* copy = static_cast<char*>(VEMRO_MALLOC(kMemShader, length));
    std::memcpy(copy, text, length);
    WriteSpinLockScope write(registry.lock);
    auto found = registry.ids.find(text);
    if (found != registry.ids.end())
    {
        VEMRO_FREE(kMemShader, copy);
        return found->second;
    }
    const ShaderTagID id = ShaderTagID(registry.ids.size());
    registry.ids.emplace(copy, id);
    return id;
}

bool UpperCasedContains(const std::string& value, const char* needle)
{
    std::string upper(value);
    for (char& c : upper)
        c = UpperTagLetter(c);
    return upper.find(needle) != std::string::npos;
}
} // namespace

ShaderTagID GetShaderTagID(const char* text) noexcept
{
    if (text == nullptr || text[0] == 0 || gShaderTagRegistry == nullptr)
        return 0;
    return RegisterShaderTag(*gShaderTagRegistry, text, false);
}

std::string GetShaderTagName(ShaderTagID id) noexcept
{
    if (id == 0)
        return std::string();
    ShaderTagRegistry* registry = gShaderTagRegistry;
    if (registry != nullptr)
    {
        ReadSpinLockScope read(registry->lock);
        for (const auto& entry : registry->ids)
            if (entry.second == id)
                return std::string(entry.first);
    }
    return std::string("<unknown tag>");
}

ShaderTagID GetPassTypeTagID(ShaderPassType type) noexcept
{
    return (type >= 0 && type < kPassTypeCount) ? gPassTypeTagIDs[type] : 0;
}

int32_t GetPassTypeRenderPathGroup(ShaderPassType type) noexcept
{
    return (type >= 0 && type < kPassTypeCount) ? kPassTypeRenderPathGroups[type] : kRenderPathGroupNone;
}

ShaderTagID FindShaderTag(const ShaderTagMap& tags, ShaderTagID key) noexcept
{
    auto found = tags.find(key);
    return found != tags.end() ? found->second : 0;
}

ShaderPassType GetPassTypeFromTags(const ShaderTagMap& tags) noexcept
{
    auto found = tags.find(kShaderTagLightMode);
    if (found == tags.end())
        return kPassAlways;
    for (int type = 0; type < kPassTypeCount; ++type)
        if (gPassTypeTagIDs[type] == found->second)
            return ShaderPassType(type);
    return kPassNeverExecuted;
}

int32_t GetPassFlagsFromTags(const ShaderTagMap& tags) noexcept
{
    int32_t flags = 0;
    auto options = tags.find(kShaderTagRequireOptions);
    if (options != tags.end() && UpperCasedContains(GetShaderTagName(options->second), "SOFTVEGETATION"))
        flags |= kPassFlagSoftVegetation;
    auto passFlags = tags.find(kShaderTagPassFlags);
    if (passFlags != tags.end() && UpperCasedContains(GetShaderTagName(passFlags->second), "ONLYDIRECTIONAL"))
        flags |= kPassFlagOnlyDirectional;
    return flags;
}

bool ParseRenderQueue(const char* text, int32_t& outQueue) noexcept
{
    if (text == nullptr)
        return false;
    std::string upper(text);
    for (char& c : upper)
        c = UpperTagLetter(c);
    for (const RenderQueueName& entry : kRenderQueueNames)
    {
        if (upper.size() < entry.length || upper.compare(0, entry.length, entry.name) != 0)
            continue;
        if (upper.size() == entry.length)
        {
            outQueue = entry.queue;
            return true;
        }
        const char* rest = upper.c_str() + entry.length;
        char* end = nullptr;
        errno = 0;
        const long offset = std::strtol(rest, &end, 10);
        if (end == rest)
            continue;
        // An offset beyond the queue range saturates instead of wrapping the queue number.
        const long long queue = (long long)entry.queue + (long long)offset;
        outQueue = queue > INT32_MAX ? INT32_MAX : queue < INT32_MIN ? INT32_MIN : int32_t(queue);
        return true;
    }
    return false;
}

void InitializeShaderTags() noexcept
{
    if (gShaderTagRegistry != nullptr)
        return;
    ShaderTagRegistry* registry = VEMRO_NEW(ShaderTagRegistry, kMemShader)();
    // "<invalid>" takes 0 so that the first real tag is 1; lookups of the empty text never reach
    // the map.
    RegisterShaderTag(*registry, kFixedShaderTagTexts[0], true);
    for (size_t i = 1; i < sizeof(kFixedShaderTagTexts) / sizeof(kFixedShaderTagTexts[0]); ++i)
        RegisterShaderTag(*registry, kFixedShaderTagTexts[i], false);
    for (int type = 0; type < kPassTypeCount; ++type)
        gPassTypeTagIDs[type] = RegisterShaderTag(*registry, kPassTypeNames[type], false);
    gShaderTagRegistry = registry;
}

void CleanupShaderTags() noexcept
{
    ShaderTagRegistry* registry = gShaderTagRegistry;
    if (registry == nullptr)
        return;
    gShaderTagRegistry = nullptr;
    for (const auto& entry : registry->ids)
        VEMRO_FREE(kMemShader, const_cast<char*>(entry.first));
    VEMRO_DELETE(registry, kMemShader);
}
