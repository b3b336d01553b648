#pragma once
// The managed 4x4 float matrix. Its 64 bytes are a format shared with the engine's native matrix:
// column by column, so that the element in row R and column C sits at index R + C x 4 and the
// translation of an affine matrix is column 3. Element access, products, point transforms,
// equality, hashing and text are computed here; inversion and building from translation, rotation
// and scale are the engine's. Any thread.
#include <cstddef>
#include <cstdint>

#include "ScriptApi/Quaternion.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

struct Matrix4x4
{
    MORLAT_MEMBERS(Matrix4x4);
    float m00, m10, m20, m30; // column 0, 16 bytes
    float m01, m11, m21, m31; // column 1, 16 bytes
    float m02, m12, m22, m32; // column 2, 16 bytes
    float m03, m13, m23, m33; // column 3, 16 bytes

    // Storage order; an index outside 0..15 raises IndexOutOfRangeException.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    float get_Item(int32_t row, int32_t column) const { return get_Item(row + column * 4); }
    void set_Item(int32_t row, int32_t column, float value) { set_Item(row + column * 4, value); }

    Vector4 GetColumn(int32_t i) const;
    // Writes element by element, so a bad row raises after the in-range elements are written.
    void SetRow(int32_t i, Vector4 v);

    // Row 3 is ignored.
    Vector3 MultiplyPoint3x4(Vector3 p) const noexcept
    {
        return Vector3(m00 * p.x + m01 * p.y + m02 * p.z + m03, m10 * p.x + m11 * p.y + m12 * p.z + m13,
                       m20 * p.x + m21 * p.y + m22 * p.z + m23);
    }
    Vector3 MultiplyVector(Vector3 v) const noexcept
    {
        return Vector3(m00 * v.x + m01 * v.y + m02 * v.z, m10 * v.x + m11 * v.y + m12 * v.z,
                       m20 * v.x + m21 * v.y + m22 * v.z);
    }

    static Matrix4x4 get_identity() noexcept;
    // Computed by the engine, which also decides what a singular matrix gives.
    static Matrix4x4 Inverse(Matrix4x4 m);
    Matrix4x4 get_inverse() const { return Inverse(*this); }
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    void SetTRS(Vector3 position, Quaternion rotation, Vector3 scale)
    {
        *this = TRS(position, rotation, scale);
    }

    morlat::Ref<System::String> ToString() const;
    int32_t GetHashCode() const;
    bool Equals(morlat::Ref<System::Object> other) const;
    // Column by column, NaN equal to NaN.
    bool Equals(const Matrix4x4& other) const;
};

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) noexcept;

static_assert(sizeof(Matrix4x4) == 64);
static_assert(offsetof(Matrix4x4, m10) == 4 && offsetof(Matrix4x4, m01) == 16 &&
              offsetof(Matrix4x4, m03) == 48 && offsetof(Matrix4x4, m33) == 60);

} // namespace VemroEngine

MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::Matrix4x4, "VemroEngine.dll", "VemroEngine", "Matrix4x4", true);
