#pragma once
// The managed rectangle of screens, GUI and layout, and the four-sided integer offset of GUI
// styles. A rectangle's width and height may be negative: nothing reorders its edges except
// OrderMinMax (and Overlaps when asked to allow inverted rectangles). Its layout crosses to
// native code by reference. An offset either owns its native record (made by Init, freed by its
// finalizer) or borrows one that belongs to a style, which frees it instead. Main thread for the
// offset's calls; rectangles on any thread.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

struct Rect
{
    MORLAT_MEMBERS(Rect);
    float x;      // 4 bytes, the left edge
    float y;      // 4 bytes, the top edge
    float width;  // 4 bytes
    float height; // 4 bytes

    Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_) noexcept
        : x(x_), y(y_), width(width_), height(height_)
    {
    }

    float get_xMin() const noexcept { return x; }
    float get_yMin() const noexcept { return y; }
    float get_xMax() const noexcept { return x + width; }
    float get_yMax() const noexcept { return y + height; }
    // Moving a min edge keeps the opposite edge where it was.
    void set_xMin(float value) noexcept
    {
        width = (width + x) - value;
        x = value;
    }
    void set_yMin(float value) noexcept
    {
        height = (height + y) - value;
        y = value;
    }
    void set_xMax(float value) noexcept { width = value - x; }
    void set_yMax(float value) noexcept { height = value - y; }
    Vector2 get_position() const noexcept { return Vector2(x, y); }
    Vector2 get_min() const noexcept { return Vector2(x, y); }
    Vector2 get_max() const noexcept { return Vector2(x + width, y + height); }
    Vector2 get_size() const noexcept { return Vector2(width, height); }
    Vector2 get_center() const noexcept { return Vector2(x + width * 0.5f, y + height * 0.5f); }

    // Left and top edges inside, right and bottom outside; NaN is never inside.
    bool Contains(Vector2 point) const noexcept
    {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    bool Contains(Vector3 point) const noexcept { return Contains(Vector2(point.x, point.y)); }
    // Rectangles that only share an edge do not overlap.
    bool Overlaps(Rect other) const noexcept
    {
        return other.x + other.width > x && other.x < x + width && other.y + other.height > y &&
               other.y < y + height;
    }
    bool Overlaps(Rect other, bool allowInverse) const noexcept;
    static Rect OrderMinMax(Rect rect) noexcept;

    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const noexcept
    {
        return FloatBitsHash(x) ^ (FloatBitsHash(width) << 2) ^ (FloatBitsHash(y) >> 2) ^
               (FloatBitsHash(height) >> 1);
    }
    bool Equals(morlat::Ref<System::Object> other) const;
    bool Equals(const Rect& other) const noexcept
    {
        return FloatEqualsExact(x, other.x) && FloatEqualsExact(y, other.y) &&
               FloatEqualsExact(width, other.width) && FloatEqualsExact(height, other.height);
    }
};

// Plain float equality: a NaN makes two rectangles unequal.
inline bool operator==(Rect a, Rect b) noexcept
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}
inline bool operator!=(Rect a, Rect b) noexcept
{
    return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
}

static_assert(sizeof(Rect) == 16 && offsetof(Rect, width) == 8 && offsetof(Rect, height) == 12);

class RectOffset final : public System::Object
{
    MORLAT_CLASS(RectOffset, System::Object, "VemroEngine.dll", "VemroEngine", "RectOffset")
    MORLAT_MEMBERS(RectOffset);
    // An owned native record.
    RectOffset();
    RectOffset(int32_t left, int32_t right, int32_t top, int32_t bottom);
    // A record that belongs to the style: never freed here.
    RectOffset(morlat::Ref<System::Object> sourceStyle, void* source) noexcept
        : m_Ptr(source), m_SourceStyle(sourceStyle)
    {
    }

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();

    morlat::Ref<System::String> ToString() override;
    // Frees an owned record; the base finalizer runs even when that raises.
    void Finalize() override;

    void* m_Ptr;                               // 8 bytes: the native offset record
    morlat::Ref<System::Object> m_SourceStyle; // 8 bytes: the owner of a borrowed record, else null

private:
    void Init();
    void Cleanup();
};

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Rect, "VemroEngine.dll", "VemroEngine", "Rect", true);
