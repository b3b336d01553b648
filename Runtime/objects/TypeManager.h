#pragma once
// Run-time type records of the engine classes and the registry that numbers them.
//
// Registration, index assignment and the callback passes run on the main thread during start-up
// and shut-down. Afterwards every record, map and the RuntimeTypeArray is read-only and may be
// read from any thread; only the placeholder map changes later, under its own lock.
#include <cstdint>
#include <map>
#include <set>
#include <shared_mutex>

#include <sparsehash/dense_hash_map>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/objects/HashInteger32.h"
#include "Runtime/objects/ObjectDefines.h"

class Object;

enum : uint32_t
{
    kRuntimeTypeIndexUnassigned = 0x80000000u,
    kRuntimeTypeArraySize = 1024,
};

struct TypeRTTI
{
    typedef Object* (*FactoryFunction)(MemLabelIdentifier label, ObjectCreationMode mode);

    TypeRTTI* base;          // null for Object and for non-object types
    FactoryFunction factory; // null for non-object types; abstract classes return null
    const char* className;
    const char* classNamespace;
    int32_t persistentTypeID; // the class ID serialized files store
    int32_t size;             // instance size in bytes; 0 for non-object types
    uint32_t runtimeTypeIndex;
    uint32_t descendantCount; // this type included
    bool isAbstract;
    bool isSealed;

    // One subtraction and one unsigned comparison: the subtree of `other` is one index range.
    bool IsDerivedFrom(const TypeRTTI* other) const noexcept
    {
        return runtimeTypeIndex - other->runtimeTypeIndex < other->descendantCount;
    }
};
static_assert(sizeof(TypeRTTI) == 56, "four pointers, four 32-bit words, two flags, padding");

// What a class's type storage holds until its class registers.
#define TYPE_RTTI_UNREGISTERED                                                                               \
    {                                                                                                        \
        nullptr, nullptr, "[UNREGISTERED]", "", -1, -1, kRuntimeTypeIndexUnassigned, 0, false, false         \
    }

struct TypeCallbacks
{
    void (*initialize)();
    void (*postInitialize)();
    void (*cleanup)();
};

// The type storage a registration fills. Only two functions make one: ClassTypeStorage<T>
// (TransferKinds.h), which checks the class before handing out its storage, and
// ClasslessTypeStorage, for records that no C++ class stands behind (stand-ins for engine classes
// without code, plain types, registries of tests). Every class therefore passes the check on its
// way into the registry.
class TypeStorage
{
public:
    TypeRTTI* Get() const noexcept { return m_Type; }

private:
    explicit constexpr TypeStorage(TypeRTTI* type) noexcept : m_Type(type) {}

    template <class T>
    friend TypeStorage ClassTypeStorage(TypeRTTI* storage) noexcept;
    friend TypeStorage ClasslessTypeStorage(TypeRTTI* storage) noexcept;

    TypeRTTI* m_Type;
};

inline TypeStorage ClasslessTypeStorage(TypeRTTI* storage) noexcept
{
    return TypeStorage(storage);
}

struct TypeRegistrationDesc
{
    TypeRTTI init;    // index unassigned, descendant count 0
    TypeStorage type; // the class's static type storage
    TypeCallbacks callbacks;
};

struct RuntimeTypeArray
{
    uint32_t count;
    TypeRTTI* Types[kRuntimeTypeArraySize];
};
static_assert(sizeof(RuntimeTypeArray) == 8 + 8 * kRuntimeTypeArraySize, "count, padding, 1024 pointers");

extern RuntimeTypeArray gRuntimeTypeArray;

struct TypeNameHash
{
    size_t operator()(const char* name) const noexcept;
};
struct TypeNameEqual
{
    bool operator()(const char* a, const char* b) const noexcept;
};

class TypeManager
{
public:
    explicit TypeManager(RuntimeTypeArray& runtimeTypeArray) noexcept;
    ~TypeManager() noexcept;
    TypeManager(const TypeManager&) = delete;
    TypeManager& operator=(const TypeManager&) = delete;

    void RegisterType(const TypeRegistrationDesc& desc) noexcept;
    // Registers a stand-in record for a class whose code does not exist yet. A later RegisterType of
    // the same class ID replaces it without a conflict and moves the types based on it to the new
    // record. Nothing is registered when the class ID is already taken.
    void RegisterProvisionalType(const TypeRegistrationDesc& desc) noexcept;
    bool IsProvisionalType(int32_t classID) const noexcept
    {
        return m_ProvisionalClassIDs.count(classID) != 0;
    }
    void RegisterNonObjectType(int32_t classID, TypeRTTI* storage, const char* name,
                               const char* classNamespace) noexcept;
    void BuildRuntimeTypeIndices() noexcept;

    void CallInitializeTypes() noexcept;
    void CallPostInitializeTypes() noexcept;
    void CallCleanupTypes() noexcept;

    TypeRTTI* ClassIDToRTTI(int32_t classID) const noexcept;
    TypeRTTI* GetUnregisteredType(int32_t classID) noexcept;
    TypeRTTI* FindTypeByName(const char* name, bool caseInsensitive) const noexcept;
    void FindAllRTTIDerivedTypes(const TypeRTTI* base, dynamic_array<const TypeRTTI*>& result,
                                 bool onlyNonAbstract) const noexcept;

    const RuntimeTypeArray& GetRuntimeTypeArray() const noexcept { return m_RuntimeTypeArray; }

private:
    typedef google::dense_hash_map<int32_t, TypeRTTI*, HashInteger32Functor> ClassIDMap;
    typedef google::dense_hash_map<const char*, TypeRTTI*, TypeNameHash, TypeNameEqual> NameMap;

    void ReplaceProvisionalType(TypeRTTI* provisional, TypeRTTI* replacement) noexcept;

    RuntimeTypeArray& m_RuntimeTypeArray;
    std::map<int32_t, TypeCallbacks> m_Callbacks;
    std::set<int32_t> m_ProvisionalClassIDs;
    NameMap m_NameMap;
    ClassIDMap m_ClassIDMap;
    ClassIDMap m_PlaceholderMap;
    std::shared_mutex m_PlaceholderLock;
};

// The single registry, made in the runtime initialisation at process start and destroyed at its end.
void CreateTypeManager() noexcept;
void DestroyTypeManager() noexcept;
TypeManager& GetTypeManager() noexcept;

TypeRTTI* ClassIDToRTTI(int32_t classID) noexcept;
TypeRTTI* GetUnregisteredType(int32_t classID) noexcept;
void FindAllDerivedClasses(const TypeRTTI* base, dynamic_array<const TypeRTTI*>& result,
                           bool onlyNonAbstract) noexcept;

// The twelve plain types that message parameters and the scripting bridge name.
namespace NonObjectType
{
extern TypeRTTI Int;
extern TypeRTTI Bool;
extern TypeRTTI Float;
extern TypeRTTI MonoObject;
extern TypeRTTI Collision;
extern TypeRTTI Vector3f;
extern TypeRTTI RootMotionData;
extern TypeRTTI Collision2D;
extern TypeRTTI AudioMixerLiveUpdateFloat;
extern TypeRTTI AudioMixerLiveUpdateBool;
extern TypeRTTI Polygon2D;
extern TypeRTTI Void;
} // namespace NonObjectType

void RegisterNonObjectTypes() noexcept;

// The engine modules register their own classes; the module layer installs this before start-up.
typedef void (*RegisterModuleClassesFunction)();
void SetRegisterModuleClasses(RegisterModuleClassesFunction function) noexcept;
// Registers every class: the non-object types, the object model's classes, the modules', and last
// the engine classes that have no code yet, as provisional records.
void RegisterAllClasses() noexcept;
