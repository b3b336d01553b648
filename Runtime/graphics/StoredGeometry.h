#pragma once
// The stored forms of the math values inside mesh records ("Vector3f", "AABB", "Matrix4x4f"), for
// the transfer kinds that only know primitives and records. A matrix is held column by column and
// stored row by row: "eRC" is row R, column C.
#include "Runtime/core/geometry/AABB.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Vector3.h"

struct StoredVector3f
{
    Vector3f& value;

    static const char* GetTypeString() noexcept { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
    }
};

struct StoredAABB
{
    AABB& value;

    static const char* GetTypeString() noexcept { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        StoredVector3f center{value.m_Center};
        StoredVector3f extent{value.m_Extent};
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(extent, "m_Extent");
    }
};

// A matrix as an element of a stored array.
struct StoredMatrix4x4f
{
    Matrix4x4f value;

    static const char* GetTypeString() noexcept { return "Matrix4x4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        static const char* const kNames[4][4] = {{"e00", "e01", "e02", "e03"},
                                                 {"e10", "e11", "e12", "e13"},
                                                 {"e20", "e21", "e22", "e23"},
                                                 {"e30", "e31", "e32", "e33"}};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Transfer(value.m_Data[column * 4 + row], kNames[row][column]);
    }
};
