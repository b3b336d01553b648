#include "ScriptApi/CanvasGroup.h"

#include "ScriptApi/Camera.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
using GroupSelf = System::Object*;
WrapperSlot<float (*)(GroupSelf)> gCanvasGroupCallAlpha("VemroEngine.CanvasGroup::get_alpha()");
WrapperSlot<void (*)(GroupSelf, float)>
    gCanvasGroupCallSetAlpha("VemroEngine.CanvasGroup::set_alpha(System.Single)");
WrapperSlot<bool (*)(GroupSelf)> gCanvasGroupCallInteractable("VemroEngine.CanvasGroup::get_interactable()");
WrapperSlot<bool (*)(GroupSelf)>
    gCanvasGroupCallBlocksRaycasts("VemroEngine.CanvasGroup::get_blocksRaycasts()");
WrapperSlot<bool (*)(GroupSelf)>
    gCanvasGroupCallIgnoreParentGroups("VemroEngine.CanvasGroup::get_ignoreParentGroups()");
} // namespace

float CanvasGroup::get_alpha()
{
    return gCanvasGroupCallAlpha.Get()(this);
}
void CanvasGroup::set_alpha(float value)
{
    gCanvasGroupCallSetAlpha.Get()(this, value);
}
bool CanvasGroup::get_interactable()
{
    return gCanvasGroupCallInteractable.Get()(this);
}
bool CanvasGroup::get_blocksRaycasts()
{
    return gCanvasGroupCallBlocksRaycasts.Get()(this);
}
bool CanvasGroup::get_ignoreParentGroups()
{
    return gCanvasGroupCallIgnoreParentGroups.Get()(this);
}
bool CanvasGroup::IsRaycastLocationValid(Vector2, morlat::Ref<Camera>)
{
    return get_blocksRaycasts();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::CanvasGroup, r)
{
    r.property("alpha", &CanvasGroup::get_alpha, &CanvasGroup::set_alpha);
    r.property("interactable", &CanvasGroup::get_interactable);
    r.property("blocksRaycasts", &CanvasGroup::get_blocksRaycasts);
    r.property("ignoreParentGroups", &CanvasGroup::get_ignoreParentGroups);
    r.method("IsRaycastLocationValid", &CanvasGroup::IsRaycastLocationValid);
}
