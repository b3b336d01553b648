#include "Runtime/shaders/ShaderPropertyName.h"

#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/core/threads/Mutex.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
const char kNonInitPropertyName[] = "<noninit>";

struct RegisteredShaderPropertyNames
{
    Mutex mutex;
    std::unordered_map<std::string, int32_t> ids;
    std::deque<std::string> names; // by identifier; a deque keeps every name's characters in place
};

RegisteredShaderPropertyNames& GetRegisteredShaderPropertyNames()
{
    static RegisteredShaderPropertyNames registered;
    return registered;
}

void InitializeShaderModule(void*)
{
    InitializeBuiltinShaderParamNames();
    ShaderPassContext::CreateDefault();
}

void CleanupShaderModule(void*)
{
    ShaderPassContext::DestroyDefault();
    CleanupShaderPropertyNames();
    CleanupBuiltinShaderParamNames();
}

RuntimeInitializeAndCleanup gShaderModuleInitialization(&InitializeShaderModule, &CleanupShaderModule, -10);
} // namespace

void ShaderPropertyName::Init(ShaderPropertyName& out, const char* name) noexcept
{
    out.index = -1;
    if (name == nullptr || std::strcmp(name, kNonInitPropertyName) == 0)
        return;
    int builtin = 0;
    if (FindBuiltinVectorParam(name, &builtin))
    {
        out.index = int32_t(kShaderPropBuiltinVectorTag | uint32_t(builtin));
        return;
    }
    if (FindBuiltinMatrixParam(name, &builtin))
    {
        out.index = int32_t(kShaderPropBuiltinMatrixTag | uint32_t(builtin));
        return;
    }
    if (FindBuiltinTexEnvParam(name, &builtin))
    {
        out.index = int32_t(kShaderPropBuiltinTexEnvTag | uint32_t(builtin));
        return;
    }
    RegisteredShaderPropertyNames& registered = GetRegisteredShaderPropertyNames();
    MutexAutoLock lock(registered.mutex);
    auto found = registered.ids.find(name);
    if (found != registered.ids.end())
    {
        out.index = found->second;
        return;
    }
    const int32_t id = int32_t(registered.names.size());
    if (uint32_t(id) >= kShaderPropBuiltinVectorTag)
        return; // the identifier space of plain names is full
    registered.names.emplace_back(name);
    registered.ids.emplace(registered.names.back(), id);
    out.index = id;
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
    RegisteredShaderPropertyNames& registered = GetRegisteredShaderPropertyNames();
    MutexAutoLock lock(registered.mutex);
    return size_t(id) < registered.names.size() ? registered.names[size_t(id)].c_str() : kNonInitPropertyName;
}

void CleanupShaderPropertyNames() noexcept
{
    RegisteredShaderPropertyNames& registered = GetRegisteredShaderPropertyNames();
    MutexAutoLock lock(registered.mutex);
    registered.ids.clear();
    std::deque<std::string>().swap(registered.names);
}
