#include "Runtime/player/RuntimeStatic.h"

#include <cstring>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
void CopyCutName(char* target, const char* source) noexcept
{
    const size_t length = source != nullptr ? strnlen(source, RuntimeStaticBase::kMaxNameLength) : 0;
    if (length != 0)
        std::memcpy(target, source, length);
    target[length] = '\0';
}
} // namespace

RuntimeStaticBase::RuntimeStaticBase(MemLabelIdentifier label, size_t alignment, size_t size,
                                     ConstructFunction construct, DestructFunction destruct,
                                     const char* areaName, const char* objectName, int mode,
                                     int order) noexcept
    : m_Label(label), m_Alignment(alignment), m_Size(size), m_Construct(construct), m_Destruct(destruct),
      m_Mode(mode)
{
    CopyCutName(m_AreaName, areaName);
    CopyCutName(m_ObjectName, objectName);
    if (mode == kRuntimeStaticCreateNow)
        GetOrCreate();
    RegisterRuntimeInitializeAndCleanup(mode == kRuntimeStaticCreateWithStatics ? &CreateCallback : nullptr,
                                        &DestroyCallback, order, this);
}

void* RuntimeStaticBase::GetOrCreate() noexcept
{
    if (m_Pointer == nullptr)
    {
        void* memory = MallocWithLabel(m_Size, m_Label, m_Alignment, __FILE__, __LINE__);
        m_Construct(memory);
        m_Pointer = memory;
    }
    return m_Pointer;
}

void RuntimeStaticBase::Destroy() noexcept
{
    if (m_Pointer == nullptr)
        return;
    void* object = m_Pointer;
    m_Pointer = nullptr;
    m_Destruct(object);
    FreeWithLabel(object, m_Label);
}

void RuntimeStaticBase::CreateCallback(void* self) noexcept
{
    static_cast<RuntimeStaticBase*>(self)->GetOrCreate();
}

void RuntimeStaticBase::DestroyCallback(void* self) noexcept
{
    static_cast<RuntimeStaticBase*>(self)->Destroy();
}
