#pragma once
// The device generation: the engine's number for a phone or tablet model, read from the kernel's
// model string, and what follows from it (stylus support, screen density). A model string that
// names no known device (any desktop machine) gives generation 0 and density 0.
//
// Main thread only (the answers are kept in statics without locks).

// The generation for a model string such as "iPhone8,1"; 0 for null or an unknown kind of device.
int DeviceGenerationForModel(const char* model) noexcept;
// Dots per inch for a generation; 0 for one without a known density.
float ScreenDpiForGeneration(int generation) noexcept;

// The generation of this device, computed on first use and kept (0 is computed again next time).
int GetDeviceGeneration() noexcept;
// True exactly for generations 27, 30, 35 and 36.
bool IsStylusCapableDevice() noexcept;
// The density of this device's screen, kept once known.
float GetScreenDpi() noexcept;
