#pragma once
// The shell's C-level device and folder queries. Each keeps its answer for the rest of the process
// once known; callers use them from the main thread and from job workers.
//
// The device's identity (name, system, model, language) is the host's device (host options, with a
// Korean phone as the default). There is no vendor or advertising identifier here.

// The documents and caches folders of the application: "Documents" and "Library/Caches" under the
// home folder. Null when no home folder is known.
const char* GetDocumentsFolder() noexcept;
const char* GetCachesFolder() noexcept;
// The application's Library folder ("Library" under the home folder), where it keeps its user data
// and download caches. Null when no home folder is known.
const char* GetLibraryFolderPath() noexcept;

// The path of the application's main bundle, as the host layer gives it on the first call; kept for
// the rest of the run. Null when there is none.
const char* GetApplicationBundlePath() noexcept;

// Null (and false): no advertising identifier exists here.
const char* GetAdvertisingIdentifier() noexcept;
bool IsAdvertisingTrackingEnabled() noexcept;

// Null: no identifier is given to vendors here.
const char* GetVendorIdentifier() noexcept;
// The device's name, its system's name and version.
const char* GetDeviceName() noexcept;
const char* GetSystemName() noexcept;
const char* GetSystemVersion() noexcept;

// The device's machine name ("iPhone8,1").
const char* GetDeviceModelString() noexcept;
// The kernel's count of online processors; kept once it is above 0.
int GetCPUCount() noexcept;
// The user's first preferred language as a language tag ("ko-KR").
const char* GetPreferredLanguage() noexcept;
