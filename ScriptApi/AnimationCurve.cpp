#include "ScriptApi/AnimationCurve.h"

#include <bit>

#include "Runtime/core/math/AnimationCurve.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<void (*)(System::Object*, System::Array*)>
    gCurveInitSlot("VemroEngine.AnimationCurve::Init(VemroEngine.Keyframe[])");
WrapperSlot<void (*)(System::Object*)> gCurveCleanupSlot("VemroEngine.AnimationCurve::Cleanup()");
WrapperSlot<float (*)(System::Object*, float)>
    gCurveEvaluateSlot("VemroEngine.AnimationCurve::Evaluate(System.Single)");
WrapperSlot<System::Array* (*)(System::Object*)> gCurveGetKeysSlot("VemroEngine.AnimationCurve::GetKeys()");
WrapperSlot<int32_t (*)(System::Object*, const ::Keyframe*)>
    gCurveAddKeySlot("VemroEngine.AnimationCurve::INTERNAL_CALL_AddKey_Internal(VemroEngine.AnimationCurve,"
                     "VemroEngine.Keyframe&)");
WrapperSlot<void (*)(System::Object*, int32_t, ::Keyframe*)> gCurveGetKeySlot(
    "VemroEngine.AnimationCurve::INTERNAL_CALL_GetKey_Internal(VemroEngine.AnimationCurve,System.Int32,"
    "VemroEngine.Keyframe&)");
WrapperSlot<int32_t (*)(System::Object*)> gCurveLengthSlot("VemroEngine.AnimationCurve::get_length()");
WrapperSlot<int32_t (*)(System::Object*)>
    gCurveGetPreWrapSlot("VemroEngine.AnimationCurve::get_preWrapMode()");
WrapperSlot<void (*)(System::Object*, int32_t)>
    gCurveSetPreWrapSlot("VemroEngine.AnimationCurve::set_preWrapMode(VemroEngine.WrapMode)");
WrapperSlot<int32_t (*)(System::Object*)>
    gCurveGetPostWrapSlot("VemroEngine.AnimationCurve::get_postWrapMode()");
WrapperSlot<void (*)(System::Object*, int32_t)>
    gCurveSetPostWrapSlot("VemroEngine.AnimationCurve::set_postWrapMode(VemroEngine.WrapMode)");
} // namespace

AnimationCurve::AnimationCurve()
{
    Init(nullptr);
}

AnimationCurve::AnimationCurve(morlat::Ref<morlat::Array<Keyframe>> keys)
{
    Init(keys);
}

void AnimationCurve::Init(morlat::Ref<morlat::Array<Keyframe>> keys)
{
    gCurveInitSlot.Get()(this, keys.Get());
}

void AnimationCurve::Cleanup()
{
    gCurveCleanupSlot.Get()(this);
}

void AnimationCurve::Finalize()
{
    // The base finalizer runs even when the release raised; the exception still goes on.
    try
    {
        Cleanup();
    }
    catch (...)
    {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

float AnimationCurve::Evaluate(float time)
{
    return gCurveEvaluateSlot.Get()(this, time);
}

morlat::Ref<morlat::Array<Keyframe>> AnimationCurve::get_keys()
{
    return morlat::Ref<morlat::Array<Keyframe>>(
        static_cast<morlat::Array<Keyframe>*>(gCurveGetKeysSlot.Get()(this)));
}

int32_t AnimationCurve::AddKey(Keyframe key)
{
    return AddKey_Internal(key);
}

int32_t AnimationCurve::AddKey_Internal(Keyframe key)
{
    const ::Keyframe local = std::bit_cast<::Keyframe>(key);
    return gCurveAddKeySlot.Get()(this, &local);
}

Keyframe AnimationCurve::get_Item(int32_t index)
{
    ::Keyframe local{};
    gCurveGetKeySlot.Get()(this, index, &local);
    return std::bit_cast<Keyframe>(local);
}

int32_t AnimationCurve::get_length()
{
    return gCurveLengthSlot.Get()(this);
}

int32_t AnimationCurve::get_preWrapMode()
{
    return gCurveGetPreWrapSlot.Get()(this);
}

void AnimationCurve::set_preWrapMode(int32_t mode)
{
    gCurveSetPreWrapSlot.Get()(this, mode);
}

int32_t AnimationCurve::get_postWrapMode()
{
    return gCurveGetPostWrapSlot.Get()(this);
}

void AnimationCurve::set_postWrapMode(int32_t mode)
{
    gCurveSetPostWrapSlot.Get()(this, mode);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::AnimationCurve, r)
{
    r.field("m_Ptr", &AnimationCurve::m_Ptr);
    r.method("Evaluate", &AnimationCurve::Evaluate);
    r.method("AddKey", &AnimationCurve::AddKey);
    r.method("AddKey_Internal", &AnimationCurve::AddKey_Internal);
    r.method("Cleanup", &AnimationCurve::Cleanup);
    r.property("keys", &AnimationCurve::get_keys);
    r.property("length", &AnimationCurve::get_length);
    r.property("preWrapMode", &AnimationCurve::get_preWrapMode, &AnimationCurve::set_preWrapMode);
    r.property("postWrapMode", &AnimationCurve::get_postWrapMode, &AnimationCurve::set_postWrapMode);
}

MORLAT_DESCRIBE(VemroEngine::Keyframe, r)
{
    r.method("get_tangentMode", &Keyframe::get_tangentMode);
    r.method("set_tangentMode", &Keyframe::set_tangentMode);
}
