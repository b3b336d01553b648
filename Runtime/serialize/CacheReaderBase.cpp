#include "Runtime/serialize/CacheReaderBase.h"

#include "Runtime/core/log/LogAssert.h"

void* CacheReaderBase::GetAddressOfMemory() noexcept
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory() noexcept
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}
