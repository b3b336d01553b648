#pragma once
// The shell's C-level device and folder queries. Each keeps its answer for the rest of the process
// once known; callers use them from the main thread and from job workers.
//
// On Linux there is no device object: the name and version queries and the vendor identifier
// answer null, and there is no advertising identifier.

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

// Null: there is no device object to ask.
const char* GetVendorIdentifier() noexcept;
const char* GetDeviceName() noexcept;
const char* GetSystemName() noexcept;
const char* GetSystemVersion() noexcept;

// The kernel's machine name ("x86_64", "aarch64", ...).
const char* GetDeviceModelString() noexcept;
// The kernel's count of online processors; kept once it is above 0.
int GetCPUCount() noexcept;
// The user's first preferred language as a language tag ("ko-KR"), from the locale settings of the
// environment; null when none is set or the locale is "C" or "POSIX".
const char* GetPreferredLanguage() noexcept;

// The language tag of a locale value as the environment gives it: "pt_BR.UTF-8" gives "pt-BR",
// the first entry of a colon-separated list counts. False for an empty, "C" or "POSIX" locale.
// The tag is cut to fit the buffer.
bool LanguageTagFromLocale(const char* locale, char* tag, int tagSize) noexcept;
