// The transform matrices every device keeps and the projection the shaders see: the camera's
// projection converted to the API's clip space (depth range, reversed depth, flipped targets).
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) noexcept
{
    SetWorldMatrix(matrix);
    SetWorldWindingFlip((transformType & kOddNegativeScaleTransform) != 0);
}

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix) noexcept
{
    m_WorldMatrix = matrix;
    m_WorldViewDirty = true;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix) noexcept
{
    m_WorldViewDirty = true;
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    matrices[kShaderMatView] = matrix;
    Matrix4x4f::InvertAffine(matrix, matrices[kShaderMatInvView]);
    m_WorldMatrix.SetIdentity();
    MultiplyMatrices4x4(matrices[kShaderMatProj], matrices[kShaderMatView], matrices[kShaderMatViewProj]);
    m_MatrixChangeFlags |= kGfxViewMatrixChanged;
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix) noexcept
{
    Matrix4x4f& deviceProjection = m_BuiltinParamValues.matrices[kShaderMatProj];
    deviceProjection = matrix;
    const GraphicsCaps* caps = GetGraphicsCaps();
    const bool openGLClipSpace = caps != nullptr && caps->usesOpenGLClipSpace;
    const GfxDevice& real = IsGfxDevice() ? GetRealGfxDevice() : *this;
    real.CalculateDeviceProjectionMatrix(deviceProjection, openGLClipSpace, m_InvertProjectionMatrix);
    m_ProjectionMatrix = matrix;
    m_MatrixChangeFlags |= kGfxProjectionMatrixChanged;
}

void GfxDevice::UpdateViewProjectionMatrix() noexcept
{
    Matrix4x4f* matrices = m_BuiltinParamValues.matrices;
    MultiplyMatrices4x4(matrices[kShaderMatProj], matrices[kShaderMatView], matrices[kShaderMatViewProj]);
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix() noexcept
{
    if (m_WorldViewDirty)
    {
        MultiplyMatrices4x4(m_BuiltinParamValues.matrices[kShaderMatView], m_WorldMatrix, m_WorldViewMatrix);
        m_WorldViewDirty = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const noexcept
{
    return m_BuiltinParamValues.matrices[kShaderMatView];
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const noexcept
{
    return m_BuiltinParamValues.matrices[kShaderMatProj];
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLClipSpace,
                                                bool invertY) const noexcept
{
    if (usesOpenGLClipSpace)
        return;
    if (invertY)
    {
        m[1] = -m[1];
        m[5] = -m[5];
        m[9] = -m[9];
        m[13] = -m[13];
    }
    const GraphicsCaps* caps = GetGraphicsCaps();
    const float scale = caps != nullptr && caps->usesReversedDepth ? -0.5f : 0.5f;
    for (int column = 0; column < 4; ++column)
    {
        float& row2 = m[column * 4 + 2];
        const float row3 = m[column * 4 + 3];
        row2 = row2 * scale + row3 * 0.5f;
    }
}

void GfxDevice::SetInvertProjectionMatrix(bool invert) noexcept
{
    if (invert == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = invert;
    m_BuiltinParamValues.vectors[kShaderVecProjectionParams].x = invert ? -1.f : 1.f;
    Matrix4x4f& deviceProjection = m_BuiltinParamValues.matrices[kShaderMatProj];
    deviceProjection[5] = -deviceProjection[5];
    deviceProjection[13] = -deviceProjection[13];
    m_MatrixChangeFlags |= kGfxProjectionMatrixChanged;
    UpdateViewProjectionMatrix();
}

void GfxDevice::SetStereoScaleOffset(const Vector2f& scale, const Vector2f& offset) noexcept
{
    m_BuiltinParamValues.vectors[kShaderVecStereoScaleOffset] =
        Vector4f(scale.x, scale.y, offset.x, offset.y);
}
