#pragma once
// Shared helpers of the geometry tests.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/core/math/Vector3.h"

// Component-wise closeness, printing both vectors when they differ.
inline ::testing::AssertionResult Near(const Vector3f& a, const Vector3f& b, float epsilon)
{
    if (std::fabs(a.x - b.x) <= epsilon && std::fabs(a.y - b.y) <= epsilon && std::fabs(a.z - b.z) <= epsilon)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x
                                         << ", " << b.y << ", " << b.z << ")";
}
