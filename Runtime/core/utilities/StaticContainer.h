#pragma once
// The record of a process-wide container that is created and destroyed through the runtime
// initialisation table rather than by C++ static construction, so that it lives in labelled
// memory and only while the memory manager works.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

enum StaticContainerCreationMode
{
    kStaticContainerCreateNow = 0,
    kStaticContainerCreateOnInitialize = 1,
};

// Plain data so that a record is constant-initialised: {nullptr, label, alignment, "", ""}.
template <class T>
struct StaticContainer
{
    enum
    {
        kNameSize = 32,
    };

    T* container;             // null until created
    MemLabelIdentifier label; // of the container and its contents
    uint32_t alignment;
    char areaName[kNameSize];   // NUL-terminated, cut to 31 characters
    char objectName[kNameSize]; // NUL-terminated, cut to 31 characters

    // The container is built with the record's label when it takes one.
    static void Create(void* record) noexcept
    {
        StaticContainer* self = static_cast<StaticContainer*>(record);
        if (self->container != nullptr)
            return;
        void* memory = MallocWithLabel(sizeof(T), self->label, self->alignment, __FILE__, __LINE__);
        if constexpr (std::is_constructible_v<T, MemLabelIdentifier>)
            self->container = new (memory) T(self->label);
        else
            self->container = new (memory) T();
    }

    static void Destroy(void* record) noexcept
    {
        StaticContainer* self = static_cast<StaticContainer*>(record);
        if (self->container == nullptr)
            return;
        self->container->~T();
        FreeWithLabel(self->container, self->label);
        self->container = nullptr;
    }
};

namespace static_container_detail
{
inline void CopyName(char (&target)[32], const char* name) noexcept
{
    if (name == nullptr)
        name = "";
    strncpy(target, name, sizeof(target) - 1);
    target[sizeof(target) - 1] = '\0';
}
} // namespace static_container_detail

// Names the record and registers its destruction at clean-up, at the given order. Mode
// kStaticContainerCreateNow creates the container at once; kStaticContainerCreateOnInitialize
// creates it when the initialisers run, unless it exists already.
template <class T>
void InitializeStaticContainer(StaticContainer<T>& record, const char* areaName, const char* objectName,
                               int creationMode, int order) noexcept
{
    static_container_detail::CopyName(record.areaName, areaName);
    static_container_detail::CopyName(record.objectName, objectName);
    if (creationMode == kStaticContainerCreateNow)
        StaticContainer<T>::Create(&record);
    RegisterRuntimeInitializeAndCleanup(
        creationMode == kStaticContainerCreateOnInitialize ? &StaticContainer<T>::Create : nullptr,
        &StaticContainer<T>::Destroy, order, &record);
}
