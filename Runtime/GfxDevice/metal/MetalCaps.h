#pragma once
// The Metal values of the capability record, read from the system device: its name, the phone GPU
// families it supports, its sample counts, the system version and whether texture descriptors take
// a usage. Runs once while the Metal device is created, before any render thread exists.
#include "Platform/metal/Metal.h"

struct GraphicsCaps;

// The feature-set numbers the record depends on.
enum MetalFeatureSet : uint32_t
{
    kMetalFeatureSetGPUFamily2_v1 = 1,
    kMetalFeatureSetGPUFamily3_v1 = 4,
    kMetalFeatureSetGPUFamily3_v2 = 7,
};

// Fills `caps` for Metal on `device`, after logging "Initializing Metal device caps: <name>".
void MetalInitCaps(GraphicsCaps& caps, const mtl::Device& device) noexcept;
