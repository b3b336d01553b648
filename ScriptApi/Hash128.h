#pragma once
// Small managed value types that cross to native code or into serialized data: the 128-bit hash,
// the layer bit set and the humanoid bone record whose strings become UTF-8 copies for the length
// of a native call. They hold no engine state. Any thread.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"

namespace VemroEngine
{

struct Hash128
{
    MORLAT_MEMBERS(Hash128);
    uint32_t m_u32_0; // 4 bytes
    uint32_t m_u32_1; // 4 bytes
    uint32_t m_u32_2; // 4 bytes
    uint32_t m_u32_3; // 4 bytes

    Hash128() = default;
    constexpr Hash128(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3) noexcept
        : m_u32_0(u0), m_u32_1(u1), m_u32_2(u2), m_u32_3(u3)
    {
    }

    // 32 lower-case hexadecimal digits, written by the engine.
    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const noexcept
    {
        return static_cast<int32_t>(m_u32_0 ^ m_u32_1 ^ m_u32_2 ^ m_u32_3);
    }
    bool Equals(morlat::Ref<System::Object> other) const;
    bool Equals(const Hash128& other) const noexcept
    {
        return m_u32_0 == other.m_u32_0 && m_u32_1 == other.m_u32_1 && m_u32_2 == other.m_u32_2 &&
               m_u32_3 == other.m_u32_3;
    }
};

inline bool operator==(const Hash128& l, const Hash128& r) noexcept
{
    return l.Equals(r);
}

struct LayerMask
{
    MORLAT_MEMBERS(LayerMask);
    int32_t m_Mask; // 4 bytes, one bit per layer 0..31

    LayerMask() = default;
    constexpr LayerMask(int32_t mask) noexcept : m_Mask(mask) {}
    constexpr operator int32_t() const noexcept { return m_Mask; }

    int32_t get_value() const noexcept { return m_Mask; }
    void set_value(int32_t value) noexcept { m_Mask = value; }
    // -1 when no layer has the name.
    static int32_t NameToLayer(morlat::Ref<System::String> layerName);
};

// Copied across unchanged, never read here.
struct HumanLimit
{
    uint32_t words[12]; // 48 bytes
};

struct HumanBone
{
    MORLAT_MEMBERS(HumanBone);
    morlat::Ref<System::String> boneName;  // 8 bytes
    morlat::Ref<System::String> humanName; // 8 bytes
    HumanLimit limit;                      // 48 bytes

    morlat::Ref<System::String> get_boneName() const noexcept { return boneName; }
    void set_boneName(morlat::Ref<System::String> value) noexcept { boneName = value; }
    morlat::Ref<System::String> get_humanName() const noexcept { return humanName; }
    void set_humanName(morlat::Ref<System::String> value) noexcept { humanName = value; }
};

// The form native code reads: null-terminated UTF-8, null for a null string.
struct HumanBoneNative
{
    const char* boneName;
    const char* humanName;
    HumanLimit limit;
};

// Holds the UTF-8 copies of one bone for the length of a native call and frees them after it.
class HumanBoneMarshal
{
public:
    explicit HumanBoneMarshal(const HumanBone& bone);
    ~HumanBoneMarshal();
    HumanBoneMarshal(const HumanBoneMarshal&) = delete;
    HumanBoneMarshal& operator=(const HumanBoneMarshal&) = delete;

    const HumanBoneNative& Native() const noexcept { return m_Native; }
    HumanBoneNative& Native() noexcept { return m_Native; }

private:
    HumanBoneNative m_Native;
    char* m_BoneName;
    char* m_HumanName;
};

// A record the engine wrote: its strings become new managed strings.
HumanBone HumanBoneFromNative(const HumanBoneNative& native);

static_assert(sizeof(Hash128) == 16 && offsetof(Hash128, m_u32_3) == 12);
static_assert(sizeof(LayerMask) == 4);
static_assert(sizeof(HumanLimit) == 48 && offsetof(HumanBone, limit) == 16);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Hash128, "VemroEngine.dll", "VemroEngine", "Hash128", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::LayerMask, "VemroEngine.dll", "VemroEngine", "LayerMask", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::HumanBone, "VemroEngine.dll", "VemroEngine", "HumanBone", false);
