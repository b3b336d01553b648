#pragma once
// The camera-capture interface the web-camera texture calls. There is no capture device here: the
// list stays empty and starting a capture gives no capture object, so the texture shows its own
// empty image. The other operations accept anything and do nothing.
#include <cstdint>

struct CameraCapture;

typedef void (*AddCaptureDeviceFunction)(void* userData, const char* name, bool frontFacing);
// Adds no device.
void ListCaptureDevices(AddCaptureDeviceFunction add, void* userData) noexcept;
// Null: no capture object.
CameraCapture* StartCameraCapture(int device, int width, int height, float frameRate) noexcept;
void PlayCameraCapture(CameraCapture* capture) noexcept;
void PauseCameraCapture(CameraCapture* capture) noexcept;
void StopCameraCapture(CameraCapture* capture) noexcept;
// Leaves both outputs unchanged.
void GetCameraCaptureFrameSize(CameraCapture* capture, int* width, int* height) noexcept;
void CopyCameraCaptureFrame(CameraCapture* capture, void* pixels, int32_t pitch) noexcept;
int GetCameraCaptureRotationAngle(CameraCapture* capture) noexcept;
bool IsCameraCaptureVerticallyMirrored(CameraCapture* capture) noexcept;
