#pragma once
// The process-wide shader keyword registry: every keyword name ever seen gets a small index (the
// first 32 are fixed, registered at start-up in a fixed order), and keyword sets are 256-bit sets
// of those indices, so variant selection compares bits instead of names. At most 256 names; later
// names are ignored with one error.
//
// Any thread may register and look up names while the registry lives (loading threads register
// the keywords of the shaders they read); a reader-writer spin lock guards the table.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/shaders/ShaderKeywordSet.h"

enum : int32_t
{
    kMaxShaderKeywords = 256,
    kBuiltinShaderKeywordCount = 32,
    kInvalidShaderKeyword = -1,
};

namespace ShaderKeyword
{
// Creates the table with the built-in names; a second call starts it over.
void InitializeTable() noexcept;
void CleanupTable() noexcept;
// The index of name, registering it when new; kInvalidShaderKeyword when the table is full (the
// overflow is logged once per table) or does not exist.
int32_t Create(const char* name) noexcept;
// The name with that index, or the empty text.
std::string GetName(int32_t index) noexcept;
// Registered names, for diagnostics and tests.
int32_t GetCount() noexcept;
} // namespace ShaderKeyword

// Clears set, then sets the bit of every blank-separated name (repeated blanks are skipped).
void ParseShaderKeywords(const char* text, ShaderKeywordSet& set) noexcept;
// The names joined with single blanks.
void JoinKeywordNames(const std::vector<std::string>& names, std::string& text) noexcept;
