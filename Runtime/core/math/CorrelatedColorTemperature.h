#pragma once
#include "Runtime/core/math/ColorRGBA.h"

// Colour of a black-body-like light of the given temperature in kelvin, alpha 1. Temperatures are
// clamped to [1000, 40000] K and each channel of the fit to [0, 1].
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin) noexcept;
