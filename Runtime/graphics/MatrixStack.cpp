#include "Runtime/graphics/MatrixStack.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
MatrixStack gWorldStack;
MatrixStack gViewStack;
MatrixStack gProjectionStack;

void InitializeGLMatrixStacks(void*)
{
    ResetGLMatrixStacks();
}

RuntimeInitializeAndCleanup gGLMatrixStackInitialization(&InitializeGLMatrixStacks, nullptr);
} // namespace

void MatrixStack::Reset() noexcept
{
    m_Depth = 1;
    m_Matrices[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix) noexcept
{
    if (m_Depth >= kCapacity)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    m_Matrices[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop() noexcept
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

MatrixStack& GetWorldMatrixStack() noexcept
{
    return gWorldStack;
}

MatrixStack& GetViewMatrixStack() noexcept
{
    return gViewStack;
}

MatrixStack& GetProjectionMatrixStack() noexcept
{
    return gProjectionStack;
}

void ResetGLMatrixStacks() noexcept
{
    gWorldStack.Reset();
    gViewStack.Reset();
    gProjectionStack.Reset();
}

void GLPushMatrix() noexcept
{
    if (!IsGfxDevice())
        return;
    const GfxDevice& device = GetGfxDevice();
    gViewStack.Push(device.GetViewMatrix());
    gWorldStack.Push(device.GetWorldMatrix());
    gProjectionStack.Push(device.GetProjectionMatrix());
}

void GLPopMatrix() noexcept
{
    if (!IsGfxDevice())
        return;
    gWorldStack.Pop();
    gViewStack.Pop();
    gProjectionStack.Pop();
    GfxDevice& device = GetGfxDevice();
    device.SetProjectionMatrix(gProjectionStack.GetMatrix());
    device.SetViewMatrix(gViewStack.GetMatrix());
    device.SetWorldMatrix(gWorldStack.GetMatrix());
}
