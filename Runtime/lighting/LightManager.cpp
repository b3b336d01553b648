#include "Runtime/lighting/LightManager.h"

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
ListElement* gLightList = nullptr;
}

void CreateLightList() noexcept
{
    if (gLightList != nullptr)
        return;
    gLightList = VEMRO_NEW(ListElement, kMemRenderer)();
    gLightList->InitializeAsHead();
}

void DestroyLightList() noexcept
{
    if (gLightList == nullptr)
        return;
    // Lights still registered are unlinked so that their later removal finds no dangling head.
    while (gLightList->GetNext() != gLightList)
        gLightList->GetNext()->RemoveFromList();
    gLightList->RemoveFromList();
    VEMRO_DELETE(gLightList, kMemRenderer);
    gLightList = nullptr;
}

ListElement* GetLightList() noexcept
{
    return gLightList;
}
