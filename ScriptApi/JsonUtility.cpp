#include "ScriptApi/JsonUtility.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<System::String* (*)(System::Object*, bool)>
    gToJsonSlot("VemroEngine.JsonUtility::ToJson(System.Object,System.Boolean)");
WrapperSlot<System::Object* (*)(System::String*, System::Object*)>
    gFromJsonSlot("VemroEngine.JsonUtility::FromJson(System.String,System.Type)");
} // namespace

morlat::Ref<System::String> JsonUtility::ToJson(morlat::Ref<System::Object> obj)
{
    return ToJson(obj, false);
}

morlat::Ref<System::String> JsonUtility::ToJson(morlat::Ref<System::Object> obj, bool prettyPrint)
{
    return morlat::Ref<System::String>(gToJsonSlot.Get()(obj.Get(), prettyPrint));
}

morlat::Ref<System::Object> JsonUtility::FromJson(morlat::Ref<System::String> json,
                                                  morlat::Ref<System::Type> type)
{
    return morlat::Ref<System::Object>(gFromJsonSlot.Get()(json.Get(), type.Get()));
}

morlat::Ref<System::Type> JsonUtility::TypeOf(morlat::Class* klass) noexcept
{
    return morlat::Ref<System::Type>(static_cast<System::Type*>(morlat::GetTypeObject(klass)));
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::JsonUtility, r)
{
    r.method("ToJson",
             static_cast<morlat::Ref<System::String> (*)(morlat::Ref<System::Object>)>(&JsonUtility::ToJson));
    r.method("ToJson", static_cast<morlat::Ref<System::String> (*)(morlat::Ref<System::Object>, bool)>(
                           &JsonUtility::ToJson));
    r.method(
        "FromJson",
        static_cast<morlat::Ref<System::Object> (*)(morlat::Ref<System::String>, morlat::Ref<System::Type>)>(
            &JsonUtility::FromJson));
}
