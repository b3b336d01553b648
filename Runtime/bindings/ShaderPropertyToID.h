#pragma once
// The native body behind VemroEngine.Shader::PropertyToID: a managed property name becomes the
// identifier that materials and property sheets address values by. Any thread attached to the
// runtime; the name registry takes its own lock.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"

// -1 for null, and for any name while the shader module has not started: the name is not queued
// for a later identifier, since nothing would be left to receive it.
int32_t ShaderPropertyToID(MorlatString* name) noexcept;
