#pragma once
// The shader module's state that belongs to a graphics device (compiled programs, cached device
// objects). Released when the device is destroyed; nothing is held yet. Main thread.

void CleanupShaderDeviceState() noexcept;
