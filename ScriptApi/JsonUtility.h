#pragma once
// Plain managed objects to and from JSON text. The serializer is the engine's: both directions are
// internal calls, and what JSON they accept or refuse is theirs; nothing is checked here.
#include <type_traits>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"

namespace VemroEngine
{

class JsonUtility final : public System::Object
{
    MORLAT_CLASS(JsonUtility, System::Object, "VemroEngine.dll", "VemroEngine", "JsonUtility")
    MORLAT_MEMBERS(JsonUtility);
    JsonUtility() = default;

    static morlat::Ref<System::String> ToJson(morlat::Ref<System::Object> obj);
    static morlat::Ref<System::String> ToJson(morlat::Ref<System::Object> obj, bool prettyPrint);
    // A new object of the type read from the text.
    static morlat::Ref<System::Object> FromJson(morlat::Ref<System::String> json,
                                                morlat::Ref<System::Type> type);

    // The result as a T: cast for a managed class, unboxed for a value type; InvalidCastException
    // when it is no T.
    template <class T>
    static auto FromJson(morlat::Ref<System::String> json)
    {
        if constexpr (morlat::ManagedClass<T>)
            return morlat::Cast<T>(FromJson(json, TypeOf(T::StaticClass())));
        else
            return morlat::Unbox<T>(FromJson(json, TypeOf(morlat::ValueClass<T>::Get())));
    }

private:
    static morlat::Ref<System::Type> TypeOf(morlat::Class* klass) noexcept;
};

} // namespace VemroEngine
