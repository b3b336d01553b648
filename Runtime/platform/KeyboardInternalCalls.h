#pragma once
// The managed on-screen keyboard's calls: a managed keyboard keeps its native request in its first
// field, null once destroyed; without one every query answers "" or false and every change does
// nothing. Main thread.

#include <cstdint>

// The managed constructor's argument record, passed by reference: five 32-bit fields in this
// order, the last four booleans.
struct TouchScreenKeyboardConstructorArguments
{
    int32_t keyboardType;
    int32_t autocorrection;
    int32_t multiline;
    int32_t secure;
    int32_t alert;
};

void RegisterKeyboardInternalCalls() noexcept;
