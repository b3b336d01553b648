#pragma once
// Values the lighting code sets up once at start-up and only reads afterwards, from any thread:
// the cube-face axes of point-light shadow maps, the unit cube the skybox draws, a unit box, and
// the screen-space shadow collector material, which is forgotten at engine clean-up.
#include <cstdint>

#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/shaders/ShaderPropertyName.h"

class Material;

// The rows of a cube face's view rotation, faces in the order +X, -X, +Y, -Y, +Z, -Z; the face
// looks along -c.
struct CubeFaceAxes
{
    Vector3f a, b, c;
};
extern const CubeFaceAxes kCubeFaceAxes[6];

// Position, colour, first texture coordinate: the channels of mask 13.
struct UnitCubeVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(UnitCubeVertex) == 24, "three floats, four bytes, two floats");
enum : uint32_t
{
    kUnitCubeChannelMask = 13,
    kUnitCubeVertexCount = 36,
};
// Half-size 1, white, faces +Z, -Z, +X, -X, +Y, -Y with two triangles each.
extern const UnitCubeVertex (&kUnitCubeVertices)[kUnitCubeVertexCount];

// Centre 0, extents 0.5.
extern const AABB kUnitBox;

// "_ShadowMapTexture".
extern ShaderPropertyName kShadowMapTextureProperty;

// The screen-space shadow collector material; made on first use, forgotten at engine clean-up
// (the object system owns the material).
Material*& ScreenSpaceShadowCollectorMaterial() noexcept;
