#include "ScriptApi/SkeletonBone.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Platform/morlat/Exception.h"

namespace VemroEngine
{
namespace
{
char* Utf8Copy(const morlat::Ref<System::String>& text)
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

morlat::Ref<System::String> ManagedString(const char* utf8)
{
    return utf8 == nullptr ? nullptr : System::String::FromUtf8(utf8, std::strlen(utf8));
}
} // namespace

SkeletonBoneMarshal::SkeletonBoneMarshal(const SkeletonBone& bone)
    : m_Native{}, m_Name(Utf8Copy(bone.name)), m_ParentName(nullptr)
{
    try
    {
        m_ParentName = Utf8Copy(bone.parentName);
    }
    catch (...)
    {
        std::free(m_Name);
        throw;
    }
    m_Native = SkeletonBoneNative{m_Name, m_ParentName, bone.position, bone.rotation, bone.scale};
}

SkeletonBoneMarshal::~SkeletonBoneMarshal()
{
    std::free(m_Name);
    std::free(m_ParentName);
}

SkeletonBone SkeletonBoneFromNative(const SkeletonBoneNative& native)
{
    SkeletonBone bone{};
    bone.name = ManagedString(native.name);
    bone.parentName = ManagedString(native.parentName);
    bone.position = native.position;
    bone.rotation = native.rotation;
    bone.scale = native.scale;
    return bone;
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::SkeletonBone, r)
{
    r.field("name", &SkeletonBone::name, morlat::kFieldPublic);
    r.field("parentName", &SkeletonBone::parentName, morlat::kFieldPublic);
    r.field("position", &SkeletonBone::position, morlat::kFieldPublic);
    r.field("rotation", &SkeletonBone::rotation, morlat::kFieldPublic);
    r.field("scale", &SkeletonBone::scale, morlat::kFieldPublic);
    r.property("transformModified", &SkeletonBone::get_transformModified,
               &SkeletonBone::set_transformModified);
}
