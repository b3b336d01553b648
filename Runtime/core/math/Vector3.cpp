#include "Runtime/core/math/Vector3.h"

#include "Runtime/core/math/Matrix3x3.h"

Vector3f Vector3f::Slerp(const Vector3f& a, const Vector3f& b, float t) noexcept
{
    const float lengthA = Magnitude(a);
    const float lengthB = Magnitude(b);
    if (lengthA < 1e-5f || lengthB < 1e-5f)
        return Lerp(a, b, t);

    const float d = Dot(a, b) / (lengthA * lengthB);
    if (d > 0.99999f)
        return Lerp(a, b, t);

    const float length = lengthA * (1.0f - t) + lengthB * t;
    const Vector3f u = a / lengthA;
    Matrix3x3f rotation;
    if (d < -0.99999f)
    {
        // Opposite directions span no plane: turn through any axis orthogonal to a.
        rotation.SetAxisAngle(OrthoNormalVector(u), t * 3.1415927f);
    }
    else
    {
        // Not parallel here, so the cross product is long enough to normalise as it is.
        rotation.SetAxisAngle(Normalize(Cross(a, b)), std::acos(d) * t);
    }
    return rotation.MultiplyVector3(u) * length;
}

void OrthoNormalize(Vector3f& normal, Vector3f& tangent) noexcept
{
    const float normalLength = Magnitude(normal);
    if (normalLength > 1e-5f)
        normal /= normalLength;
    else
        normal = Vector3f(1.0f, 0.0f, 0.0f);

    tangent -= normal * Dot(normal, tangent);
    const float tangentLength = Magnitude(tangent);
    if (tangentLength < 1e-5f)
        tangent = OrthoNormalVector(normal);
    else
        tangent /= tangentLength;
}

Vector3f OrthoNormalVector(const Vector3f& n) noexcept
{
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeRobust(const Vector3f& v, float& invLength) noexcept
{
    Vector3f c = v;
    for (int i = 0; i < 3; ++i)
    {
        if (std::fabs(c[i]) <= 1e-5f)
            c[i] = 0.0f;
    }
    const Vector3f a = Abs(c);

    // Ties prefer x, then y, then z.
    int dominant;
    if (a.y > a.x)
        dominant = a.z > a.y ? 2 : 1;
    else
        dominant = a.z > a.x ? 2 : 0;

    const float largest = a[dominant];
    if (largest == 0.0f)
    {
        invLength = 0.0f;
        return Vector3f(0.0f, 1.0f, 0.0f);
    }

    // Dividing by the largest magnitude first keeps the squares in range for huge and tiny vectors.
    const int first = (dominant + 1) % 3;
    const int second = (dominant + 2) % 3;
    const float p = c[first] / largest;
    const float q = c[second] / largest;
    const float k =
        static_cast<float>(1.0 / std::sqrt(static_cast<double>(p) * p + static_cast<double>(q) * q + 1.0));

    Vector3f result;
    result[first] = k * p;
    result[second] = k * q;
    result[dominant] = c[dominant] < 0.0f ? -k : k;
    invLength = k / largest;
    return result;
}
