#include "Classes/Vemro/CameraCapture.h"

void ListCaptureDevices(AddCaptureDeviceFunction, void*) noexcept {}

CameraCapture* StartCameraCapture(int, int, int, float) noexcept
{
    return nullptr;
}

void PlayCameraCapture(CameraCapture*) noexcept {}
void PauseCameraCapture(CameraCapture*) noexcept {}
void StopCameraCapture(CameraCapture*) noexcept {}
void GetCameraCaptureFrameSize(CameraCapture*, int*, int*) noexcept {}
void CopyCameraCaptureFrame(CameraCapture*, void*, int32_t) noexcept {}

int GetCameraCaptureRotationAngle(CameraCapture*) noexcept
{
    return 0;
}

bool IsCameraCaptureVerticallyMirrored(CameraCapture*) noexcept
{
    return false;
}
