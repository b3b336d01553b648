#pragma once
// The system log: where the platform and the shell write what a person reading the device's console
// would see. Each entry goes to standard error as one line, stamped with the local time, the process
// name and the process and thread numbers.
//
// Any thread.
#include <cstdarg>

namespace host
{

void SystemLog(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));
void SystemLogv(const char* format, va_list args) noexcept;

// Receives the text of each entry (without the stamp) instead of standard error; tests use it to
// read what was logged. Null restores standard error.
using SystemLogSink = void (*)(const char* text);
void SetSystemLogSink(SystemLogSink sink) noexcept;

} // namespace host
