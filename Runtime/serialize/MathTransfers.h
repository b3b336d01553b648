#pragma once
// Stored forms of the core math types, which carry no transfer functions of their own (the core
// module knows nothing of serialization). Each view wraps a reference to the value and is handed to
// any transfer kind like a field: `transfer.Transfer(Vector3fField{position}, "m_LocalPosition")`
// is not possible on a temporary, so callers keep the view in a local first.
//
// One view per type keeps every stored "Vector3f" or "BitField" the same whoever writes it: the
// native components and the script fields of the same managed type share them.
#include <cstdint>
#include <type_traits>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/AnimationCurve.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/serialize/TransferOptions.h"

template <bool kSwap>
class BinaryStreamReaderT;
class TypeCheckedReader;

struct Vector2fField
{
    Vector2f& value;
    static const char* GetTypeString() noexcept { return "Vector2f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
    }
};

struct Vector3fField
{
    Vector3f& value;
    static const char* GetTypeString() noexcept { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
    }
};

struct Vector4fField
{
    Vector4f& value;
    static const char* GetTypeString() noexcept { return "Vector4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};

struct QuaternionfField
{
    Quaternionf& value;
    static const char* GetTypeString() noexcept { return "Quaternionf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};

struct ColorRGBAfField
{
    ColorRGBAf& value;
    static const char* GetTypeString() noexcept { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.r, "r");
        transfer.Transfer(value.g, "g");
        transfer.Transfer(value.b, "b");
        transfer.Transfer(value.a, "a");
    }
};

// One 32-bit word whose bytes lie r, g, b, a in the stream whatever the byte order: a reader that
// swaps multi-byte values turns the word back.
struct ColorRGBA32Field
{
    ColorRGBA32& value;
    static const char* GetTypeString() noexcept { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(2);
        uint32_t rgba = value.GetUInt32();
        transfer.Transfer(rgba, "rgba", kInternalField);
        if constexpr (TransferFunction::IsReading())
        {
            bool swapped = std::is_same_v<TransferFunction, BinaryStreamReaderT<true>>;
            if constexpr (std::is_same_v<TransferFunction, TypeCheckedReader>)
                swapped = (transfer.GetFlags() & kOtherByteOrder) != 0;
            if (swapped)
                rgba = (rgba >> 24) | ((rgba >> 8) & 0xff00u) | ((rgba << 8) & 0xff0000u) | (rgba << 24);
            value = ColorRGBA32::FromUInt32(rgba);
        }
    }
};

struct RectfField
{
    Rectf& value;
    static const char* GetTypeString() noexcept { return "Rectf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(2);
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.width, "width");
        transfer.Transfer(value.height, "height");
    }
};

struct AABBField
{
    AABB& value;
    static const char* GetTypeString() noexcept { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        Vector3fField center{value.m_Center};
        Vector3fField extent{value.m_Extent};
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(extent, "m_Extent");
    }
};

// Stored row by row ("e00", "e01", ...) while the value keeps its floats column by column.
struct Matrix4x4fField
{
    Matrix4x4f& value;
    static const char* GetTypeString() noexcept { return "Matrix4x4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                               "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(value.m_Data[column * 4 + row], kNames[row * 4 + column]);
    }
};

// A matrix as an element of a stored array, whose elements hold values rather than views.
struct Matrix4x4fRecord
{
    Matrix4x4f value;
    static const char* GetTypeString() noexcept { return "Matrix4x4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        Matrix4x4fField view{value};
        view.Transfer(transfer);
    }
};

// A 32-bit mask. Version 1 kept 16 bits: its bit 5 stood for every layer of the upper half, which
// a version-2 mask spells out.
struct BitFieldField
{
    uint32_t& value;
    static const char* GetTypeString() noexcept { return "BitField"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(2);
        transfer.Transfer(value, "m_Bits", kStoredOnlyBits | kInternalField);
        if constexpr (TransferFunction::IsReading())
            if (transfer.IsVersion(1) && (value & 0x20u) != 0)
                value |= 0xffff0000u;
    }
};

// One curve key as stored: its own record, since the core key has no transfer function.
struct KeyframeRecord
{
    float time;
    float value;
    float inSlope;
    float outSlope;
    static const char* GetTypeString() noexcept { return "Keyframe"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(2);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};
static_assert(sizeof(KeyframeRecord) == sizeof(Keyframe), "a key is four floats");

struct AnimationCurveField
{
    AnimationCurve& value;
    static const char* GetTypeString() noexcept { return "AnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.SetVersion(2);
        dynamic_array<Keyframe>& keys = value.GetKeysForEditing();
        dynamic_array<KeyframeRecord> records(kMemTempAlloc);
        records.resize_initialized(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            records[i] = KeyframeRecord{keys[i].time, keys[i].value, keys[i].inSlope, keys[i].outSlope};
        transfer.Transfer(records, "m_Curve", kInternalField);
        int32_t preInfinity = value.GetPreInfinityInternal();
        int32_t postInfinity = value.GetPostInfinityInternal();
        int32_t rotationOrder = value.GetRotationOrder();
        transfer.Transfer(preInfinity, "m_PreInfinity", kInternalField);
        transfer.Transfer(postInfinity, "m_PostInfinity", kInternalField);
        transfer.Transfer(rotationOrder, "m_RotationOrder", kInternalField);
        if constexpr (TransferFunction::IsReading())
        {
            keys.resize_initialized(records.size());
            for (size_t i = 0; i < records.size(); ++i)
            {
                keys[i].time = records[i].time;
                keys[i].value = records[i].value;
                keys[i].inSlope = records[i].inSlope;
                keys[i].outSlope = records[i].outSlope;
            }
            value.SetPreInfinityInternal(preInfinity);
            value.SetPostInfinityInternal(postInfinity);
            value.SetRotationOrder(rotationOrder);
            value.InvalidateCache();
        }
    }
};

// Colour key i's r, g, b and alpha key i's a share "key<i>".
struct GradientField
{
    Gradient& value;
    static const char* GetTypeString() noexcept { return "Gradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        static const char* const kKeys[8] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
        static const char* const kColorTimes[8] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                   "ctime4", "ctime5", "ctime6", "ctime7"};
        static const char* const kAlphaTimes[8] = {"atime0", "atime1", "atime2", "atime3",
                                                   "atime4", "atime5", "atime6", "atime7"};
        static_assert(Gradient::kMaxKeys == 8, "eight key names");
        transfer.SetVersion(2);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            ColorRGBAfField key{value.m_Keys[i]};
            transfer.Transfer(key, kKeys[i], kInternalField);
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(value.m_ColorTimes[i], kColorTimes[i], kInternalField);
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
            transfer.Transfer(value.m_AlphaTimes[i], kAlphaTimes[i], kInternalField);
        transfer.Transfer(value.m_Mode, "m_Mode", kInternalField);
        transfer.Transfer(value.m_NumColorKeys, "m_NumColorKeys", kInternalField);
        transfer.Transfer(value.m_NumAlphaKeys, "m_NumAlphaKeys", kInternalField);
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
        {
            value.ValidateColorKeys();
            value.ValidateAlphaKeys();
        }
    }
};
