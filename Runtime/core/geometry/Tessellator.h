#pragma once
// Fills closed 2D contours with triangles by the non-zero winding rule: a point is inside when the
// contours wind around it a non-zero number of times, so holes wound against their outer contour
// stay empty. Contours may overlap and cross; the tessellator adds vertices where they cross.
//
// One tessellation per object on one thread at a time.
#include <cstddef>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/math/Vector2.h"

class Tessellator
{
public:
    explicit Tessellator(MemLabelIdentifier label = kMemTempAlloc) noexcept;
    ~Tessellator() noexcept = default;
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;

    // The contour is closed from its last point back to its first; contours of fewer than three
    // points add nothing to the area. A point that is not finite makes the tessellation fail.
    void AddContour(const Vector2f* points, size_t count) noexcept;
    // Appends three vertices per triangle. False when the tessellation fails (out of memory or a
    // contour the tessellator cannot handle); triangles is then left as it was.
    bool Tessellate(dynamic_array<Vector2f>& triangles) noexcept;
    void Clear() noexcept;

private:
    dynamic_array<Vector2f> m_Points;
    dynamic_array<size_t> m_ContourEnds;
    bool m_HasInvalidPoint = false;
};
