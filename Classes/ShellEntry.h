#pragma once
// The program's entry into the shell: process-wide set-up, then the application with
// "VemroAppController" as its delegate, until the application ends. Returns the exit status.
//
// Main thread (the one the process started on).
int ShellMain(int argc, char** argv);

// Feature flags set once by ShellMain (RegisterShellFeatures): gyroscope and device-motion updates
// are allowed; stylus touches take their position from the precise-location query.
void RegisterShellFeatures() noexcept;
bool IsGyroscopeUpdateAllowed() noexcept;
bool IsStylusPreciseLocationUsed() noexcept;
