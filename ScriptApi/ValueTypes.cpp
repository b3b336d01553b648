#include "ScriptApi/ValueTypes.h"

#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Attributes.h"
#include "ScriptApi/Bounds.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Hash128.h"
#include "ScriptApi/Mathf.h"

namespace VemroEngine
{

void RegisterScriptApiMathClasses() noexcept
{
    Mathf::StaticClass();
    RectOffset::StaticClass();
    morlat::ValueClass<Vector2>::Get();
    morlat::ValueClass<Vector3>::Get();
    morlat::ValueClass<Vector4>::Get();
    morlat::ValueClass<Quaternion>::Get();
    morlat::ValueClass<Plane>::Get();
    morlat::ValueClass<Ray>::Get();
    morlat::ValueClass<Matrix4x4>::Get();
    morlat::ValueClass<Rect>::Get();
    morlat::ValueClass<Color>::Get();
    morlat::ValueClass<Color32>::Get();
    morlat::ValueClass<Bounds>::Get();
    morlat::ValueClass<Hash128>::Get();
    morlat::ValueClass<LayerMask>::Get();
    morlat::ValueClass<Keyframe>::Get();
    morlat::ValueClass<HumanBone>::Get();
    InspectorPropertyAttribute::StaticClass();
    InspectorHeaderAttribute::StaticClass();
    HideInInspector::StaticClass();
    StructAlignmentAttribute::StaticClass();
    ImageEffectOpaque::StaticClass();
    ImageEffectTransformsToLDR::StaticClass();
    DefaultValueAttribute::StaticClass();
    ExcludedOverloadAttribute::StaticClass();
}

} // namespace VemroEngine
