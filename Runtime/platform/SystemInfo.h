#pragma once
// What the engine asks about the machine: memory, processor, operating system, device strings
// and the application's folders. Thin, mostly cached wrappers over the system and the shell's
// device queries; safe to call from the main thread and the job workers.
#include <cstdint>

#include "Runtime/core/strings/String.h"

// Physical memory in MB, computed on first use (again while it comes out 0).
uint32_t GetSystemMemoryMB() noexcept;
// A quarter of the smallest power of two not below the system memory.
uint32_t GetVideoMemoryMB() noexcept;
// The name of the processor architecture, "UNKNOWN" when the system does not give one.
core::string GetProcessorArchitectureName() noexcept;
// "%s %s" with the operating system's name and version.
core::string GetOperatingSystemDescription() noexcept;

int PlatformGetSystemLanguage() noexcept;
// One bit each of the online services' device-capability mask.
bool IsPhoneModel() noexcept;
bool HasCapabilityAlways() noexcept;
// The advertising identifier (empty when there is none) and whether tracking is enabled.
void GetAdvertisingInfo(core::string& identifier, bool& trackingEnabled) noexcept;
// A device value this platform does not provide: always 0.
int GetUnsupportedDeviceValue() noexcept;

int PlatformGetProcessorCount() noexcept;
core::string PlatformGetDeviceModel() noexcept;
core::string PlatformGetDeviceUniqueIdentifier() noexcept;
core::string PlatformGetDeviceName() noexcept;
core::string PlatformGetOperatingSystemName() noexcept;
core::string PlatformGetOperatingSystemVersion() noexcept;
// The persistent data path and the temporary cache path.
core::string PlatformGetDocumentsFolder() noexcept;
core::string PlatformGetCachesFolder() noexcept;

// The arithmetic behind the queries, in 64 bits: machines have more than 4 GB.
uint32_t MegabytesFromBytes(uint64_t bytes) noexcept;
uint32_t MegabytesFromPages(uint64_t pages, uint64_t pageSize) noexcept;
uint32_t VideoMemoryMBForSystemMemory(uint32_t systemMemoryMB) noexcept;
core::string ProcessorArchitectureNameFor(const char* architecture) noexcept;
