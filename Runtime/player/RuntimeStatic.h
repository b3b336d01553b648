#pragma once
// The holder of one lazily created global object. Every holder registers its destroy function
// with the engine's static registry, so the objects go away at shut-down in the reverse order of
// their registration, whichever way they were created.
//
// Set-up and destruction run on the main thread during start-up and shut-down; `Get` of a mode-2
// static creates on first use and is main-thread only as well.
#include <cstddef>
#include <new>

#include "Runtime/core/memory/MemLabels.h"

enum RuntimeStaticMode : int
{
    kRuntimeStaticCreateNow = 0,         // made while the holder is set up
    kRuntimeStaticCreateWithStatics = 1, // made when the engine creates its statics
    kRuntimeStaticCreateOnFirstUse = 2,  // made by the first Get
};

class RuntimeStaticBase
{
public:
    enum
    {
        kMaxNameLength = 31, // longer names are cut
    };

    RuntimeStaticBase(const RuntimeStaticBase&) = delete;
    RuntimeStaticBase& operator=(const RuntimeStaticBase&) = delete;

    const char* GetAreaName() const noexcept { return m_AreaName; }
    const char* GetObjectName() const noexcept { return m_ObjectName; }
    MemLabelIdentifier GetMemoryLabel() const noexcept { return m_Label; }
    size_t GetAlignment() const noexcept { return m_Alignment; }
    int GetMode() const noexcept { return m_Mode; }
    bool IsCreated() const noexcept { return m_Pointer != nullptr; }

    // Frees the object (if any) and clears the pointer; the next Get of a mode-2 static makes a
    // fresh one.
    void Destroy() noexcept;

protected:
    typedef void (*ConstructFunction)(void* memory);
    typedef void (*DestructFunction)(void* object);

    RuntimeStaticBase(MemLabelIdentifier label, size_t alignment, size_t size, ConstructFunction construct,
                      DestructFunction destruct, const char* areaName, const char* objectName, int mode,
                      int order) noexcept;

    void* GetOrCreate() noexcept;

private:
    static void CreateCallback(void* self) noexcept;
    static void DestroyCallback(void* self) noexcept;

    void* m_Pointer = nullptr;
    MemLabelIdentifier m_Label;
    size_t m_Alignment;
    size_t m_Size;
    ConstructFunction m_Construct;
    DestructFunction m_Destruct;
    char m_AreaName[kMaxNameLength + 1];
    char m_ObjectName[kMaxNameLength + 1];
    int m_Mode;
};

template <class T>
class RuntimeStatic : public RuntimeStaticBase
{
public:
    RuntimeStatic(MemLabelIdentifier label, size_t alignment, const char* areaName, const char* objectName,
                  int mode, int order = 0) noexcept
        : RuntimeStaticBase(label, alignment < alignof(T) ? alignof(T) : alignment, sizeof(T), &Construct,
                            &Destruct, areaName, objectName, mode, order)
    {
    }

    // The object, made now when it does not exist yet.
    T* Get() noexcept { return static_cast<T*>(GetOrCreate()); }
    T& operator*() noexcept { return *Get(); }
    T* operator->() noexcept { return Get(); }

private:
    static void Construct(void* memory) { new (memory) T(); }
    static void Destruct(void* object) { static_cast<T*>(object)->~T(); }
};
