#pragma once
// The engine's own resources in "Library/vemro default resources" (shaders, the default font, the
// primitive meshes, the GUI skin and splash images) under fixed local file identifiers, found by
// class and name. Registration only computes instance identifiers; nothing is read until asked for.
//
// Main thread only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

class Object;
struct TypeRTTI;

class BuiltinResourceManager
{
public:
    struct Resource
    {
        const char* name;
        const TypeRTTI* type;
        int64_t localFileID;
        int32_t instanceID;
    };

    BuiltinResourceManager() noexcept;
    BuiltinResourceManager(const BuiltinResourceManager&) = delete;
    BuiltinResourceManager& operator=(const BuiltinResourceManager&) = delete;

    // Builds the list (run by each graphics initialisation); classes that are not registered are
    // left out.
    void InitializeResources() noexcept;
    // The resource of exactly this class and name; null with "The resource <name> could not be loaded
    // from the resource file!" when there is none or it cannot be read. Before the first
    // initialisation only "Soft.psd" is looked up, the rest answer null silently.
    Object* GetResource(const TypeRTTI* type, const char* name) noexcept;
    // The instance identifier without loading anything; 0 when there is no such resource.
    int32_t GetResourceInstanceID(const TypeRTTI* type, const char* name) const noexcept;
    // Destroys the loaded resources and empties the list (graphics clean-up).
    void DestroyAllResources() noexcept;

    const dynamic_array<Resource>& GetResources() const noexcept { return m_Resources; }
    bool IsInitialized() const noexcept { return m_Initialized; }

private:
    const Resource* Find(const TypeRTTI* type, const char* name) const noexcept;

    dynamic_array<Resource> m_Resources; // by name (strcmp), then persistent class ID
    core::string m_ResourcePath;
    bool m_Initialized;
};

BuiltinResourceManager& GetBuiltinResourceManager() noexcept;
