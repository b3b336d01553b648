#pragma once
// Stored layouts of the lighting classes, written by hand so that tests and fuzz seeds do not
// depend on the engine's own transfers: every version the readers upgrade from.
#include <cstdint>

#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

namespace sfbuild
{
// A light of class version 2, 5, 6, 7 or 8. Version 2 has no cookie size, versions up to 6 store
// only whether the light was baked ("m_ActuallyLightmapped") where later ones store the baking
// output, and versions up to 7 have no colour temperature.
TreeNodes LightTree(int16_t version = 8);
// Render settings of class version 1 or 4 to 8. Version 1 stores one ambient colour
// ("m_AmbientLight"), versions up to 7 the subtractive shadow colour as "m_MixedShadowColor".
TreeNodes RenderSettingsTree(int16_t version = 8);
// Render settings of the current version with the values a new scene gets (no spot cookie: the
// engine supplies its built-in one).
Value DefaultRenderSettingsValue();
} // namespace sfbuild
