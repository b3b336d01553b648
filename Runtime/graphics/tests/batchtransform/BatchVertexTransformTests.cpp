// The per-mesh step of dynamic batching: world-space vertices in the batch's layout, mirrored
// sprites keeping their facing, made-up lighting channels and the bytes each layout takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/core/math/Quaternion.h"
#include "Runtime/graphics/BatchVertexTransform.h"

namespace
{
constexpr uint32_t kRed = 0x11223344u;
constexpr uint8_t kCanary = 0xCD;

struct Writer
{
    std::vector<uint8_t> bytes;
    void Floats(std::initializer_list<float> values)
    {
        for (float f : values)
        {
            uint8_t b[4];
            std::memcpy(b, &f, 4);
            bytes.insert(bytes.end(), b, b + 4);
        }
    }
    void Word(uint32_t w)
    {
        uint8_t b[4];
        std::memcpy(b, &w, 4);
        bytes.insert(bytes.end(), b, b + 4);
    }
};

struct Reader
{
    const uint8_t* p;
    float Float()
    {
        float f;
        std::memcpy(&f, p, 4);
        p += 4;
        return f;
    }
    Vector3f Vec3()
    {
        Vector3f v;
        v.x = Float();
        v.y = Float();
        v.z = Float();
        return v;
    }
    uint32_t Word()
    {
        uint32_t w;
        std::memcpy(&w, p, 4);
        p += 4;
        return w;
    }
};

Quaternionf AxisAngleToQuaternion(const Vector3f& axis, float angle)
{
    const float s = std::sin(angle * 0.5f);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f));
}

void ExpectNear(const Vector3f& a, const Vector3f& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

Matrix4x4f RotatedAndMoved()
{
    Matrix4x4f m;
    m.SetTR(Vector3f(10, 20, 30), AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f));
    return m;
}

// Two sprite vertices: position, uv.
Writer SpriteSource()
{
    Writer w;
    w.Floats({1, 2, 0, 0.25f, 0.75f});
    w.Floats({-1, -2, 0, 1, 0});
    return w;
}

std::vector<uint8_t> TransformInto(const Writer& src, uint32_t count, const Matrix4x4f& m,
                                   int32_t normalOffset, int32_t tangentOffset, uint32_t stride,
                                   const void* extra, uint64_t extraLayout, uint64_t options)
{
    const uint32_t size = GetBatchVertexSize(normalOffset, tangentOffset, extraLayout, options);
    std::vector<uint8_t> out(size * count + 16, kCanary);
    TransformBatchVertices(out.data(), m, count, src.bytes.data(), normalOffset, tangentOffset, stride, extra,
                           extraLayout, options);
    for (size_t i = size * count; i < out.size(); ++i)
        EXPECT_EQ(out[i], kCanary) << "wrote past the layout's size at byte " << i;
    out.resize(size * count);
    return out;
}
} // namespace

TEST(BatchVertexTransform, SpriteLayoutsTakeTheBytesOfTheirChannels)
{
    struct Case
    {
        uint32_t flags;
        uint32_t size;
    } cases[] = {
        {kBatchWriteColor | kBatchSpriteFacing, 24},
        {kBatchWriteColor | kBatchSpriteFacing | kBatchGenerateNormal, 36},
        {kBatchWriteColor | kBatchSpriteFacing | kBatchGenerateNormal | kBatchGenerateTangent, 52},
        {kBatchWriteColor | kBatchSpriteFacing | kBatchWriteZeroes, 32},
        {kBatchWriteColor | kBatchSpriteFacing | kBatchMirrorX | kBatchGenerateNormal, 36},
    };
    const Writer src = SpriteSource();
    const Matrix4x4f m = RotatedAndMoved();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(GetBatchVertexSize(-1, -1, MakeBatchExtraLayout(8, 20), c.flags), c.size);
        const std::vector<uint8_t> out =
            TransformInto(src, 2, m, -1, -1, 20, src.bytes.data() + 12, MakeBatchExtraLayout(8, 20),
                          MakeBatchOptions(c.flags, kRed));
        Reader r{out.data() + c.size}; // the second vertex
        const Matrix4x4f positions = (c.flags & kBatchMirrorX) ? Matrix4x4f(m).Scale(Vector3f(-1, 1, 1)) : m;
        ExpectNear(r.Vec3(), positions.MultiplyPoint3(Vector3f(-1, -2, 0)));
        if (c.flags & kBatchGenerateNormal)
            ExpectNear(r.Vec3(), -m.GetAxisZ());
        EXPECT_EQ(r.Word(), kRed);
        EXPECT_EQ(r.Float(), 1.0f);
        EXPECT_EQ(r.Float(), 0.0f);
        if (c.flags & kBatchWriteZeroes)
        {
            EXPECT_EQ(r.Word(), 0u);
            EXPECT_EQ(r.Word(), 0u);
        }
        if (c.flags & kBatchGenerateTangent)
        {
            ExpectNear(r.Vec3(), m.GetAxisX());
            EXPECT_EQ(r.Float(), -1.0f);
        }
    }
}

TEST(BatchVertexTransform, MirroringFlipsPositionsAroundTheOriginButKeepsTheUnmirroredFacing)
{
    struct Case
    {
        uint32_t mirror;
        Vector3f local; // the vertex (1, 2, 0) after the mirror, before M
    } cases[] = {
        {kBatchMirrorX, Vector3f(-1, 2, 0)},
        {kBatchMirrorY, Vector3f(1, -2, 0)},
        {kBatchMirrorX | kBatchMirrorY, Vector3f(-1, -2, 0)},
    };
    const Writer src = SpriteSource();
    const Matrix4x4f m = RotatedAndMoved();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mirror);
        const uint32_t flags =
            c.mirror | kBatchWriteColor | kBatchSpriteFacing | kBatchGenerateNormal | kBatchGenerateTangent;
        const std::vector<uint8_t> out = TransformInto(
            src, 2, m, -1, -1, 20, nullptr, MakeBatchExtraLayout(8, 20), MakeBatchOptions(flags, kRed));
        Reader r{out.data()};
        ExpectNear(r.Vec3(), m.MultiplyPoint3(c.local));
        ExpectNear(r.Vec3(), -m.GetAxisZ());
        EXPECT_EQ(r.Word(), kRed);
        EXPECT_EQ(r.Float(), 0.25f);
        EXPECT_EQ(r.Float(), 0.75f);
        ExpectNear(r.Vec3(), m.GetAxisX());
        EXPECT_EQ(r.Float(), -1.0f);
    }
}

TEST(BatchVertexTransform, MeshChannelsTransformAndExtraBytesCopy)
{
    // position, normal, uv, tangent; 48-byte stride.
    Writer src;
    for (int v = 0; v < 3; ++v)
    {
        src.Floats({float(v), 1, 2, 0, 1, 0});
        src.Word(0xA0 + v);
        src.Word(0xB0 + v);
        src.Floats({1, 0, 0, -1});
    }
    Matrix4x4f m;
    m.SetTRS(Vector3f(5, 0, 0), AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f), Vector3f(2, 2, 2));
    struct Case
    {
        const char* name;
        int32_t normal, tangent;
        uint64_t extraLayout;
        bool extraPresent;
        uint32_t flags;
        uint32_t size;
    } cases[] = {
        {"position only", -1, -1, 0, false, 0, 12},
        {"position, normal, two words", 12, -1, MakeBatchExtraLayout(8, 48), true, 0, 32},
        {"every channel", 12, 32, MakeBatchExtraLayout(8, 48), true, 0, 48},
        {"tangent without normal", -1, 32, MakeBatchExtraLayout(8, 48), true, 0, 36},
        {"extra bytes declared without a source", 12, -1, MakeBatchExtraLayout(8, 48), false, 0, 32},
        {"zero block after the extra bytes", 12, 32, MakeBatchExtraLayout(8, 48), true, kBatchWriteZeroes,
         56},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(GetBatchVertexSize(c.normal, c.tangent, c.extraLayout, c.flags), c.size);
        const std::vector<uint8_t> out = TransformInto(src, 3, m, c.normal, c.tangent, 48,
                                                       c.extraPresent ? src.bytes.data() + 24 : nullptr,
                                                       c.extraLayout, MakeBatchOptions(c.flags, 0));
        for (int v = 0; v < 3; ++v)
        {
            Reader r{out.data() + v * c.size};
            ExpectNear(r.Vec3(), m.MultiplyPoint3(Vector3f(float(v), 1, 2)));
            if (c.normal >= 0)
                ExpectNear(r.Vec3(), Vector3f(-2, 0, 0));
            if (c.extraLayout != 0)
            {
                EXPECT_EQ(r.Word(), c.extraPresent ? 0xA0u + v : 0u);
                EXPECT_EQ(r.Word(), c.extraPresent ? 0xB0u + v : 0u);
            }
            if (c.flags & kBatchWriteZeroes)
            {
                EXPECT_EQ(r.Word(), 0u);
                EXPECT_EQ(r.Word(), 0u);
            }
            if (c.tangent >= 0)
            {
                ExpectNear(r.Vec3(), Vector3f(0, 2, 0));
                EXPECT_EQ(r.Float(), -1.0f);
            }
        }
    }
}

TEST(BatchVertexTransform, NormalsTakeTheInverseTransposeOnlyWhenAsked)
{
    Writer src;
    src.Floats({0, 0, 0, 1, 1, 0});
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    Matrix4x4f singular;
    singular.SetScale(Vector3f(2, 0, 1));
    struct Case
    {
        const char* name;
        Matrix4x4f m;
        uint32_t flags;
        Vector3f normal;
    } cases[] = {
        {"plain 3x3", scale, 0, Vector3f(2, 1, 0)},
        {"inverse transpose", scale, kBatchInverseTransposeNormals, Vector3f(0.5f, 1, 0)},
        {"singular matrix keeps its plain 3x3", singular, kBatchInverseTransposeNormals, Vector3f(2, 0, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> out = TransformInto(src, 1, c.m, 12, -1, 24, nullptr, 0, c.flags);
        Reader r{out.data() + 12};
        ExpectNear(r.Vec3(), c.normal);
    }
}

TEST(BatchVertexTransform, GeneratedChannelsFollowTheFacingSign)
{
    Writer src;
    src.Floats({0, 0, 0});
    const Matrix4x4f m = RotatedAndMoved();
    for (const bool facing : {false, true})
    {
        SCOPED_TRACE(facing);
        const uint32_t flags =
            kBatchGenerateNormal | kBatchGenerateTangent | (facing ? uint32_t(kBatchSpriteFacing) : 0u);
        const std::vector<uint8_t> out = TransformInto(src, 1, m, -1, -1, 12, nullptr, 0, flags);
        Reader r{out.data() + 12};
        const float s = facing ? -1.0f : 1.0f;
        ExpectNear(r.Vec3(), m.GetAxisZ() * s);
        ExpectNear(r.Vec3(), m.GetAxisX());
        EXPECT_EQ(r.Float(), s);
    }
}
