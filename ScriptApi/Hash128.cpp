#include "ScriptApi/Hash128.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{
namespace
{
WrapperSlot<System::String* (*)(uint32_t, uint32_t, uint32_t, uint32_t)> gHash128CallToString(
    "VemroEngine.Hash128::Internal_Hash128ToString(System.UInt32,System.UInt32,System.UInt32,System.UInt32)");
WrapperSlot<int32_t (*)(System::String*)>
    gLayerMaskCallNameToLayer("VemroEngine.LayerMask::NameToLayer(System.String)");

char* HumanBoneUtf8Copy(const morlat::Ref<System::String>& text)
{
    if (text.IsNull())
        return nullptr;
    const std::string utf8 = text->ToUtf8();
    char* copy = static_cast<char*>(std::malloc(utf8.size() + 1));
    if (copy == nullptr)
        morlat::RaiseOutOfMemory();
    std::memcpy(copy, utf8.c_str(), utf8.size() + 1);
    return copy;
}

morlat::Ref<System::String> HumanBoneManagedString(const char* utf8)
{
    if (utf8 == nullptr)
        return nullptr;
    return System::String::FromUtf8(utf8, std::strlen(utf8));
}
} // namespace

morlat::Ref<System::String> Hash128::ToString() const
{
    return morlat::Ref<System::String>(gHash128CallToString.Get()(m_u32_0, m_u32_1, m_u32_2, m_u32_3));
}
bool Hash128::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}

int32_t LayerMask::NameToLayer(morlat::Ref<System::String> layerName)
{
    return gLayerMaskCallNameToLayer.Get()(layerName.Get());
}

HumanBoneMarshal::HumanBoneMarshal(const HumanBone& bone)
    : m_Native{}, m_BoneName(HumanBoneUtf8Copy(bone.boneName)), m_HumanName(nullptr)
{
    try
    {
        m_HumanName = HumanBoneUtf8Copy(bone.humanName);
    }
    catch (...)
    {
        std::free(m_BoneName);
        throw;
    }
    m_Native.boneName = m_BoneName;
    m_Native.humanName = m_HumanName;
    m_Native.limit = bone.limit;
}
HumanBoneMarshal::~HumanBoneMarshal()
{
    std::free(m_BoneName);
    std::free(m_HumanName);
}

HumanBone HumanBoneFromNative(const HumanBoneNative& native)
{
    HumanBone bone{};
    bone.boneName = HumanBoneManagedString(native.boneName);
    bone.humanName = HumanBoneManagedString(native.humanName);
    bone.limit = native.limit;
    return bone;
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Hash128, r)
{
    r.method("Equals", static_cast<bool (Hash128::*)(morlat::Ref<System::Object>) const>(&Hash128::Equals));
    r.method("GetHashCode", &Hash128::GetHashCode);
    r.method("ToString", &Hash128::ToString);
}
MORLAT_DESCRIBE(VemroEngine::LayerMask, r)
{
    r.method("get_value", &LayerMask::get_value);
    r.method("set_value", &LayerMask::set_value);
}
MORLAT_DESCRIBE(VemroEngine::HumanBone, r)
{
    r.method("get_boneName", &HumanBone::get_boneName);
    r.method("set_boneName", &HumanBone::set_boneName);
    r.method("get_humanName", &HumanBone::get_humanName);
    r.method("set_humanName", &HumanBone::set_humanName);
}
