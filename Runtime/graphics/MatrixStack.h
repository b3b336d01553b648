#pragma once
// Saves and restores the device's world, view and projection matrices for scripts' immediate-mode
// drawing. The matrices in force always live on the device; the three stacks only keep what a push
// saved. Main thread: the scripts' calls run there.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"

class MatrixStack
{
public:
    enum
    {
        kCapacity = 16,
    };

    // Depth 1 with the identity on top.
    void Reset() noexcept;
    // Stores the matrix in the current top slot and opens a new one; a full stack logs and keeps
    // everything.
    void Push(const Matrix4x4f& matrix) noexcept;
    // Returns to the slot the matching push stored into; an empty stack logs and stays.
    void Pop() noexcept;
    const Matrix4x4f& GetMatrix() const noexcept { return m_Matrices[m_Depth - 1]; }
    int32_t GetDepth() const noexcept { return m_Depth; }

private:
    Matrix4x4f m_Matrices[kCapacity];
    int32_t m_Depth = 1;
};

MatrixStack& GetWorldMatrixStack() noexcept;
MatrixStack& GetViewMatrixStack() noexcept;
MatrixStack& GetProjectionMatrixStack() noexcept;
// Resets the three stacks (start-up).
void ResetGLMatrixStacks() noexcept;

// Pushes the device's view, world and projection matrices, in this order.
void GLPushMatrix() noexcept;
// Pops the world, view and projection stacks and sets the tops on the device: projection, view,
// then world, since setting the view matrix resets the world matrix.
void GLPopMatrix() noexcept;
