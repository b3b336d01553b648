#include "Runtime/objects/TypeManager.h"

#include <cstring>
#include <mutex>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/Object.h"

RuntimeTypeArray gRuntimeTypeArray;

namespace
{
TypeManager* gTypeManager = nullptr;
RegisterModuleClassesFunction gRegisterModuleClasses = nullptr;

constexpr TypeRTTI kUnregisteredType = TYPE_RTTI_UNREGISTERED;
// Marks an erased slot of the name map; no class is named like this.
constexpr char kDeletedTypeName[] = "\x01[ERASED]";

struct BuildNode
{
    TypeRTTI* type;
    int firstChild;
    int nextSibling;
};

// While the forest is built a type's runtimeTypeIndex holds its node number.
int AddTypeNode(dynamic_array<BuildNode>& nodes, TypeRTTI* type) noexcept
{
    if (type->runtimeTypeIndex != kRuntimeTypeIndexUnassigned)
        return int(type->runtimeTypeIndex);

    const int baseNode = type->base != nullptr ? AddTypeNode(nodes, type->base) : -1;
    const int node = int(nodes.size());
    nodes.push_back(BuildNode{type, -1, -1});
    type->runtimeTypeIndex = uint32_t(node);
    if (baseNode < 0)
        return node;

    // Children stay sorted by name so that the numbering depends only on the set of classes.
    int* link = &nodes[size_t(baseNode)].firstChild;
    while (*link >= 0 && std::strcmp(nodes[size_t(*link)].type->className, type->className) < 0)
        link = &nodes[size_t(*link)].nextSibling;
    nodes[size_t(node)].nextSibling = *link;
    *link = node;
    return node;
}

uint32_t NumberSubtree(dynamic_array<BuildNode>& nodes, int node, uint32_t next) noexcept
{
    TypeRTTI* type = nodes[size_t(node)].type;
    type->runtimeTypeIndex = next;
    uint32_t count = 1;
    for (int child = nodes[size_t(node)].firstChild; child >= 0; child = nodes[size_t(child)].nextSibling)
        count += NumberSubtree(nodes, child, next + count);
    type->descendantCount = count;
    return count;
}

void RegisterNonObjectTypeWithManager(TypeManager& manager, int32_t classID, TypeRTTI* storage,
                                      const char* name) noexcept
{
    manager.RegisterNonObjectType(classID, storage, name, "");
}
} // namespace

size_t TypeNameHash::operator()(const char* name) const noexcept
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p)
        hash = (hash ^ *p) * 16777619u;
    return hash;
}

bool TypeNameEqual::operator()(const char* a, const char* b) const noexcept
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

TypeManager::TypeManager(RuntimeTypeArray& runtimeTypeArray) noexcept : m_RuntimeTypeArray(runtimeTypeArray)
{
    m_NameMap.set_empty_key(nullptr);
    m_NameMap.set_deleted_key(kDeletedTypeName);
    m_ClassIDMap.set_empty_key(-1);
    m_PlaceholderMap.set_empty_key(-1);
}

TypeManager::~TypeManager() noexcept
{
    for (auto& entry : m_PlaceholderMap)
        VEMRO_DELETE(entry.second, kMemBaseObject);
    m_RuntimeTypeArray.count = 0;
}

void TypeManager::RegisterType(const TypeRegistrationDesc& desc) noexcept
{
    const int32_t classID = desc.init.persistentTypeID;
    ClassIDMap::const_iterator existing = m_ClassIDMap.find(classID);
    TypeRTTI* provisional = nullptr;
    if (existing != m_ClassIDMap.end() && m_ProvisionalClassIDs.erase(classID) != 0)
    {
        provisional = existing->second;
    }
    else if (existing != m_ClassIDMap.end())
    {
        const core::string message = FormatString(
            "ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.",
            classID, desc.init.className, existing->second->className);
        LogMessage(message.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
    }
    else if (m_ClassIDMap.size() >= kRuntimeTypeArraySize)
    {
        // The runtime type array is fixed; a type past it could never get an index.
        const core::string message =
            FormatString("Cannot register class %s (ClassID %d): the runtime type array holds only %u types.",
                         desc.init.className, classID, unsigned(kRuntimeTypeArraySize));
        LogMessage(message.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
        return;
    }

    TypeRTTI* const type = desc.type.Get();
    *type = desc.init;
    m_ClassIDMap[classID] = type;
    const TypeCallbacks& callbacks = desc.callbacks;
    if (callbacks.initialize != nullptr || callbacks.postInitialize != nullptr ||
        callbacks.cleanup != nullptr)
        m_Callbacks[classID] = callbacks;
    if (provisional != nullptr && provisional != type)
        ReplaceProvisionalType(provisional, type);
    m_NameMap[type->className] = type;
}

void TypeManager::RegisterProvisionalType(const TypeRegistrationDesc& desc) noexcept
{
    const int32_t classID = desc.init.persistentTypeID;
    if (m_ClassIDMap.find(classID) != m_ClassIDMap.end())
        return;
    RegisterType(desc);
    if (ClassIDToRTTI(classID) == desc.type.Get())
        m_ProvisionalClassIDs.insert(classID);
}

void TypeManager::ReplaceProvisionalType(TypeRTTI* provisional, TypeRTTI* replacement) noexcept
{
    // Types registered on the stand-in, provisional or not, now derive from the real class.
    for (auto& entry : m_ClassIDMap)
        if (entry.second->base == provisional)
            entry.second->base = replacement;
    NameMap::iterator named = m_NameMap.find(provisional->className);
    if (named != m_NameMap.end() && named->second == provisional)
        m_NameMap.erase(named);
}

void TypeManager::RegisterNonObjectType(int32_t classID, TypeRTTI* storage, const char* name,
                                        const char* classNamespace) noexcept
{
    RegisterType(TypeRegistrationDesc{
        {nullptr, nullptr, name, classNamespace, classID, 0, kRuntimeTypeIndexUnassigned, 0, false, false},
        ClasslessTypeStorage(storage),
        {}});
}

void TypeManager::BuildRuntimeTypeIndices() noexcept
{
    for (auto& entry : m_ClassIDMap)
    {
        entry.second->runtimeTypeIndex = kRuntimeTypeIndexUnassigned;
        entry.second->descendantCount = 0;
    }

    dynamic_array<BuildNode> nodes(kMemTempAlloc);
    nodes.reserve(m_ClassIDMap.size());
    if (TypeRTTI* object = ClassIDToRTTI(0))
        AddTypeNode(nodes, object);
    for (auto& entry : m_ClassIDMap)
        AddTypeNode(nodes, entry.second);

    // Every node is reset, also a base that was never registered itself, so that its tree is numbered.
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].type->runtimeTypeIndex = kRuntimeTypeIndexUnassigned;

    uint32_t total = 0;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].type->runtimeTypeIndex == kRuntimeTypeIndexUnassigned)
            total += NumberSubtree(nodes, int(i), total);

    if (total > kRuntimeTypeArraySize)
    {
        const core::string message = FormatString(
            "%u runtime types do not fit the runtime type array of %u; the types past it are left out.",
            total, unsigned(kRuntimeTypeArraySize));
        LogMessage(message.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
        total = kRuntimeTypeArraySize;
    }
    m_RuntimeTypeArray.count = total;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].type->runtimeTypeIndex < total)
            m_RuntimeTypeArray.Types[nodes[i].type->runtimeTypeIndex] = nodes[i].type;
}

void TypeManager::CallInitializeTypes() noexcept
{
    for (const auto& entry : m_Callbacks)
        if (entry.second.initialize != nullptr)
            entry.second.initialize();
}

void TypeManager::CallPostInitializeTypes() noexcept
{
    for (const auto& entry : m_Callbacks)
        if (entry.second.postInitialize != nullptr)
            entry.second.postInitialize();
}

void TypeManager::CallCleanupTypes() noexcept
{
    for (const auto& entry : m_Callbacks)
        if (entry.second.cleanup != nullptr)
            entry.second.cleanup();
}

TypeRTTI* TypeManager::ClassIDToRTTI(int32_t classID) const noexcept
{
    if (classID == -1)
        return nullptr;
    ClassIDMap::const_iterator found = m_ClassIDMap.find(classID);
    return found != m_ClassIDMap.end() ? found->second : nullptr;
}

TypeRTTI* TypeManager::GetUnregisteredType(int32_t classID) noexcept
{
    if (classID == -1)
        return nullptr; // the map's empty key can never be stored
    {
        std::shared_lock<std::shared_mutex> read(m_PlaceholderLock);
        ClassIDMap::const_iterator found = m_PlaceholderMap.find(classID);
        if (found != m_PlaceholderMap.end())
            return found->second;
    }

    TypeRTTI* created = VEMRO_NEW(TypeRTTI, kMemBaseObject)(kUnregisteredType);
    created->persistentTypeID = classID;

    std::unique_lock<std::shared_mutex> write(m_PlaceholderLock);
    std::pair<ClassIDMap::iterator, bool> inserted =
        m_PlaceholderMap.insert(std::make_pair(classID, created));
    if (!inserted.second)
        VEMRO_DELETE(created, kMemBaseObject);
    return inserted.first->second;
}

TypeRTTI* TypeManager::FindTypeByName(const char* name, bool caseInsensitive) const noexcept
{
    if (name == nullptr)
        return nullptr;
    if (!caseInsensitive)
    {
        NameMap::const_iterator found = m_NameMap.find(name);
        return found != m_NameMap.end() ? found->second : nullptr;
    }
    for (const auto& entry : m_NameMap)
        if (StrICmp(entry.first, name) == 0)
            return entry.second;
    return nullptr;
}

void TypeManager::FindAllRTTIDerivedTypes(const TypeRTTI* base, dynamic_array<const TypeRTTI*>& result,
                                          bool onlyNonAbstract) const noexcept
{
    if (base == nullptr || base->runtimeTypeIndex >= m_RuntimeTypeArray.count)
        return;
    uint32_t end = base->runtimeTypeIndex + base->descendantCount;
    if (end > m_RuntimeTypeArray.count)
        end = m_RuntimeTypeArray.count;
    for (uint32_t index = base->runtimeTypeIndex; index < end; ++index)
    {
        const TypeRTTI* type = m_RuntimeTypeArray.Types[index];
        if (!onlyNonAbstract || !type->isAbstract)
            result.push_back(type);
    }
}

void CreateTypeManager() noexcept
{
    if (gTypeManager == nullptr)
        gTypeManager = VEMRO_NEW(TypeManager, kMemBaseObject)(gRuntimeTypeArray);
}

void DestroyTypeManager() noexcept
{
    VEMRO_DELETE(gTypeManager, kMemBaseObject);
}

TypeManager& GetTypeManager() noexcept
{
    return *gTypeManager;
}

TypeRTTI* ClassIDToRTTI(int32_t classID) noexcept
{
    return gTypeManager->ClassIDToRTTI(classID);
}

TypeRTTI* GetUnregisteredType(int32_t classID) noexcept
{
    return gTypeManager->GetUnregisteredType(classID);
}

void FindAllDerivedClasses(const TypeRTTI* base, dynamic_array<const TypeRTTI*>& result,
                           bool onlyNonAbstract) noexcept
{
    gTypeManager->FindAllRTTIDerivedTypes(base, result, onlyNonAbstract);
}

namespace NonObjectType
{
TypeRTTI Int = TYPE_RTTI_UNREGISTERED;
TypeRTTI Bool = TYPE_RTTI_UNREGISTERED;
TypeRTTI Float = TYPE_RTTI_UNREGISTERED;
TypeRTTI MonoObject = TYPE_RTTI_UNREGISTERED;
TypeRTTI Collision = TYPE_RTTI_UNREGISTERED;
TypeRTTI Vector3f = TYPE_RTTI_UNREGISTERED;
TypeRTTI RootMotionData = TYPE_RTTI_UNREGISTERED;
TypeRTTI Collision2D = TYPE_RTTI_UNREGISTERED;
TypeRTTI AudioMixerLiveUpdateFloat = TYPE_RTTI_UNREGISTERED;
TypeRTTI AudioMixerLiveUpdateBool = TYPE_RTTI_UNREGISTERED;
TypeRTTI Polygon2D = TYPE_RTTI_UNREGISTERED;
TypeRTTI Void = TYPE_RTTI_UNREGISTERED;
} // namespace NonObjectType

void RegisterNonObjectTypes() noexcept
{
    TypeManager& manager = GetTypeManager();
    RegisterNonObjectTypeWithManager(manager, 100000, &NonObjectType::Int, "int");
    RegisterNonObjectTypeWithManager(manager, 100001, &NonObjectType::Bool, "bool");
    RegisterNonObjectTypeWithManager(manager, 100002, &NonObjectType::Float, "float");
    RegisterNonObjectTypeWithManager(manager, 100011, &NonObjectType::Void, "void");
    RegisterNonObjectTypeWithManager(manager, 100010, &NonObjectType::Polygon2D, "Polygon2D");
    RegisterNonObjectTypeWithManager(manager, 100005, &NonObjectType::Vector3f, "Vector3f");
    RegisterNonObjectTypeWithManager(manager, 100009, &NonObjectType::AudioMixerLiveUpdateBool,
                                     "AudioMixerLiveUpdateBool");
    RegisterNonObjectTypeWithManager(manager, 100008, &NonObjectType::AudioMixerLiveUpdateFloat,
                                     "AudioMixerLiveUpdateFloat");
    RegisterNonObjectTypeWithManager(manager, 100004, &NonObjectType::Collision, "Collision");
    RegisterNonObjectTypeWithManager(manager, 100007, &NonObjectType::Collision2D, "Collision2D");
    RegisterNonObjectTypeWithManager(manager, 100003, &NonObjectType::MonoObject, "MonoObject");
    RegisterNonObjectTypeWithManager(manager, 100006, &NonObjectType::RootMotionData, "RootMotionData");
}

void SetRegisterModuleClasses(RegisterModuleClassesFunction function) noexcept
{
    gRegisterModuleClasses = function;
}

void RegisterAllClasses() noexcept
{
    RegisterNonObjectTypes();
    RegisterObjectModelClasses();
    if (gRegisterModuleClasses != nullptr)
        gRegisterModuleClasses();
    // Last, so that every class with code is already in place and only the gaps are filled.
    RegisterUnbuiltEngineClasses(GetTypeManager());
}
