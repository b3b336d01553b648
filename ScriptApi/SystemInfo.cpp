#include "ScriptApi/SystemInfo.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
using TextCall = System::String* (*)();
WrapperSlot<TextCall> gSystemInfoCallOperatingSystem("VemroEngine.SystemInfo::get_operatingSystem()");
WrapperSlot<int32_t (*)()> gSystemInfoCallFamily("VemroEngine.SystemInfo::get_operatingSystemFamily()");
WrapperSlot<TextCall> gSystemInfoCallDeviceVersion("VemroEngine.SystemInfo::get_graphicsDeviceVersion()");
WrapperSlot<int32_t (*)()> gSystemInfoCallShaderLevel("VemroEngine.SystemInfo::get_graphicsShaderLevel()");
WrapperSlot<bool (*)()> gSystemInfoCallRenderTextures("VemroEngine.SystemInfo::get_supportsRenderTextures()");
WrapperSlot<bool (*)()> gSystemInfoCallImageEffects("VemroEngine.SystemInfo::get_supportsImageEffects()");
WrapperSlot<bool (*)()> gSystemInfoCall3DTextures("VemroEngine.SystemInfo::get_supports3DTextures()");
WrapperSlot<bool (*)()> gSystemInfoCallComputeShaders("VemroEngine.SystemInfo::get_supportsComputeShaders()");
WrapperSlot<bool (*)(int32_t)> gSystemInfoCallRenderTextureFormat(
    "VemroEngine.SystemInfo::SupportsRenderTextureFormat(VemroEngine.RenderTextureFormat)");
WrapperSlot<TextCall> gSystemInfoCallUniqueIdentifier("VemroEngine.SystemInfo::get_deviceUniqueIdentifier()");
WrapperSlot<TextCall> gSystemInfoCallDeviceName("VemroEngine.SystemInfo::get_deviceName()");
WrapperSlot<TextCall> gSystemInfoCallDeviceModel("VemroEngine.SystemInfo::get_deviceModel()");

morlat::Ref<System::String> SystemInfoText(System::String* text)
{
    return morlat::Ref<System::String>(text);
}
} // namespace

morlat::Ref<System::String> SystemInfo::get_operatingSystem()
{
    return SystemInfoText(gSystemInfoCallOperatingSystem.Get()());
}
OperatingSystemFamily SystemInfo::get_operatingSystemFamily()
{
    return OperatingSystemFamily(gSystemInfoCallFamily.Get()());
}
morlat::Ref<System::String> SystemInfo::get_graphicsDeviceVersion()
{
    return SystemInfoText(gSystemInfoCallDeviceVersion.Get()());
}
int32_t SystemInfo::get_graphicsShaderLevel()
{
    return gSystemInfoCallShaderLevel.Get()();
}
bool SystemInfo::get_supportsRenderTextures()
{
    return gSystemInfoCallRenderTextures.Get()();
}
bool SystemInfo::get_supportsImageEffects()
{
    return gSystemInfoCallImageEffects.Get()();
}
bool SystemInfo::get_supports3DTextures()
{
    return gSystemInfoCall3DTextures.Get()();
}
bool SystemInfo::get_supportsComputeShaders()
{
    return gSystemInfoCallComputeShaders.Get()();
}
bool SystemInfo::SupportsRenderTextureFormat(RenderTextureFormat format)
{
    return gSystemInfoCallRenderTextureFormat.Get()(int32_t(format));
}
morlat::Ref<System::String> SystemInfo::get_deviceUniqueIdentifier()
{
    return SystemInfoText(gSystemInfoCallUniqueIdentifier.Get()());
}
morlat::Ref<System::String> SystemInfo::get_deviceName()
{
    return SystemInfoText(gSystemInfoCallDeviceName.Get()());
}
morlat::Ref<System::String> SystemInfo::get_deviceModel()
{
    return SystemInfoText(gSystemInfoCallDeviceModel.Get()());
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::SystemInfo, r)
{
    r.property("operatingSystem", &SystemInfo::get_operatingSystem);
    r.property("operatingSystemFamily", &SystemInfo::get_operatingSystemFamily);
    r.property("graphicsDeviceVersion", &SystemInfo::get_graphicsDeviceVersion);
    r.property("graphicsShaderLevel", &SystemInfo::get_graphicsShaderLevel);
    r.property("supportsRenderTextures", &SystemInfo::get_supportsRenderTextures);
    r.property("supportsImageEffects", &SystemInfo::get_supportsImageEffects);
    r.property("supports3DTextures", &SystemInfo::get_supports3DTextures);
    r.property("supportsComputeShaders", &SystemInfo::get_supportsComputeShaders);
    r.method("SupportsRenderTextureFormat", &SystemInfo::SupportsRenderTextureFormat);
    r.property("deviceUniqueIdentifier", &SystemInfo::get_deviceUniqueIdentifier);
    r.property("deviceName", &SystemInfo::get_deviceName);
    r.property("deviceModel", &SystemInfo::get_deviceModel);
}
