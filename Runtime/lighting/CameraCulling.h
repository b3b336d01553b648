#pragma once
// Installs the camera cull (Camera::Cull) as the cull operation of the camera operations when none
// is installed. Main thread.
void InstallCameraCulling() noexcept;
