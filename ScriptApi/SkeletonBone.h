#pragma once
// One bone of a humanoid's skeleton description: its name, its parent's name and its rest pose.
// Crossing to native code the two strings become null-terminated UTF-8 copies that live for the
// call (SkeletonBoneMarshal); a record native code wrote comes back with new managed strings.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

struct SkeletonBone
{
    MORLAT_MEMBERS(SkeletonBone);
    morlat::Ref<System::String> name;       // 8 bytes
    morlat::Ref<System::String> parentName; // 8 bytes
    Vector3 position;                       // 12 bytes
    Quaternion rotation;                    // 16 bytes
    Vector3 scale;                          // 12 bytes

    // Kept for old scripts: reads 0, and a write is ignored.
    int32_t get_transformModified() const noexcept { return 0; }
    void set_transformModified(int32_t) noexcept {}
};

struct SkeletonBoneNative
{
    const char* name;
    const char* parentName;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
};

class SkeletonBoneMarshal
{
public:
    explicit SkeletonBoneMarshal(const SkeletonBone& bone);
    ~SkeletonBoneMarshal();
    SkeletonBoneMarshal(const SkeletonBoneMarshal&) = delete;
    SkeletonBoneMarshal& operator=(const SkeletonBoneMarshal&) = delete;

    const SkeletonBoneNative& Native() const noexcept { return m_Native; }

private:
    SkeletonBoneNative m_Native;
    char* m_Name;
    char* m_ParentName;
};

SkeletonBone SkeletonBoneFromNative(const SkeletonBoneNative& native);

static_assert(offsetof(SkeletonBone, position) == 16 && offsetof(SkeletonBone, rotation) == 28 &&
              offsetof(SkeletonBone, scale) == 44);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::SkeletonBone, "VemroEngine.dll", "VemroEngine", "SkeletonBone",
                               false);
