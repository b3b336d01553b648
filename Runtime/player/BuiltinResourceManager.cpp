#include "Runtime/player/BuiltinResourceManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/PersistentManager.h"

namespace
{
const char kBuiltinResourcePath[] = "Library/vemro default resources";

struct BuiltinResourceRow
{
    int64_t localFileID;
    const char* name;
    const char* className;
};

// In registration order; the list is sorted afterwards.
const BuiltinResourceRow kBuiltinResourceRows[] = {
    {17, "Internal-ErrorShader.shader", "Shader"},
    {68, "Internal-Clear.shader", "Shader"},
    {69, "Internal-Colored.shader", "Shader"},
    {10001, "Soft.psd", "Texture2D"},
    {10100, "Arial.ttf", "Material"},
    {10101, "Font.shader", "Shader"},
    {10102, "Arial.ttf", "Font"},
    {10103, "Arial.ttf", "Texture2D"},
    {10202, "Cube.fbx", "Mesh"},
    {10206, "New-Cylinder.fbx", "Mesh"},
    {10207, "New-Sphere.fbx", "Mesh"},
    {10208, "New-Capsule.fbx", "Mesh"},
    {10209, "New-Plane.fbx", "Mesh"},
    {10210, "Quad.fbx", "Mesh"},
    {10211, "icosphere.fbx", "Mesh"},
    {10212, "icosahedron.fbx", "Mesh"},
    {10213, "pyramid.fbx", "Mesh"},
    {10200, "Sphere.fbx", "Mesh"},
    {10203, "Cylinder.fbx", "Mesh"},
    {10204, "Plane.fbx", "Mesh"},
    {10205, "Capsule.fbx", "Mesh"},
    {10401, "EscToExit_back.png", "Texture2D"},
    {10402, "EscToExit_text.png", "Texture2D"},
    {10411, "WarningSign.psd", "Texture2D"},
    {10403, "VemroSplash-cube.png", "Texture2D"},
    {10404, "VemroSplash-cube.png", "Sprite"},
    {11000, "GameSkin/GameSkin.guiskin", "MonoBehaviour"},
    {11001, "GameSkin/box.png", "Texture2D"},
    {11002, "GameSkin/button active.png", "Texture2D"},
    {11003, "GameSkin/button hover.png", "Texture2D"},
    {11004, "GameSkin/button on hover.png", "Texture2D"},
    {11005, "GameSkin/button on.png", "Texture2D"},
    {11006, "GameSkin/button.png", "Texture2D"},
    {11007, "GameSkin/horizontal scrollbar thumb.png", "Texture2D"},
    {11008, "GameSkin/horizontal scrollbar.png", "Texture2D"},
    {11009, "GameSkin/horizontalslider.png", "Texture2D"},
    {11010, "GameSkin/slider thumb active.png", "Texture2D"},
    {11011, "GameSkin/slider thumb.png", "Texture2D"},
    {11012, "GameSkin/slidert humb hover.png", "Texture2D"},
    {11013, "GameSkin/toggle active.png", "Texture2D"},
    {11014, "GameSkin/toggle hover.png", "Texture2D"},
    {11015, "GameSkin/toggle on hover.png", "Texture2D"},
    {11016, "GameSkin/toggle on.png", "Texture2D"},
    {11017, "GameSkin/toggle on active.png", "Texture2D"},
    {11018, "GameSkin/toggle.png", "Texture2D"},
    {11019, "GameSkin/vertical scrollbar thumb.png", "Texture2D"},
    {11020, "GameSkin/vertical scrollbar.png", "Texture2D"},
    {11021, "GameSkin/verticalslider.png", "Texture2D"},
    {11022, "GameSkin/window on.png", "Texture2D"},
    {11023, "GameSkin/window.png", "Texture2D"},
    {11024, "GameSkin/textfield.png", "Texture2D"},
    {11025, "GameSkin/textfield on.png", "Texture2D"},
    {11026, "GameSkin/textfield hover.png", "Texture2D"},
    {11998, "DeveloperConsole", "MonoScript"},
    {12001, "GUISkin", "MonoScript"},
    {15000, "VR/VemroSplash-HolographicTrackingLoss.png", "Texture2D"},
};

bool BuiltinResourceLess(const char* aName, int32_t aClassID, const char* bName, int32_t bClassID) noexcept
{
    const int order = std::strcmp(aName, bName);
    return order != 0 ? order < 0 : aClassID < bClassID;
}

BuiltinResourceManager* gBuiltinResourceManager = nullptr;

void DestroyBuiltinResourceManager(void*)
{
    VEMRO_DELETE(gBuiltinResourceManager, kMemResource);
    gBuiltinResourceManager = nullptr;
}
RuntimeInitializeAndCleanup gBuiltinResourceManagerStatic(nullptr, &DestroyBuiltinResourceManager);
} // namespace

BuiltinResourceManager::BuiltinResourceManager() noexcept
    : m_Resources(kMemResource), m_ResourcePath(kMemResource), m_Initialized(false)
{
}

void BuiltinResourceManager::InitializeResources() noexcept
{
    m_ResourcePath = kBuiltinResourcePath;
    m_Initialized = true;
    m_Resources.clear();
    for (const BuiltinResourceRow& row : kBuiltinResourceRows)
    {
        const TypeRTTI* type = GetTypeManager().FindTypeByName(row.className, false);
        if (type == nullptr)
            continue;
        const int32_t instanceID =
            HasPersistentManager()
                ? GetPersistentManager().GetInstanceIDFromPathAndFileID(m_ResourcePath, row.localFileID)
                : 0;
        m_Resources.push_back(Resource{row.name, type, row.localFileID, instanceID});
    }
    std::sort(
        m_Resources.begin(), m_Resources.end(),
        [](const Resource& a, const Resource& b)
        { return BuiltinResourceLess(a.name, a.type->persistentTypeID, b.name, b.type->persistentTypeID); });
}

const BuiltinResourceManager::Resource* BuiltinResourceManager::Find(const TypeRTTI* type,
                                                                     const char* name) const noexcept
{
    if (type == nullptr || name == nullptr)
        return nullptr;
    const Resource* found =
        std::lower_bound(m_Resources.begin(), m_Resources.end(), 0,
                         [&](const Resource& entry, int) {
                             return BuiltinResourceLess(entry.name, entry.type->persistentTypeID, name,
                                                        type->persistentTypeID);
                         });
    // Classes match exactly: a base class finds nothing.
    if (found == m_Resources.end() || std::strcmp(found->name, name) != 0 ||
        found->type->persistentTypeID != type->persistentTypeID)
        return nullptr;
    return found;
}

int32_t BuiltinResourceManager::GetResourceInstanceID(const TypeRTTI* type, const char* name) const noexcept
{
    const Resource* found = Find(type, name);
    return found != nullptr ? found->instanceID : 0;
}

Object* BuiltinResourceManager::GetResource(const TypeRTTI* type, const char* name) noexcept
{
    if (!m_Initialized && (name == nullptr || std::strcmp(name, "Soft.psd") != 0))
        return nullptr;
    const Resource* found = Find(type, name);
    Object* object =
        found != nullptr && found->instanceID != 0 ? Object::ResolveInstanceID(found->instanceID) : nullptr;
    if (object != nullptr && object->IsDerivedFrom(type))
        return object;
    ErrorString((core::string("The resource ") + (name != nullptr ? name : "") +
                 " could not be loaded from the resource file!")
                    .c_str());
    return nullptr;
}

void BuiltinResourceManager::DestroyAllResources() noexcept
{
    InstanceIDMap* map = Object::GetInstanceIDMap();
    for (const Resource& resource : m_Resources)
    {
        if (map == nullptr)
            break;
        InstanceIDMap::const_iterator found = map->find(resource.instanceID);
        if (found != map->end())
            DeleteObjectInternal(found->second);
    }
    m_Resources.clear();
}

BuiltinResourceManager& GetBuiltinResourceManager() noexcept
{
    if (gBuiltinResourceManager == nullptr)
        gBuiltinResourceManager = VEMRO_NEW(BuiltinResourceManager, kMemResource)();
    return *gBuiltinResourceManager;
}
