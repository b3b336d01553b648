#pragma once
// The global list of registered lights, in registration order. Lights link themselves in while
// enabled and active (Light::AddToManager); per-camera light culling walks it.
//
// Main thread only.
#include "Runtime/core/containers/ListElement.h"
#include "Runtime/lighting/Light.h"

// Made and freed with the lighting unit's singletons (render settings class set-up).
void CreateLightList() noexcept;
void DestroyLightList() noexcept;
// The list head, or null while the list does not exist.
ListElement* GetLightList() noexcept;

// Calls f(Light&) for every registered light in list order.
template <class Function>
void ForEachRegisteredLight(Function&& f)
{
    ListElement* head = GetLightList();
    if (head == nullptr)
        return;
    for (ListElement* element = head->GetNext(); element != head;)
    {
        ListElement* next = element->GetNext();
        f(*static_cast<Light*>(element));
        element = next;
    }
}
