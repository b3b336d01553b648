#pragma once
// The small attributes scripts put on their classes and fields: the components a behaviour needs
// on its game object, the inspector's value range, and the marker the native side looks up by
// name to store an asset in binary form.
#include "Platform/morlat/Metadata.h"

namespace VemroEngine
{

class RequireComponent final : public System::Attribute
{
    MORLAT_CLASS(RequireComponent, System::Attribute, "VemroEngine.dll", "VemroEngine", "RequireComponent")
    MORLAT_MEMBERS(RequireComponent);
    RequireComponent() = default;
    explicit RequireComponent(morlat::Ref<System::Type> requiredComponent) noexcept
        : m_RequiredType(requiredComponent)
    {
    }

    // Read in this order by the behaviour's required-component query; the one-type constructor
    // leaves the other two null.
    morlat::Ref<System::Type> m_RequiredType;
    morlat::Ref<System::Type> m_RequiredType2;
    morlat::Ref<System::Type> m_RequiredType3;
};

class RangeAttribute final : public System::Attribute
{
    MORLAT_CLASS(RangeAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine", "RangeAttribute")
    MORLAT_MEMBERS(RangeAttribute);
    RangeAttribute() = default;
    RangeAttribute(float min_, float max_) noexcept : min(min_), max(max_) {}

    float min;
    float max;
};

class PreferBinarySerialization final : public System::Attribute
{
    MORLAT_CLASS(PreferBinarySerialization, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "PreferBinarySerialization")
    PreferBinarySerialization() = default;
};

} // namespace VemroEngine
