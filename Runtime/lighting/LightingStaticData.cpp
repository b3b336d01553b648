#include "Runtime/lighting/LightingStaticData.h"

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

ShaderPropertyName kShadowMapTextureProperty;

namespace
{
Material* gCollectorMaterial = nullptr;

void ForgetCollectorMaterial(void*)
{
    gCollectorMaterial = nullptr;
}

struct Registration
{
    Registration() noexcept { ShaderPropertyName::Init(kShadowMapTextureProperty, "_ShadowMapTexture"); }
};
const Registration gRegistration;
RuntimeInitializeAndCleanup gCollectorCleanup(nullptr, &ForgetCollectorMaterial);

// Per face: the six corners of its two triangles, which take the texture coordinates below.
constexpr float kFaceCorners[6][6][3] = {
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},       // +Z
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}}, // -Z
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, 1, 1}, {1, -1, -1}, {1, -1, 1}},       // +X
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}}, // -X
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},       // +Y
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, // -Y
};
constexpr float kFaceUVs[6][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 0}};

struct UnitCube
{
    UnitCubeVertex vertices[kUnitCubeVertexCount];
};

constexpr UnitCube MakeUnitCube()
{
    UnitCube cube{};
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < 6; ++i)
        {
            const float* p = kFaceCorners[face][i];
            cube.vertices[face * 6 + i] =
                UnitCubeVertex{Vector3f(p[0], p[1], p[2]), ColorRGBA32(255, 255, 255, 255),
                               Vector2f(kFaceUVs[i][0], kFaceUVs[i][1])};
        }
    return cube;
}
constexpr UnitCube kUnitCube = MakeUnitCube();
} // namespace

const CubeFaceAxes kCubeFaceAxes[6] = {
    {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)},
    {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
    {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},
    {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
};

const UnitCubeVertex (&kUnitCubeVertices)[kUnitCubeVertexCount] = kUnitCube.vertices;

const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));

Material*& ScreenSpaceShadowCollectorMaterial() noexcept
{
    return gCollectorMaterial;
}
