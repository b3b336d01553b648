#include "Runtime/shaders/ShaderPropertyName.h"

#include <cstdlib>
#include <cstring>
#include <map>

#include "Runtime/core/containers/dynamic_array.h"

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/threads/ReadWriteSpinLock.h"
#include "Runtime/core/utilities/Crc32.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/GrabPasses.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderTags.h"

namespace
{
const char kNonInitPropertyName[] = "<noninit>";

struct PropertyNameTextLess
{
    bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) < 0; }
};

struct PropertyNameRegistry
{
    std::map<const char*, int32_t, PropertyNameTextLess> ids; // owns the texts, built-ins included
    dynamic_array<const char*> names{kMemShader};             // registered (untagged) ids only
    int32_t nextID = 0;
    ReadWriteSpinLock lock;
};

// Static initialisers of any unit may register before the memory manager and the registry exist,
// so the list lives in plain zero-initialised storage and grows with malloc. It is kept after
// start-up so that a registry started again (tests) hands the same names out again.
struct PendingPropertyName
{
    ShaderPropertyName* target;
    const char* name;
};
PendingPropertyName* gPendingPropertyNames = nullptr;
size_t gPendingPropertyNameCount = 0;
size_t gPendingPropertyNameCapacity = 0;

PropertyNameRegistry* gPropertyNameRegistry = nullptr;

void QueuePendingPropertyName(ShaderPropertyName& out, const char* name)
{
    if (gPendingPropertyNameCount == gPendingPropertyNameCapacity)
    {
        const size_t capacity = gPendingPropertyNameCapacity == 0 ? 500 : gPendingPropertyNameCapacity * 2;
        void* grown = std::realloc(gPendingPropertyNames, capacity * sizeof(PendingPropertyName));
        if (grown == nullptr)
            std::abort(); // static initialisation cannot report anything yet
        gPendingPropertyNames = static_cast<PendingPropertyName*>(grown);
        gPendingPropertyNameCapacity = capacity;
    }
    gPendingPropertyNames[gPendingPropertyNameCount++] = PendingPropertyName{&out, name};
}

int32_t RegisterPropertyName(PropertyNameRegistry& registry, const char* name)
{
    {
        ReadSpinLockScope read(registry.lock);
        auto found = registry.ids.find(name);
        if (found != registry.ids.end())
            return found->second;
    }
    int32_t id = -1;
    int builtin = 0;
    if (FindBuiltinVectorParam(name, &builtin))
        id = int32_t(kShaderPropBuiltinVectorTag | uint32_t(builtin));
    else if (FindBuiltinMatrixParam(name, &builtin))
        id = int32_t(kShaderPropBuiltinMatrixTag | uint32_t(builtin));
    else if (FindBuiltinTexEnvParam(name, &builtin))
        id = int32_t(kShaderPropBuiltinTexEnvTag | uint32_t(builtin));

    const size_t length = std::strlen(name) + 1;
    char* copy = static_cast<char*>(VEMRO_MALLOC(kMemShader, length));
    std::memcpy(copy, name, length);

    WriteSpinLockScope write(registry.lock);
    auto found = registry.ids.find(name);
    if (found != registry.ids.end())
    {
        VEMRO_FREE(kMemShader, copy);
        return found->second;
    }
    if (id == -1)
    {
        if (uint32_t(registry.nextID) >= kShaderPropBuiltinVectorTag)
        {
            VEMRO_FREE(kMemShader, copy); // the identifier space of plain names is full
            return -1;
        }
        id = registry.nextID++;
        registry.names.push_back(copy);
    }
    registry.ids.emplace(copy, id);
    return id;
}

void InitializeShaderModule(void*)
{
    InitializeBuiltinShaderParamNames();
    InitializeShaderPropertyNames();
    InitializeShaderTags();
    ShaderKeyword::InitializeTable();
    ShaderPassContext::CreateDefault();
    ResetGrabPassTextures();
}

void CleanupShaderModule(void*)
{
    ShaderPassContext::DestroyDefault();
    ShaderKeyword::CleanupTable();
    CleanupShaderTags();
    CleanupShaderPropertyNames();
    CleanupBuiltinShaderParamNames();
}

RuntimeInitializeAndCleanup gShaderModuleInitialization(&InitializeShaderModule, &CleanupShaderModule, -10);

struct ShaderModuleStaticNames
{
    ShaderModuleStaticNames() noexcept
    {
        ShaderPropertyName::Init(gGrabTextureName, "_GrabTexture");
        ShaderPropertyName::Init(gStereoGlobalsName, "VemroStereoGlobals");
        ShaderPropertyName::Init(gStereoGlobalsLeftRightName, "VemroStereoGlobals_LeftRight");
        ShaderPropertyName::Init(gStereoEyeIndexName, "VemroStereoEyeIndex");
        ShaderPropertyName::Init(gEyeIndexLeftName, "VemroEyeIndex_Left");
        ShaderPropertyName::Init(gEyeIndexRightName, "VemroEyeIndex_Right");
        ShaderPropertyName::Init(gStereoEyeIndicesName, "VemroStereoEyeIndices");
        ShaderPropertyName::Init(gStereoEyeIndicesLeftRightName, "VemroStereoEyeIndices_LeftRight");
        ShaderPropertyName::Init(gDrawCallInfoName, "VemroDrawCallInfo");
    }
};
} // namespace

constinit ShaderPropertyName gGrabTextureName;
constinit ShaderPropertyName gStereoGlobalsName;
constinit ShaderPropertyName gStereoGlobalsLeftRightName;
constinit ShaderPropertyName gStereoEyeIndexName;
constinit ShaderPropertyName gEyeIndexLeftName;
constinit ShaderPropertyName gEyeIndexRightName;
constinit ShaderPropertyName gStereoEyeIndicesName;
constinit ShaderPropertyName gStereoEyeIndicesLeftRightName;
constinit ShaderPropertyName gDrawCallInfoName;

namespace
{
// After the globals it fills, so their -1 is in place first.
ShaderModuleStaticNames gShaderModuleStaticNames;
} // namespace

void ShaderPropertyName::Init(ShaderPropertyName& out, const char* name) noexcept
{
    if (gPropertyNameRegistry == nullptr)
    {
        if (name != nullptr)
            QueuePendingPropertyName(out, name);
        return;
    }
    out.index = GetID(name);
}

int32_t ShaderPropertyName::GetID(const char* name) noexcept
{
    if (name == nullptr || gPropertyNameRegistry == nullptr || std::strcmp(name, kNonInitPropertyName) == 0)
        return -1;
    return RegisterPropertyName(*gPropertyNameRegistry, name);
}

const char* ShaderPropertyName::GetName(int32_t id) noexcept
{
    if (id == -1)
        return kNonInitPropertyName;
    switch (GetBuiltinTag(id))
    {
    case kShaderPropBuiltinVectorTag:
        return GetBuiltinVectorParamName(GetBuiltinIndex(id));
    case kShaderPropBuiltinMatrixTag:
        return GetBuiltinMatrixParamName(GetBuiltinIndex(id));
    case kShaderPropBuiltinTexEnvTag:
        return GetBuiltinTexEnvParamName(GetBuiltinIndex(id));
    default:
        break;
    }
    PropertyNameRegistry* registry = gPropertyNameRegistry;
    if (registry == nullptr)
        return kNonInitPropertyName;
    ReadSpinLockScope read(registry->lock);
    return size_t(id) < registry->names.size() ? registry->names[size_t(id)] : kNonInitPropertyName;
}

uint32_t ShaderPropertyName::HashName(const char* name) noexcept
{
    const uint32_t crc = Crc32End(Crc32Update(Crc32Begin(), name, name != nullptr ? std::strlen(name) : 0));
    return crc & kShaderPropNameHashMask;
}

int32_t ShaderPropertyName::FindByHash(uint32_t hash) noexcept
{
    PropertyNameRegistry* registry = gPropertyNameRegistry;
    if (registry == nullptr)
        return -1;
    int32_t result = -1;
    ReadSpinLockScope read(registry->lock);
    for (const auto& entry : registry->ids)
        if (HashName(entry.first) == hash)
            result = entry.second;
    return result;
}

void InitializeShaderPropertyNames() noexcept
{
    if (gPropertyNameRegistry != nullptr)
        return;
    gPropertyNameRegistry = VEMRO_NEW(PropertyNameRegistry, kMemShader)();
    RegisterPropertyName(*gPropertyNameRegistry, "");
    for (size_t i = 0; i < gPendingPropertyNameCount; ++i)
        gPendingPropertyNames[i].target->index = ShaderPropertyName::GetID(gPendingPropertyNames[i].name);
}

void CleanupShaderPropertyNames() noexcept
{
    PropertyNameRegistry* registry = gPropertyNameRegistry;
    if (registry == nullptr)
        return;
    gPropertyNameRegistry = nullptr;
    for (const auto& entry : registry->ids)
        VEMRO_FREE(kMemShader, const_cast<char*>(entry.first));
    VEMRO_DELETE(registry, kMemShader);
}
