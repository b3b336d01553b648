#pragma once
// Installs the camera cull (Camera::Cull) and the clearing of a camera's intermediate renderers as
// camera operations where none are installed. Main thread.
void InstallCameraCulling() noexcept;
