#pragma once
// The device, its operating system and its graphics capabilities as scripts see them: each
// property is its internal call, with no default, check or cache of its own. Main thread.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"

namespace VemroEngine
{

enum class OperatingSystemFamily : int32_t
{
    Other = 0,
    MacOSX = 1,
    Windows = 2,
    Linux = 3,
};

// Values are the engine's render-texture formats; only the number crosses.
enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
};

class SystemInfo final : public System::Object
{
    MORLAT_CLASS(SystemInfo, System::Object, "VemroEngine.dll", "VemroEngine", "SystemInfo")
    MORLAT_MEMBERS(SystemInfo);
    SystemInfo() = default;

    static morlat::Ref<System::String> get_operatingSystem();
    static OperatingSystemFamily get_operatingSystemFamily();
    static morlat::Ref<System::String> get_graphicsDeviceVersion();
    static int32_t get_graphicsShaderLevel();
    static bool get_supportsRenderTextures();
    static bool get_supportsImageEffects();
    static bool get_supports3DTextures();
    static bool get_supportsComputeShaders();
    static bool SupportsRenderTextureFormat(RenderTextureFormat format);
    static morlat::Ref<System::String> get_deviceUniqueIdentifier();
    static morlat::Ref<System::String> get_deviceName();
    static morlat::Ref<System::String> get_deviceModel();
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::OperatingSystemFamily, "VemroEngine.dll", "VemroEngine", "OperatingSystemFamily");
MORLAT_ENUM(VemroEngine::RenderTextureFormat, "VemroEngine.dll", "VemroEngine", "RenderTextureFormat");
