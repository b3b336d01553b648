#include <limits>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Quaternion.h"
#include "ScriptApi/Matrix4x4.h"
#include "ScriptApi/ValueTypes.h"
#include "ScriptApi/tests/math/MathTestSupport.h"

using VemroEngine::Matrix4x4;
using VemroEngine::Quaternion;
using VemroEngine::Vector3;
using VemroEngine::Vector4;

namespace
{

Matrix4x4 Counting()
{
    Matrix4x4 m{};
    for (int32_t i = 0; i < 16; ++i)
        m.set_Item(i, static_cast<float>(i));
    return m;
}

TEST(Matrices, ElementsAreStoredColumnByColumn)
{
    const Matrix4x4 m = Counting();
    EXPECT_EQ(m.m10, 1.0f);
    EXPECT_EQ(m.m01, 4.0f);
    EXPECT_EQ(m.m23, 14.0f);
    EXPECT_EQ(m.get_Item(1, 0), 1.0f);
    EXPECT_EQ(m.get_Item(0, 1), 4.0f);
    EXPECT_EQ(m.get_Item(3, 3), 15.0f);
    EXPECT_TRUE(m.GetColumn(2).Equals(Vector4(8, 9, 10, 11)));
    for (int32_t index : {16, -1, 100})
        EXPECT_EQ(MathTests::RaisedClass([&] { m.get_Item(index); }), "IndexOutOfRangeException") << index;
    EXPECT_EQ(MathTests::RaisedClass([&] { m.get_Item(4, 3); }), "IndexOutOfRangeException");
}

TEST(Matrices, SetRowWritesOneRowAndRaisesAfterTheInRangeElements)
{
    Matrix4x4 m = Counting();
    m.SetRow(2, Vector4(-1, -2, -3, -4));
    for (int32_t i = 0; i < 16; ++i)
    {
        const bool inRow = i % 4 == 2;
        EXPECT_EQ(m.get_Item(i), inRow ? -1.0f - static_cast<float>(i / 4) : static_cast<float>(i)) << i;
    }
    // "Row" 5 reaches indices 5, 9 and 13 before 17 is refused.
    Matrix4x4 partial = Counting();
    EXPECT_EQ(MathTests::RaisedClass([&] { partial.SetRow(5, Vector4(-1, -2, -3, -4)); }),
              "IndexOutOfRangeException");
    EXPECT_EQ(partial.get_Item(5), -1.0f);
    EXPECT_EQ(partial.get_Item(9), -2.0f);
    EXPECT_EQ(partial.get_Item(13), -3.0f);
    EXPECT_EQ(partial.get_Item(1), 1.0f);
}

TEST(Matrices, ProductsAndPointTransforms)
{
    const Matrix4x4 identity = Matrix4x4::get_identity();
    const Matrix4x4 m = Counting();
    EXPECT_TRUE((identity * m).Equals(m));
    EXPECT_TRUE((m * identity).Equals(m));
    // Row 0 of m is (0, 4, 8, 12) and column 1 of m is (4, 5, 6, 7): 0 + 20 + 48 + 84.
    EXPECT_EQ((m * m).get_Item(0, 1), 152.0f);
    EXPECT_EQ((m * m).get_Item(3, 0), 3 * 0 + 7 * 1 + 11 * 2 + 15 * 3);

    const Vector3 p(1.5f, -2.0f, 3.0f);
    EXPECT_TRUE(identity.MultiplyPoint3x4(p).Equals(p));
    Matrix4x4 moved = identity;
    moved.m03 = 1;
    moved.m13 = 2;
    moved.m23 = 3;
    moved.m30 = 99; // row 3 is ignored
    EXPECT_TRUE(moved.MultiplyPoint3x4(p).Equals(Vector3(2.5f, 0.0f, 6.0f)));
    EXPECT_TRUE(moved.MultiplyVector(p).Equals(p));
}

TEST(Matrices, EqualityTreatsNaNAsEqualAndZerosAlike)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Matrix4x4 a = Matrix4x4::get_identity();
    Matrix4x4 b = Matrix4x4::get_identity();
    a.m21 = nan;
    b.m21 = nan;
    a.m12 = 0.0f;
    b.m12 = -0.0f;
    EXPECT_TRUE(a.Equals(morlat::BoxValue(b)));
    b.m33 = 2.0f;
    EXPECT_FALSE(a.Equals(morlat::BoxValue(b)));
    EXPECT_FALSE(Matrix4x4::get_identity().Equals(morlat::BoxValue(Vector4(1, 0, 0, 0))));
    EXPECT_TRUE(morlat::BoxValue(Counting())->Equals(morlat::BoxValue(Counting())));
}

TEST(Matrices, HashCombinesTheColumnHashes)
{
    const Matrix4x4 m = Counting();
    const int32_t expected = m.GetColumn(0).GetHashCode() ^ (m.GetColumn(1).GetHashCode() << 2) ^
                             (m.GetColumn(2).GetHashCode() >> 2) ^ (m.GetColumn(3).GetHashCode() >> 1);
    EXPECT_EQ(m.GetHashCode(), expected);
    EXPECT_EQ(Vector4(1, 2, 3, 4).GetHashCode(),
              int32_t(0x3F800000u ^ (0x40000000u << 2) ^ (0x40400000u >> 2) ^ (0x40800000u >> 1)));
}

TEST(Matrices, TextListsTheElementsRowByRow)
{
    const std::string text = MathTests::Text(Counting().ToString());
    EXPECT_EQ(text.substr(0, text.find('\n')), "0.00000\t4.00000\t8.00000\t12.00000");
}

struct MatrixCalls
{
    Matrix4x4 input;
    Vector3 position, scale;
    Quaternion rotation;
    bool writeNothing = false;
};
MatrixCalls gMatrix;
void MatrixStandInInverse(const Matrix4x4f* m, Matrix4x4f* result)
{
    gMatrix.input = VemroEngine::SameLayout<Matrix4x4>(*m);
    if (!gMatrix.writeNothing)
        *result = VemroEngine::SameLayout<Matrix4x4f>(Matrix4x4::get_identity());
}
void MatrixStandInTRS(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale,
                      Matrix4x4f* result)
{
    gMatrix.position = VemroEngine::SameLayout<Vector3>(*position);
    gMatrix.rotation = VemroEngine::SameLayout<Quaternion>(*rotation);
    gMatrix.scale = VemroEngine::SameLayout<Vector3>(*scale);
    Matrix4x4 written = VemroEngine::SameLayout<Matrix4x4>(*result);
    written.m03 = position->x;
    *result = VemroEngine::SameLayout<Matrix4x4f>(written);
}

TEST(Matrices, InverseAndTRSAreTheEnginesAndStartFromZeros)
{
    MathTests::StandIn("VemroEngine.Matrix4x4::INTERNAL_CALL_Inverse", &MatrixStandInInverse);
    MathTests::StandIn("VemroEngine.Matrix4x4::INTERNAL_CALL_TRS", &MatrixStandInTRS);
    const Matrix4x4 m = Counting();
    EXPECT_TRUE(m.get_inverse().Equals(Matrix4x4::get_identity()));
    EXPECT_TRUE(gMatrix.input.Equals(m));
    gMatrix.writeNothing = true;
    EXPECT_TRUE(Matrix4x4::Inverse(m).Equals(Matrix4x4{}));

    Matrix4x4 trs = Counting();
    trs.SetTRS(Vector3(7, 8, 9), Quaternion(0, 0, 0, 1), Vector3(2, 2, 2));
    Matrix4x4 expected{};
    expected.m03 = 7;
    EXPECT_TRUE(trs.Equals(expected));
    EXPECT_TRUE(gMatrix.position.Equals(Vector3(7, 8, 9)));
    EXPECT_TRUE(gMatrix.rotation.Equals(Quaternion(0, 0, 0, 1)));
    EXPECT_TRUE(gMatrix.scale.Equals(Vector3(2, 2, 2)));
}

} // namespace
