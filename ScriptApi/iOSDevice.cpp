#include "ScriptApi/iOSDevice.h"

#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine::iOS
{
namespace
{
WrapperSlot<System::String* (*)()> gDeviceCallSystemVersion("VemroEngine.iOS.Device::get_systemVersion()");
} // namespace

morlat::Ref<System::String> Device::get_systemVersion()
{
    return morlat::Ref<System::String>(gDeviceCallSystemVersion.Get()());
}

} // namespace VemroEngine::iOS

MORLAT_DESCRIBE(VemroEngine::iOS::Device, r)
{
    r.property("systemVersion", &Device::get_systemVersion);
}
