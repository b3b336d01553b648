#pragma once
// The records the UI shares with native code element by element: the vertex of UI meshes, and
// the per-character and per-line records of a text layout. Their layouts are fixed.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Platform/morlat/ValueClass.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

// A value type without an equality of its own compares its bytes, as the runtime's value-type
// equality does for records without references; lists of these records use it for their lookups.
template <class T>
bool SameBytes(const T& a, const T& b) noexcept
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

struct UIVertex
{
    MORLAT_MEMBERS(UIVertex);
    Vector3 position; // 12 bytes
    Vector3 normal;   // 12 bytes
    Color32 color;    // 4 bytes
    Vector2 uv0;      // 8 bytes
    Vector2 uv1;      // 8 bytes
    Vector2 uv2;      // 8 bytes
    Vector2 uv3;      // 8 bytes
    Vector4 tangent;  // 16 bytes

    static constexpr Color32 s_DefaultColor{255, 255, 255, 255};
    static constexpr Vector4 s_DefaultTangent{1.0f, 0.0f, 0.0f, -1.0f};
    static const UIVertex simpleVert;

    bool Equals(const UIVertex& other) const noexcept { return SameBytes(*this, other); }
};

inline constexpr UIVertex UIVertex::simpleVert{Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -1.0f),
                                               UIVertex::s_DefaultColor,  Vector2(0.0f, 0.0f),
                                               Vector2(0.0f, 0.0f),       Vector2(0.0f, 0.0f),
                                               Vector2(0.0f, 0.0f),       UIVertex::s_DefaultTangent};

static_assert(sizeof(UIVertex) == 76 && offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 &&
              offsetof(UIVertex, tangent) == 60);

struct UICharInfo
{
    MORLAT_MEMBERS(UICharInfo);
    Vector2 cursorPos; // 8 bytes
    float charWidth;   // 4 bytes

    bool Equals(const UICharInfo& other) const noexcept { return SameBytes(*this, other); }
};
static_assert(sizeof(UICharInfo) == 12);

struct UILineInfo
{
    MORLAT_MEMBERS(UILineInfo);
    int32_t startCharIdx; // 4 bytes
    int32_t height;       // 4 bytes
    float topY;           // 4 bytes
    float leading;        // 4 bytes

    bool Equals(const UILineInfo& other) const noexcept { return SameBytes(*this, other); }
};
static_assert(sizeof(UILineInfo) == 16);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::UIVertex, "VemroEngine.dll", "VemroEngine", "UIVertex", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::UICharInfo, "VemroEngine.dll", "VemroEngine", "UICharInfo", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::UILineInfo, "VemroEngine.dll", "VemroEngine", "UILineInfo", true);
