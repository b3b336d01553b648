// The identity operations of engine objects and the wrappers of Object's internal calls.
#include <cstring>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{
namespace
{
typedef System::Object* ManagedRef;

WrapperSlot<ManagedRef (*)(ManagedRef)>
    gObjectCloneSingleSlot("VemroEngine.Object::Internal_CloneSingle(VemroEngine.Object)");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef, bool)>
    gObjectCloneSingleWithParentSlot("VemroEngine.Object::Internal_CloneSingleWithParent(VemroEngine.Object,"
                                     "VemroEngine.Transform,System.Boolean)");
WrapperSlot<ManagedRef (*)(ManagedRef, const Vector3f*, const Quaternionf*)> gObjectInstantiateSingleSlot(
    "VemroEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(VemroEngine.Object,VemroEngine.Vector3&,"
    "VemroEngine.Quaternion&)");
WrapperSlot<ManagedRef (*)(ManagedRef, ManagedRef, const Vector3f*, const Quaternionf*)>
    gObjectInstantiateSingleWithParentSlot(
        "VemroEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(VemroEngine.Object,"
        "VemroEngine.Transform,VemroEngine.Vector3&,VemroEngine.Quaternion&)");
WrapperSlot<int32_t (*)()>
    gObjectInstanceIDOffsetSlot("VemroEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()");
WrapperSlot<void (*)()> gObjectEnsureMainThreadSlot("VemroEngine.Object::EnsureRunningOnMainThread()");
WrapperSlot<void (*)(ManagedRef, float)>
    gObjectDestroySlot("VemroEngine.Object::Destroy(VemroEngine.Object,System.Single)");
WrapperSlot<void (*)(ManagedRef, float)>
    gObjectDestroyObjectSlot("VemroEngine.Object::DestroyObject(VemroEngine.Object,System.Single)");
WrapperSlot<void (*)(ManagedRef, bool)>
    gObjectDestroyImmediateSlot("VemroEngine.Object::DestroyImmediate(VemroEngine.Object,System.Boolean)");
WrapperSlot<System::Array* (*)(ManagedRef)>
    gObjectFindObjectsOfTypeSlot("VemroEngine.Object::FindObjectsOfType(System.Type)");
WrapperSlot<System::Array* (*)(ManagedRef)>
    gObjectFindSceneObjectsOfTypeSlot("VemroEngine.Object::FindSceneObjectsOfType(System.Type)");
WrapperSlot<System::Array* (*)(ManagedRef)>
    gObjectFindIncludingAssetsSlot("VemroEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)");
WrapperSlot<System::String* (*)(ManagedRef)> gObjectGetNameSlot("VemroEngine.Object::get_name()");
WrapperSlot<void (*)(ManagedRef, System::String*)>
    gObjectSetNameSlot("VemroEngine.Object::set_name(System.String)");
WrapperSlot<void (*)(ManagedRef)>
    gObjectDontDestroyOnLoadSlot("VemroEngine.Object::DontDestroyOnLoad(VemroEngine.Object)");
WrapperSlot<int32_t (*)(ManagedRef)> gObjectGetHideFlagsSlot("VemroEngine.Object::get_hideFlags()");
WrapperSlot<void (*)(ManagedRef, int32_t)>
    gObjectSetHideFlagsSlot("VemroEngine.Object::set_hideFlags(VemroEngine.HideFlags)");
WrapperSlot<System::String* (*)(ManagedRef)> gObjectToStringSlot("VemroEngine.Object::ToString()");
WrapperSlot<bool (*)(int32_t)>
    gObjectInstanceIDExistsSlot("VemroEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)");

morlat::Ref<Object> ObjectResult(ManagedRef result)
{
    return morlat::Ref<Object>(static_cast<Object*>(result));
}

// One text for every form that tests its source.
morlat::Ref<System::String> NullSourceMessage()
{
    return MORLAT_LITERAL(u"The Object you want to instantiate is null.");
}
} // namespace

std::atomic<int32_t> Object::OffsetOfInstanceIDInCPlusPlusObject{-1};

bool Object::Equals(morlat::Ref<System::Object> other)
{
    morlat::Ref<Object> engineObject = morlat::As<Object>(other);
    if (engineObject.IsNull() && !other.IsNull())
        return false;
    return CompareObjects(morlat::Ref<Object>(this), engineObject);
}

morlat::Ref<System::String> Object::ToString()
{
    return morlat::Ref<System::String>(gObjectToStringSlot.Get()(this));
}

int32_t Object::GetInstanceID()
{
    const void* native = m_CachedPtr;
    if (native == nullptr)
        return 0;
    int32_t offset = OffsetOfInstanceIDInCPlusPlusObject.load(std::memory_order_relaxed);
    if (offset == -1)
    {
        offset = gObjectInstanceIDOffsetSlot.Get()();
        OffsetOfInstanceIDInCPlusPlusObject.store(offset, std::memory_order_relaxed);
    }
    int32_t instanceID;
    std::memcpy(&instanceID, static_cast<const char*>(native) + offset, sizeof(instanceID));
    return instanceID;
}

void Object::CheckNullArgument(morlat::Ref<System::Object> arg, morlat::Ref<System::String> message)
{
    if (arg.IsNull())
        morlat::RaiseNew<System::ArgumentException>(message);
}

morlat::Ref<System::String> Object::get_name()
{
    return morlat::Ref<System::String>(gObjectGetNameSlot.Get()(this));
}

void Object::set_name(morlat::Ref<System::String> name)
{
    gObjectSetNameSlot.Get()(this, name.Get());
}

HideFlags Object::get_hideFlags()
{
    return static_cast<HideFlags>(gObjectGetHideFlagsSlot.Get()(this));
}

void Object::set_hideFlags(HideFlags value)
{
    gObjectSetHideFlagsSlot.Get()(this, static_cast<int32_t>(value));
}

void Object::Destroy(morlat::Ref<Object> obj, float t)
{
    gObjectDestroySlot.Get()(obj.Get(), t);
}

void Object::DestroyObject(morlat::Ref<Object> obj, float t)
{
    gObjectDestroyObjectSlot.Get()(obj.Get(), t);
}

void Object::DestroyImmediate(morlat::Ref<Object> obj, bool allowDestroyingAssets)
{
    gObjectDestroyImmediateSlot.Get()(obj.Get(), allowDestroyingAssets);
}

void Object::DontDestroyOnLoad(morlat::Ref<Object> target)
{
    gObjectDontDestroyOnLoadSlot.Get()(target.Get());
}

morlat::Ref<Object> Object::Instantiate(morlat::Ref<Object> original)
{
    CheckNullArgument(original, NullSourceMessage());
    return Internal_CloneSingle(original);
}

morlat::Ref<Object> Object::Instantiate(morlat::Ref<Object> original, Vector3 position, Quaternion rotation)
{
    CheckNullArgument(original, NullSourceMessage());
    if (morlat::Is<ScriptableObject>(original))
        morlat::RaiseNew<System::ArgumentException>(
            MORLAT_LITERAL(u"Cannot instantiate a ScriptableObject with a position and rotation"));
    return Internal_InstantiateSingle(original, position, rotation);
}

morlat::Ref<Object> Object::Instantiate(morlat::Ref<Object> original, Vector3 position, Quaternion rotation,
                                        morlat::Ref<Transform> parent)
{
    if (op_Equality(parent, nullptr))
        return Internal_InstantiateSingle(original, position, rotation);
    CheckNullArgument(original, NullSourceMessage());
    return Internal_InstantiateSingleWithParent(original, parent, position, rotation);
}

morlat::Ref<Object> Object::Instantiate(morlat::Ref<Object> original, morlat::Ref<Transform> parent)
{
    return Instantiate(original, parent, false);
}

morlat::Ref<Object> Object::Instantiate(morlat::Ref<Object> original, morlat::Ref<Transform> parent,
                                        bool instantiateInWorldSpace)
{
    if (op_Equality(parent, nullptr))
        return Internal_CloneSingle(original);
    CheckNullArgument(original, NullSourceMessage());
    return Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace);
}

morlat::Ref<Object> Object::Internal_InstantiateSingle(morlat::Ref<Object> data, Vector3 pos, Quaternion rot)
{
    const Vector3f position = SameLayout<Vector3f>(pos);
    const Quaternionf rotation = SameLayout<Quaternionf>(rot);
    return ObjectResult(gObjectInstantiateSingleSlot.Get()(data.Get(), &position, &rotation));
}

morlat::Ref<Object> Object::Internal_InstantiateSingleWithParent(morlat::Ref<Object> data,
                                                                 morlat::Ref<Transform> parent, Vector3 pos,
                                                                 Quaternion rot)
{
    const Vector3f position = SameLayout<Vector3f>(pos);
    const Quaternionf rotation = SameLayout<Quaternionf>(rot);
    return ObjectResult(
        gObjectInstantiateSingleWithParentSlot.Get()(data.Get(), parent.Get(), &position, &rotation));
}

morlat::Ref<Object> Object::Internal_CloneSingle(morlat::Ref<Object> data)
{
    return ObjectResult(gObjectCloneSingleSlot.Get()(data.Get()));
}

morlat::Ref<Object> Object::Internal_CloneSingleWithParent(morlat::Ref<Object> data,
                                                           morlat::Ref<Transform> parent,
                                                           bool worldPositionStays)
{
    return ObjectResult(gObjectCloneSingleWithParentSlot.Get()(data.Get(), parent.Get(), worldPositionStays));
}

morlat::Ref<System::Array> Object::FindObjectsOfType(morlat::Ref<System::Type> type)
{
    return morlat::Ref<System::Array>(
        gObjectFindObjectsOfTypeSlot.Get()(reinterpret_cast<ManagedRef>(type.Get())));
}

morlat::Ref<System::Array> Object::FindSceneObjectsOfType(morlat::Ref<System::Type> type)
{
    return morlat::Ref<System::Array>(
        gObjectFindSceneObjectsOfTypeSlot.Get()(reinterpret_cast<ManagedRef>(type.Get())));
}

morlat::Ref<System::Array> Object::FindObjectsOfTypeIncludingAssets(morlat::Ref<System::Type> type)
{
    return morlat::Ref<System::Array>(
        gObjectFindIncludingAssetsSlot.Get()(reinterpret_cast<ManagedRef>(type.Get())));
}

morlat::Ref<Object> Object::FindObjectOfType(morlat::Ref<System::Type> type)
{
    morlat::Ref<System::Array> objects = FindObjectsOfType(type);
    if (objects->get_Length() == 0)
        return nullptr;
    // The native side makes the array of the asked class, which derives from Object.
    return morlat::Ref<Object>(static_cast<Object* const*>(objects->Data())[0]);
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return gObjectInstanceIDExistsSlot.Get()(instanceID);
}

void Object::EnsureRunningOnMainThread()
{
    gObjectEnsureMainThreadSlot.Get()();
}

} // namespace VemroEngine
