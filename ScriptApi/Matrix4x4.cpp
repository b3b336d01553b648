#include "ScriptApi/Matrix4x4.h"

#include <bit>

#include "Platform/morlat/corlib/Format.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "Runtime/core/math/Vector3.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
// The engine computes on its own matrix, laid out as the managed one.
WrapperSlot<void (*)(const Matrix4x4f*, Matrix4x4f*)> gMatrix4x4CallInverse(
    "VemroEngine.Matrix4x4::INTERNAL_CALL_Inverse(VemroEngine.Matrix4x4&,VemroEngine.Matrix4x4&)");
WrapperSlot<void (*)(const Vector3f*, const Quaternionf*, const Vector3f*, Matrix4x4f*)>
    gMatrix4x4CallTRS("VemroEngine.Matrix4x4::INTERNAL_CALL_TRS(VemroEngine.Vector3&,VemroEngine.Quaternion&,"
                      "VemroEngine.Vector3&,"
                      "VemroEngine.Matrix4x4&)");

// The sixteen floats in storage order, without indexing past a named field.
struct MatrixElements
{
    float e[16];
};
static_assert(sizeof(MatrixElements) == sizeof(Matrix4x4));

[[noreturn]] void RaiseBadMatrixIndex()
{
    morlat::RaiseNew<System::IndexOutOfRangeException>(MORLAT_LITERAL(u"Matrix4x4 index out of range"));
}
} // namespace

float Matrix4x4::get_Item(int32_t index) const
{
    if (index < 0 || index > 15)
        RaiseBadMatrixIndex();
    return std::bit_cast<MatrixElements>(*this).e[index];
}
void Matrix4x4::set_Item(int32_t index, float value)
{
    if (index < 0 || index > 15)
        RaiseBadMatrixIndex();
    MatrixElements elements = std::bit_cast<MatrixElements>(*this);
    elements.e[index] = value;
    *this = std::bit_cast<Matrix4x4>(elements);
}

Vector4 Matrix4x4::GetColumn(int32_t i) const
{
    return Vector4(get_Item(i * 4), get_Item(i * 4 + 1), get_Item(i * 4 + 2), get_Item(i * 4 + 3));
}
void Matrix4x4::SetRow(int32_t i, Vector4 v)
{
    set_Item(i, v.x);
    set_Item(i + 4, v.y);
    set_Item(i + 8, v.z);
    set_Item(i + 12, v.w);
}

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs) noexcept
{
    const MatrixElements a = std::bit_cast<MatrixElements>(lhs);
    const MatrixElements b = std::bit_cast<MatrixElements>(rhs);
    const float* l = a.e;
    const float* r = b.e;
    MatrixElements product;
    float* out = product.e;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            out[row + column * 4] = l[row] * r[column * 4] + l[row + 4] * r[column * 4 + 1] +
                                    l[row + 8] * r[column * 4 + 2] + l[row + 12] * r[column * 4 + 3];
    return std::bit_cast<Matrix4x4>(product);
}

Matrix4x4 Matrix4x4::get_identity() noexcept
{
    Matrix4x4 m{};
    m.m00 = m.m11 = m.m22 = m.m33 = 1.0f;
    return m;
}
Matrix4x4 Matrix4x4::Inverse(Matrix4x4 m)
{
    const Matrix4x4f in = SameLayout<Matrix4x4f>(m);
    return SameLayout<Matrix4x4>(CallWithValueResult<Matrix4x4f>(gMatrix4x4CallInverse, &in));
}
Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale)
{
    const Vector3f t = SameLayout<Vector3f>(position);
    const Quaternionf r = SameLayout<Quaternionf>(rotation);
    const Vector3f sc = SameLayout<Vector3f>(scale);
    return SameLayout<Matrix4x4>(CallWithValueResult<Matrix4x4f>(gMatrix4x4CallTRS, &t, &r, &sc));
}

morlat::Ref<System::String> Matrix4x4::ToString() const
{
    return System::Format(
        MORLAT_LITERAL(u"{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                       u"{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n"),
        m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33);
}
int32_t Matrix4x4::GetHashCode() const
{
    return GetColumn(0).GetHashCode() ^ (GetColumn(1).GetHashCode() << 2) ^
           (GetColumn(2).GetHashCode() >> 2) ^ (GetColumn(3).GetHashCode() >> 1);
}
bool Matrix4x4::Equals(morlat::Ref<System::Object> other) const
{
    return EqualsBoxedValue(*this, other);
}
bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    for (int32_t column = 0; column < 4; ++column)
        if (!GetColumn(column).Equals(other.GetColumn(column)))
            return false;
    return true;
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Matrix4x4, r)
{
    r.method("get_Item", static_cast<float (Matrix4x4::*)(int32_t) const>(&Matrix4x4::get_Item));
    r.method("get_Item", static_cast<float (Matrix4x4::*)(int32_t, int32_t) const>(&Matrix4x4::get_Item));
    r.method("set_Item", static_cast<void (Matrix4x4::*)(int32_t, float)>(&Matrix4x4::set_Item));
    r.method("set_Item", static_cast<void (Matrix4x4::*)(int32_t, int32_t, float)>(&Matrix4x4::set_Item));
    r.method("GetColumn", &Matrix4x4::GetColumn);
    r.method("SetRow", &Matrix4x4::SetRow);
    r.method("MultiplyPoint3x4", &Matrix4x4::MultiplyPoint3x4);
    r.method("MultiplyVector", &Matrix4x4::MultiplyVector);
    r.method("get_inverse", &Matrix4x4::get_inverse);
    r.method("SetTRS", &Matrix4x4::SetTRS);
    r.method("Equals",
             static_cast<bool (Matrix4x4::*)(morlat::Ref<System::Object>) const>(&Matrix4x4::Equals));
    r.method("GetHashCode", &Matrix4x4::GetHashCode);
    r.method("ToString", &Matrix4x4::ToString);
}
