#pragma once
// A group that fades and blocks the UI below it. Internal calls; main thread.
#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

class Camera;

class CanvasGroup final : public Component
{
    MORLAT_CLASS(CanvasGroup, Component, "VemroEngine.dll", "VemroEngine", "CanvasGroup")
    MORLAT_MEMBERS(CanvasGroup);
    CanvasGroup() = default;

    float get_alpha();
    void set_alpha(float value);
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // Only whether the group blocks raycasts decides; the point and the camera do not.
    bool IsRaycastLocationValid(Vector2 sp, morlat::Ref<Camera> eventCamera);
};

} // namespace VemroEngine
