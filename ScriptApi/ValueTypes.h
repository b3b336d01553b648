#pragma once
// The engine's value structs in their least form: fields only, laid out as the engine's own math
// types, since internal calls read and write them in place through pointers. Their arithmetic
// comes with the rest of the managed API.
#include <bit>
#include <cstdint>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/ValueClass.h"

namespace VemroEngine
{

struct Vector2
{
    float x;
    float y;
};

struct Vector3
{
    float x;
    float y;
    float z;
};

struct Quaternion
{
    float x;
    float y;
    float z;
    float w;
};

// Column by column, as the engine stores its matrices.
struct Matrix4x4
{
    float m00, m10, m20, m30;
    float m01, m11, m21, m31;
    float m02, m12, m22, m32;
    float m03, m13, m23, m33;
};

struct Rect
{
    float m_XMin;
    float m_YMin;
    float m_Width;
    float m_Height;
};

// A value handed to or from an internal call as the engine's struct of the same layout.
template <class To, class From>
To SameLayout(const From& value) noexcept
{
    static_assert(sizeof(To) == sizeof(From), "internal calls read managed values in place");
    return std::bit_cast<To>(value);
}

} // namespace VemroEngine

MORLAT_VALUE_TYPE(VemroEngine::Vector2, "VemroEngine.dll", "VemroEngine", "Vector2", true);
MORLAT_VALUE_TYPE(VemroEngine::Vector3, "VemroEngine.dll", "VemroEngine", "Vector3", true);
MORLAT_VALUE_TYPE(VemroEngine::Quaternion, "VemroEngine.dll", "VemroEngine", "Quaternion", true);
MORLAT_VALUE_TYPE(VemroEngine::Matrix4x4, "VemroEngine.dll", "VemroEngine", "Matrix4x4", true);
MORLAT_VALUE_TYPE(VemroEngine::Rect, "VemroEngine.dll", "VemroEngine", "Rect", true);
