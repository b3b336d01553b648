// The wrappers of the script data objects' internal calls.
#include "Platform/morlat/String.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{
namespace
{
using ManagedRef = System::Object*;

WrapperSlot<void (*)(ManagedRef)> gCreateScriptableObjectSlot(
    "VemroEngine.ScriptableObject::Internal_CreateScriptableObject(VemroEngine.ScriptableObject)");
WrapperSlot<ManagedRef (*)(System::String*)>
    gCreateInstanceSlot("VemroEngine.ScriptableObject::CreateInstance(System.String)");
WrapperSlot<ManagedRef (*)(ManagedRef)>
    gCreateInstanceFromTypeSlot("VemroEngine.ScriptableObject::CreateInstanceFromType(System.Type)");

morlat::Ref<ScriptableObject> AsScriptableObject(ManagedRef object)
{
    return morlat::Ref<ScriptableObject>(static_cast<ScriptableObject*>(object));
}
} // namespace

void ScriptableObject::Internal_CreateScriptableObject(morlat::Ref<ScriptableObject> self)
{
    gCreateScriptableObjectSlot.Get()(self.Get());
}

morlat::Ref<ScriptableObject> ScriptableObject::CreateInstance(morlat::Ref<System::String> className)
{
    return AsScriptableObject(gCreateInstanceSlot.Get()(className.Get()));
}

morlat::Ref<ScriptableObject> ScriptableObject::CreateInstance(morlat::Ref<System::Type> type)
{
    return AsScriptableObject(gCreateInstanceFromTypeSlot.Get()(type.Get()));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::ScriptableObject, r)
{
    r.method("CreateInstance", static_cast<morlat::Ref<ScriptableObject> (*)(morlat::Ref<System::String>)>(
                                   &ScriptableObject::CreateInstance));
}
