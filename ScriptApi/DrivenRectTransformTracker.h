#pragma once
// Records which rect-transform properties a layout component drives, for the editor's undo; a
// player records nothing, so every operation does nothing.
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "ScriptApi/Transform.h"

namespace VemroEngine
{

// The rect-transform properties a driver sets; the values are the layout system's.
enum DrivenTransformProperties : int32_t
{
};

struct DrivenRectTransformTracker
{
    MORLAT_MEMBERS(DrivenRectTransformTracker);

    void Add(morlat::Ref<Object> driver, morlat::Ref<RectTransform> rectTransform,
             DrivenTransformProperties drivenProperties) noexcept
    {
        (void)driver;
        (void)rectTransform;
        (void)drivenProperties;
    }
    void Clear() noexcept {}
    static void StartRecording() noexcept {}
    static void StopRecording() noexcept {}
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::DrivenTransformProperties, "VemroEngine.dll", "VemroEngine",
            "DrivenTransformProperties");
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::DrivenRectTransformTracker, "VemroEngine.dll", "VemroEngine",
                               "DrivenRectTransformTracker", true);
