#include "Runtime/bindings/ScriptingResourceLoad.h"

#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/player/BuiltinResourceManager.h"
#include "Runtime/player/ResourceManager.h"

namespace
{
struct RequestedScriptingType
{
    MorlatClass* klass;
    MorlatObject* systemType;
};

bool DerivesFrom(MorlatObject* managed, MorlatClass* klass) noexcept
{
    return managed != nullptr && morlat_class_is_subclass_of(morlat_object_get_class(managed), klass, true);
}

bool IsOfScriptingType(Object& object, const void* data)
{
    return DerivesFrom(ScriptingWrapperFor(&object), static_cast<const RequestedScriptingType*>(data)->klass);
}

Object* ComponentOfScriptingType(GameObject& gameObject, const void* data)
{
    // The type is known not to be null here, so the search raises nothing.
    MorlatObject* component =
        GetComponentFastPath(gameObject, static_cast<const RequestedScriptingType*>(data)->systemType);
    return component != nullptr ? static_cast<Object*>(ScriptingObjectGetCachedPtr(component)) : nullptr;
}

RequestedScriptingType RequestedTypeOrRaise(MorlatObject* systemType)
{
    MorlatClass* klass = systemType != nullptr ? morlat_class_from_system_type(systemType) : nullptr;
    if (klass == nullptr)
        RaiseNullReferenceException("(null)");
    return RequestedScriptingType{klass, systemType};
}
} // namespace

MorlatObject* ResourcesLoadByScriptingType(MorlatString* path, MorlatObject* systemType)
{
    const RequestedScriptingType requested = RequestedTypeOrRaise(systemType);
    Object* found =
        ResourcesLoad(ScriptingStringToCoreString(path),
                      ResourceTypeTest{&IsOfScriptingType, &ComponentOfScriptingType, &requested});
    return ScriptingWrapperFor(found);
}

MorlatArray* ResourcesLoadAllByScriptingType(MorlatString* path, MorlatObject* systemType)
{
    if (path == nullptr)
        RaiseArgumentException("Input path is null.");
    const RequestedScriptingType requested = RequestedTypeOrRaise(systemType);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ResourcesLoadAll(ScriptingStringToCoreString(path),
                     ResourceTypeTest{&IsOfScriptingType, &ComponentOfScriptingType, &requested}, ids);
    MorlatArray* result = ScriptingArrayNew(GetCoreScriptingClasses().object, sizeof(void*), ids.size());
    if (result == nullptr)
        return nullptr;
    for (size_t i = 0; i < ids.size(); ++i)
        ScriptingArraySetElementPointer(result, i, ScriptingWrapperFor(Object::ResolveInstanceID(ids[i])));
    return result;
}

MorlatObject* GetBuiltinResourceByScriptingType(MorlatObject* systemType, MorlatString* path)
{
    const RequestedScriptingType requested = RequestedTypeOrRaise(systemType);
    const core::string name = ScriptingStringToCoreString(path);
    if (name.empty())
        RaiseArgumentException("Invalid path");
    const TypeRTTI* type = ScriptingClassToEngineType(GetScriptingImages(), requested.klass);
    if (type == nullptr)
        return nullptr;
    Object* resource = GetBuiltinResourceManager().GetResource(type, name.c_str());
    MorlatObject* managed = resource != nullptr ? ScriptingWrapperFor(resource) : nullptr;
    return DerivesFrom(managed, requested.klass) ? managed : nullptr;
}
