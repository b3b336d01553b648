#pragma once
// A plane as normal and distance: a point's signed distance is dot(normal, p) + distance, and a point
// with a negative distance lies outside (behind) the plane. A frustum is six of them.
#include "Runtime/core/math/Vector3.h"

struct Plane
{
    Vector3f normal;
    float distance;

    Plane() = default;
    constexpr Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};
static_assert(sizeof(Plane) == 16, "normal and distance");

// Centre and radius, four floats in a row.
struct Sphere
{
    Vector3f center;
    float radius;

    Sphere() = default;
    constexpr Sphere(const Vector3f& inCenter, float inRadius) : center(inCenter), radius(inRadius) {}
};
static_assert(sizeof(Sphere) == 16, "centre and radius");

// The direction need not be unit length: distances along the ray are in multiples of it.
struct Ray
{
    Vector3f origin;
    Vector3f direction;

    Ray() = default;
    constexpr Ray(const Vector3f& inOrigin, const Vector3f& inDirection)
        : origin(inOrigin), direction(inDirection)
    {
    }
    Vector3f GetPoint(float t) const { return origin + direction * t; }
};
