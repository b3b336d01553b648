#pragma once
// The attribute classes the managed API defines for scripts. They carry what their constructors
// store and nothing more; the engine's managed class cache looks up the image-effect markers by
// name.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"

namespace VemroEngine
{

// The base of the inspector attributes, the game's own included.
class InspectorPropertyAttribute : public System::Attribute
{
    MORLAT_CLASS(InspectorPropertyAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "InspectorPropertyAttribute")
    InspectorPropertyAttribute() = default;
};

class InspectorHeaderAttribute final : public InspectorPropertyAttribute
{
    MORLAT_CLASS(InspectorHeaderAttribute, InspectorPropertyAttribute, "VemroEngine.dll", "VemroEngine",
                 "InspectorHeaderAttribute")
    MORLAT_MEMBERS(InspectorHeaderAttribute);
    explicit InspectorHeaderAttribute(morlat::Ref<System::String> text) noexcept : header(text) {}

    morlat::Ref<System::String> header;
};

class HideInInspector final : public System::Attribute
{
    MORLAT_CLASS(HideInInspector, System::Attribute, "VemroEngine.dll", "VemroEngine", "HideInInspector")
    HideInInspector() = default;
};

class StructAlignmentAttribute final : public System::Attribute
{
    MORLAT_CLASS(StructAlignmentAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "StructAlignmentAttribute")
    MORLAT_MEMBERS(StructAlignmentAttribute);
    StructAlignmentAttribute() noexcept : Align(1) {}

    int32_t Align;
};

class ImageEffectOpaque final : public System::Attribute
{
    MORLAT_CLASS(ImageEffectOpaque, System::Attribute, "VemroEngine.dll", "VemroEngine", "ImageEffectOpaque")
    ImageEffectOpaque() = default;
};

class ImageEffectTransformsToLDR final : public System::Attribute
{
    MORLAT_CLASS(ImageEffectTransformsToLDR, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "ImageEffectTransformsToLDR")
    ImageEffectTransformsToLDR() = default;
};

class DefaultValueAttribute : public System::Attribute
{
    MORLAT_CLASS(DefaultValueAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "DefaultValueAttribute")
    MORLAT_MEMBERS(DefaultValueAttribute);
    explicit DefaultValueAttribute(morlat::Ref<System::Object> value) noexcept : Value(value) {}

    morlat::Ref<System::Object> get_Value() const noexcept { return Value; }
    // Equal to another default-value attribute whose value equals this one's by the value's own
    // Equals; two null values are equal.
    bool Equals(morlat::Ref<System::Object> other) override;
    int32_t GetHashCode() override;

    morlat::Ref<System::Object> Value;
};

class ExcludedOverloadAttribute final : public System::Attribute
{
    MORLAT_CLASS(ExcludedOverloadAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "ExcludedOverloadAttribute")
    ExcludedOverloadAttribute() = default;
};

} // namespace VemroEngine
