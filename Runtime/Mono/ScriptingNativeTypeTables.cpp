#include "Runtime/Mono/ScriptingNativeTypeTables.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"

namespace
{
const char* const kEngineClassNamespaces[] = {
    "VemroEngine",           "VemroEngine.Audio",     "VemroEngine.Experimental.Director",
    "VemroEngine.AI",        "VemroEngine.Profiling", "VemroEngine.VR",
    "VemroEngine.Rendering", "VemroEngine.Video",
};

ScriptingClass* FindEngineClassForName(ScriptingImageList images, ScriptingClass* engineObject,
                                       const char* name) noexcept
{
    for (const char* namespaze : kEngineClassNamespaces)
    {
        ScriptingClass* klass = FindClassInAssemblies(images, "VemroEngine.dll", namespaze, name);
        if (klass != nullptr && morlat_class_is_subclass_of(klass, engineObject, false))
            return klass;
    }
    return nullptr;
}

void AddNonObjectPair(ScriptingNativeTypeTables& tables, ScriptingClass* klass, const TypeRTTI& type) noexcept
{
    if (klass != nullptr)
        tables.nativeTypeByClass.push_back(ScriptingNativeTypePair{klass, &type});
}
} // namespace

ScriptingNativeTypeTables& GetScriptingNativeTypeTables() noexcept
{
    static ScriptingNativeTypeTables tables;
    return tables;
}

void BuildScriptingNativeTypeTables(ScriptingImageList images, ScriptingNativeTypeTables& tables) noexcept
{
    tables.classByTypeIndex.clear();
    tables.nativeTypeByClass.clear();
    tables.classByTypeIndex.resize_initialized(gRuntimeTypeArray.count, nullptr);
    ScriptingClass* engineObject = FindClassInAssemblies(images, "VemroEngine.dll", "VemroEngine", "Object");
    if (engineObject == nullptr)
        return;

    dynamic_array<const TypeRTTI*> types(kMemTempAlloc);
    FindAllDerivedClasses(Object::GetTypeStatic(), types, false);
    for (const TypeRTTI* type : types)
    {
        if (type->runtimeTypeIndex >= gRuntimeTypeArray.count)
            continue;
        ScriptingClass* own = FindEngineClassForName(images, engineObject, type->className);
        ScriptingClass* klass = own;
        for (const TypeRTTI* base = type->base; klass == nullptr && base != nullptr; base = base->base)
            klass = FindEngineClassForName(images, engineObject, base->className);
        tables.classByTypeIndex[type->runtimeTypeIndex] = klass;
        if (own != nullptr)
            tables.nativeTypeByClass.push_back(ScriptingNativeTypePair{own, type});
    }

    AddNonObjectPair(tables, FindEngineClassForName(images, engineObject, "Collision"),
                     NonObjectType::Collision);
    AddNonObjectPair(tables, FindClassInAssemblies(images, "VemroEngine.dll", "VemroEngine", "Collision2D"),
                     NonObjectType::Collision2D);
    AddNonObjectPair(tables, FindClassInAssemblies(images, "mscorlib", "System", "Boolean"),
                     NonObjectType::Bool);
    AddNonObjectPair(tables, FindClassInAssemblies(images, "mscorlib", "System", "Int32"),
                     NonObjectType::Int);
    AddNonObjectPair(tables, FindClassInAssemblies(images, "mscorlib", "System", "Single"),
                     NonObjectType::Float);

    std::stable_sort(tables.nativeTypeByClass.begin(), tables.nativeTypeByClass.end(),
                     [](const ScriptingNativeTypePair& a, const ScriptingNativeTypePair& b)
                     { return a.klass < b.klass; });
    auto end = std::unique(tables.nativeTypeByClass.begin(), tables.nativeTypeByClass.end(),
                           [](const ScriptingNativeTypePair& a, const ScriptingNativeTypePair& b)
                           { return a.klass == b.klass; });
    tables.nativeTypeByClass.resize_uninitialized(size_t(end - tables.nativeTypeByClass.begin()));
}

ScriptingClass* NativeTypeToScriptingClass(const ScriptingNativeTypeTables& tables,
                                           const TypeRTTI* type) noexcept
{
    if (type == nullptr || type->runtimeTypeIndex >= tables.classByTypeIndex.size())
        return nullptr;
    return tables.classByTypeIndex[type->runtimeTypeIndex];
}

const TypeRTTI* ScriptingClassToNativeType(const ScriptingNativeTypeTables& tables,
                                           ScriptingClass* klass) noexcept
{
    auto it = std::lower_bound(tables.nativeTypeByClass.begin(), tables.nativeTypeByClass.end(), klass,
                               [](const ScriptingNativeTypePair& pair, ScriptingClass* k)
                               { return pair.klass < k; });
    return it != tables.nativeTypeByClass.end() && it->klass == klass ? it->type : nullptr;
}

const TypeRTTI* ScriptingClassToEngineType(ScriptingImageList images, ScriptingClass* klass) noexcept
{
    ScriptingClass* engineObject = FindClassInAssemblies(images, "VemroEngine.dll", "VemroEngine", "Object");
    ScriptingClass* managedBehaviour =
        FindClassInAssemblies(images, "VemroEngine.dll", "VemroEngine", "MonoBehaviour");
    ScriptingClass* scriptable =
        FindClassInAssemblies(images, "VemroEngine.dll", "VemroEngine", "ScriptableObject");
    const TypeRTTI* nativeBehaviour = GetTypeManager().FindTypeByName("MonoBehaviour", false);
    if (engineObject == nullptr)
        return nullptr;
    const bool isScript =
        (managedBehaviour != nullptr && morlat_class_is_subclass_of(klass, managedBehaviour, false)) ||
        (scriptable != nullptr && morlat_class_is_subclass_of(klass, scriptable, false));
    for (; klass != nullptr && morlat_class_is_subclass_of(klass, engineObject, false);
         klass = morlat_class_get_parent(klass))
    {
        const char* name = morlat_class_get_name(klass);
        if (klass == scriptable)
            name = "MonoBehaviour";
        const TypeRTTI* type = GetTypeManager().FindTypeByName(name, false);
        if (type == nullptr)
            continue;
        const bool typeIsBehaviour = nativeBehaviour != nullptr && type->IsDerivedFrom(nativeBehaviour);
        if (typeIsBehaviour == isScript)
            return type;
    }
    return nullptr;
}

MorlatObject* GetOrCreateManagedWrapper(const ScriptingNativeTypeTables& tables, Object* native) noexcept
{
    if (native == nullptr)
        return nullptr;
    if (MorlatObject* twin = GetLiveManagedTwin(native))
        return twin;
    const TypeRTTI* type = native->GetType();
    if (std::strcmp(type->className, "MonoBehaviour") == 0)
        return nullptr;
    ScriptingClass* klass = nullptr;
    for (; klass == nullptr && type != nullptr && type != Object::GetTypeStatic(); type = type->base)
        klass = NativeTypeToScriptingClass(tables, type);
    return CreateManagedWrapperForClass(klass, native);
}

MorlatObject* ScriptingWrapperForInstanceID(int32_t instanceID) noexcept
{
    if (instanceID == 0)
        return nullptr;
    return GetOrCreateManagedWrapper(GetScriptingNativeTypeTables(), Object::ResolveInstanceID(instanceID));
}
