#pragma once
// Recording stand-ins for the internal calls of canvases, canvas renderers, fonts, lights and the
// text generator, and for the debug log and object names they reach; among them a small native
// text generator (four vertices and one character record per character, one line, an extents box
// of 10 by 20 units per character) until the engine's own lands.
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Color.h"

namespace UiStandIns
{
void Register();

// "Call(arguments)" entries separated by spaces, in order; taking them clears the record.
std::string Take();
void Record(const std::string& entry);

// What the stand-ins answer and keep.
inline int32_t gMaterialCount = 0;
inline VemroEngine::Color gRendererColor{};
inline bool gFontDynamic = false;
inline bool gBlocksRaycasts = false;
inline int gGenerations = 0;
inline uint32_t gGenerationFlags = 0; // what the native generator reports

inline morlat::Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

// The class name of the managed exception `action` raises; "" when none.
template <class Action>
std::string Raised(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get()));
    }
    return "";
}
} // namespace UiStandIns
