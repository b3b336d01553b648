#pragma once
// The process-wide text copy buffer behind the immediate-mode GUI's clipboard, and the copy of a
// standard string into an engine string. The copy buffer is read and written on the main thread.
#include <string>

#include "Runtime/core/memory/MemLabels.h"
#include "Runtime/core/strings/String.h"

// A copy of the copy buffer (empty at start).
core::string GetCopyBuffer() noexcept;
// Replaces the copy buffer.
void SetCopyBuffer(const core::string& text) noexcept;

// Copies the characters under the given memory label.
core::string MakeEngineStringFromStd(const std::string& text, MemLabelIdentifier label) noexcept;
