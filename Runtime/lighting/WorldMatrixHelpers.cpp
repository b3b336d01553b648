#include "Runtime/lighting/WorldMatrixHelpers.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

void ApplyWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) noexcept
{
    if (IsGfxDevice())
        GetGfxDevice().SetWorldMatrixAndType(matrix, transformType);
}
