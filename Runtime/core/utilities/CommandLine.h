#pragma once
// The process's argument vector, stored once at start-up and queried by option name from anywhere.
// An option is written as a dash and its name; names match without regard to ASCII letter case.
//
// Thread rules: SetupArgv runs first in the process, before other threads; the queries may then be
// called from any thread.
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

// Stores the arguments (not copied: they must stay valid for the run, argv[0] included) and decodes
// the batch-mode, test-run and automated flags and the stack-trace option.
void SetupArgv(int argc, const char* const* argv) noexcept;

// Whether some argument equals "-" followed by name (ASCII case-insensitive).
bool HasCommandLineArgument(const char* name) noexcept;
// The arguments after the first occurrence of the option, up to the next argument that starts with
// "-" and has more characters (a lone "-" is a value).
dynamic_array<core::string> GetCommandLineValues(const char* name) noexcept;
// The first value, or the empty string when the option is missing or has none.
core::string GetCommandLineValue(const char* name) noexcept;

bool IsBatchmode() noexcept;
void SetIsBatchmode(bool value) noexcept;
// True when none of batch mode, test run and automated is set.
bool IsInteractive() noexcept;
