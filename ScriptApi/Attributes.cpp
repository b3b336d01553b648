#include "ScriptApi/Attributes.h"

#include "Platform/morlat/Box.h"

namespace VemroEngine
{

bool DefaultValueAttribute::Equals(morlat::Ref<System::Object> other)
{
    morlat::Ref<DefaultValueAttribute> attribute = morlat::As<DefaultValueAttribute>(other);
    if (attribute.IsNull())
        return false;
    if (Value.IsNull())
        return attribute->Value.IsNull();
    return Value->Equals(attribute->Value);
}

int32_t DefaultValueAttribute::GetHashCode()
{
    if (Value.IsNull())
        return System::Attribute::GetHashCode();
    return Value->GetHashCode();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::InspectorHeaderAttribute, r)
{
    r.field("header", &InspectorHeaderAttribute::header, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(VemroEngine::StructAlignmentAttribute, r)
{
    r.field("Align", &StructAlignmentAttribute::Align, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(VemroEngine::DefaultValueAttribute, r)
{
    r.field("Value", &DefaultValueAttribute::Value);
}
MORLAT_DESCRIBE(VemroEngine::ContextMenu, r)
{
    r.field("menuItem", &ContextMenu::menuItem, morlat::kFieldPublic);
    r.field("validate", &ContextMenu::validate, morlat::kFieldPublic);
    r.field("priority", &ContextMenu::priority, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(VemroEngine::DefaultExecutionOrder, r)
{
    r.field("order", &DefaultExecutionOrder::order);
}
MORLAT_DESCRIBE(VemroEngineInternal::TypeInferenceRuleAttribute, r)
{
    r.field("_rule", &TypeInferenceRuleAttribute::_rule);
}
MORLAT_DESCRIBE(VemroEngine::InspectorSpacingAttribute, r)
{
    r.field("height", &InspectorSpacingAttribute::height, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(VemroEngine::InspectorTextBoxAttribute, r)
{
    r.field("minLines", &InspectorTextBoxAttribute::minLines, morlat::kFieldPublic);
    r.field("maxLines", &InspectorTextBoxAttribute::maxLines, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(VemroEngine::InspectorHintAttribute, r)
{
    r.field("hint", &InspectorHintAttribute::hint, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(VemroEngine::Serialization::FormerlySerializedAsAttribute, r)
{
    r.field("m_oldName", &FormerlySerializedAsAttribute::m_oldName);
}
MORLAT_DESCRIBE(VemroEngine::Scripting::ApiRelocationAttribute, r)
{
    r.field("m_Text", &ApiRelocationAttribute::m_Text);
    r.field("m_Flag", &ApiRelocationAttribute::m_Flag);
}
MORLAT_DESCRIBE(VemroEngine::Scripting::NativeCallerAttribute, r)
{
    r.field("m_Optional", &NativeCallerAttribute::m_Optional);
}
