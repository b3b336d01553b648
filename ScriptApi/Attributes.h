#pragma once
// The attribute classes the managed API defines for scripts. They carry what their constructors
// store and nothing more; the engine's managed class cache looks up the image-effect markers by
// name, and the attribute helper reads the component markers when a script class is prepared.
#include <cstdint>

#include <type_traits>

#include "Platform/morlat/Box.h"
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

class AssemblyIsEditorAssembly final : public System::Attribute
{
    MORLAT_CLASS(AssemblyIsEditorAssembly, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "AssemblyIsEditorAssembly")
    AssemblyIsEditorAssembly() = default;
};

class ContextMenu final : public System::Attribute
{
    MORLAT_CLASS(ContextMenu, System::Attribute, "VemroEngine.dll", "VemroEngine", "ContextMenu")
    MORLAT_MEMBERS(ContextMenu);
    static constexpr int32_t kDefaultPriority = 1000000;

    explicit ContextMenu(morlat::Ref<System::String> itemName) noexcept : ContextMenu(itemName, false) {}
    ContextMenu(morlat::Ref<System::String> itemName, bool isValidateFunction) noexcept
        : ContextMenu(itemName, isValidateFunction, kDefaultPriority)
    {
    }
    ContextMenu(morlat::Ref<System::String> itemName, bool isValidateFunction, int32_t priority_) noexcept
        : menuItem(itemName), validate(isValidateFunction), priority(priority_)
    {
    }

    morlat::Ref<System::String> menuItem;
    bool validate;
    int32_t priority;
};

class DefaultExecutionOrder final : public System::Attribute
{
    MORLAT_CLASS(DefaultExecutionOrder, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "DefaultExecutionOrder")
    MORLAT_MEMBERS(DefaultExecutionOrder);
    explicit DefaultExecutionOrder(int32_t order_) noexcept : order(order_) {}

    int32_t get_order() const noexcept { return order; }

    int32_t order;
};

class DisallowMultipleComponent final : public System::Attribute
{
    MORLAT_CLASS(DisallowMultipleComponent, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "DisallowMultipleComponent")
    DisallowMultipleComponent() = default;
};

class ExecuteInEditMode final : public System::Attribute
{
    MORLAT_CLASS(ExecuteInEditMode, System::Attribute, "VemroEngine.dll", "VemroEngine", "ExecuteInEditMode")
    ExecuteInEditMode() = default;
};

// Marks engine API that scripts are not meant to call; read by no engine code.
class EngineOnlyAttribute final : public System::Attribute
{
    MORLAT_CLASS(EngineOnlyAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "EngineOnlyAttribute")
    EngineOnlyAttribute() = default;
};

// Stores every non-public field of the class; native code looks the name up.
class SerializePrivateVariables final : public System::Attribute
{
    MORLAT_CLASS(SerializePrivateVariables, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "SerializePrivateVariables")
    SerializePrivateVariables() = default;
};

// One instance of the class serves every animator that uses it; native code looks the name up.
class SharedBetweenAnimatorsAttribute final : public System::Attribute
{
    MORLAT_CLASS(SharedBetweenAnimatorsAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "SharedBetweenAnimatorsAttribute")
    SharedBetweenAnimatorsAttribute() = default;
};

class InspectorSpacingAttribute final : public InspectorPropertyAttribute
{
    MORLAT_CLASS(InspectorSpacingAttribute, InspectorPropertyAttribute, "VemroEngine.dll", "VemroEngine",
                 "InspectorSpacingAttribute")
    MORLAT_MEMBERS(InspectorSpacingAttribute);
    InspectorSpacingAttribute() noexcept : height(8.0f) {}
    explicit InspectorSpacingAttribute(float height_) noexcept : height(height_) {}

    float height;
};

class InspectorTextBoxAttribute final : public InspectorPropertyAttribute
{
    MORLAT_CLASS(InspectorTextBoxAttribute, InspectorPropertyAttribute, "VemroEngine.dll", "VemroEngine",
                 "InspectorTextBoxAttribute")
    MORLAT_MEMBERS(InspectorTextBoxAttribute);
    InspectorTextBoxAttribute(int32_t minLines_, int32_t maxLines_) noexcept
        : minLines(minLines_), maxLines(maxLines_)
    {
    }

    int32_t minLines;
    int32_t maxLines;
};

class InspectorHintAttribute final : public InspectorPropertyAttribute
{
    MORLAT_CLASS(InspectorHintAttribute, InspectorPropertyAttribute, "VemroEngine.dll", "VemroEngine",
                 "InspectorHintAttribute")
    MORLAT_MEMBERS(InspectorHintAttribute);
    explicit InspectorHintAttribute(morlat::Ref<System::String> hint_) noexcept : hint(hint_) {}

    morlat::Ref<System::String> hint;
};

class ThreadSafeMarkerAttribute final : public System::Attribute
{
    MORLAT_CLASS(ThreadSafeMarkerAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine",
                 "ThreadSafeMarkerAttribute")
    ThreadSafeMarkerAttribute() = default;
};

} // namespace VemroEngine

// Markers of the job system's native containers; nothing reads them in a player.
namespace VemroEngine::Collections
{
#define VEMRO_COLLECTIONS_MARKER(Name)                                                                       \
    class Name final : public System::Attribute                                                              \
    {                                                                                                        \
        MORLAT_CLASS(Name, System::Attribute, "VemroEngine.dll", "VemroEngine.Collections", #Name)           \
        Name() = default;                                                                                    \
    }
VEMRO_COLLECTIONS_MARKER(DeallocateOnJobCompletionAttribute);
VEMRO_COLLECTIONS_MARKER(NativeContainerAttribute);
VEMRO_COLLECTIONS_MARKER(NativeContainerSupportsAtomicWriteAttribute);
VEMRO_COLLECTIONS_MARKER(NativeContainerSupportsMinMaxWriteRestrictionAttribute);
VEMRO_COLLECTIONS_MARKER(ReadOnlyAttribute);
VEMRO_COLLECTIONS_MARKER(ReadWriteAttribute);
VEMRO_COLLECTIONS_MARKER(WriteOnlyAttribute);
#undef VEMRO_COLLECTIONS_MARKER
} // namespace VemroEngine::Collections

namespace VemroEngine::Serialization
{
// Reads a field stored under an earlier name.
class FormerlySerializedAsAttribute final : public System::Attribute
{
    MORLAT_CLASS(FormerlySerializedAsAttribute, System::Attribute, "VemroEngine.dll",
                 "VemroEngine.Serialization", "FormerlySerializedAsAttribute")
    MORLAT_MEMBERS(FormerlySerializedAsAttribute);
    explicit FormerlySerializedAsAttribute(morlat::Ref<System::String> oldName) noexcept : m_oldName(oldName)
    {
    }

    morlat::Ref<System::String> get_oldName() { return m_oldName; }

    morlat::Ref<System::String> m_oldName;
};
} // namespace VemroEngine::Serialization

// Markers the engine API puts on its own members; nothing reads them in a player.
namespace VemroEngine::Scripting
{
class ApiRelocationAttribute final : public System::Attribute
{
    MORLAT_CLASS(ApiRelocationAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine.Scripting",
                 "ApiRelocationAttribute")
    MORLAT_MEMBERS(ApiRelocationAttribute);
    explicit ApiRelocationAttribute(morlat::Ref<System::String> text) noexcept
        : ApiRelocationAttribute(text, false)
    {
    }
    ApiRelocationAttribute(morlat::Ref<System::String> text, bool flag) noexcept : m_Text(text), m_Flag(flag)
    {
    }

    void set_Text(morlat::Ref<System::String> value) { m_Text = value; }
    void set_Flag(bool value) { m_Flag = value; }

    morlat::Ref<System::String> m_Text;
    bool m_Flag;
};

class BindingMarkerAttribute final : public System::Attribute
{
    MORLAT_CLASS(BindingMarkerAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine.Scripting",
                 "BindingMarkerAttribute")
    BindingMarkerAttribute() = default;
};

class KeepMemberAttribute final : public System::Attribute
{
    MORLAT_CLASS(KeepMemberAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine.Scripting",
                 "KeepMemberAttribute")
    KeepMemberAttribute() = default;
};

class NativeCallerAttribute final : public System::Attribute
{
    MORLAT_CLASS(NativeCallerAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine.Scripting",
                 "NativeCallerAttribute")
    MORLAT_MEMBERS(NativeCallerAttribute);
    NativeCallerAttribute() = default;

    void set_Optional(bool value) { m_Optional = value; }

    bool m_Optional;
};

class NativeUseAttribute final : public System::Attribute
{
    MORLAT_CLASS(NativeUseAttribute, System::Attribute, "VemroEngine.dll", "VemroEngine.Scripting",
                 "NativeUseAttribute")
    NativeUseAttribute() = default;
};
} // namespace VemroEngine::Scripting

namespace VemroEngineInternal
{
// Names the rule by which tools infer a method's result type; the text is all it keeps.
class TypeInferenceRuleAttribute final : public System::Attribute
{
    MORLAT_CLASS(TypeInferenceRuleAttribute, System::Attribute, "VemroEngine.dll", "VemroEngineInternal",
                 "TypeInferenceRuleAttribute")
    MORLAT_MEMBERS(TypeInferenceRuleAttribute);
    explicit TypeInferenceRuleAttribute(morlat::Ref<System::String> rule) noexcept : _rule(rule) {}
    // An enumeration value is kept as its text form.
    template <class E>
    requires std::is_enum_v<E>
    explicit TypeInferenceRuleAttribute(E rule) : _rule(morlat::BoxValue(rule)->ToString()) {}

    morlat::Ref<System::String> ToString() override { return _rule; }

    morlat::Ref<System::String> _rule;
};
} // namespace VemroEngineInternal
