#pragma once
// Collects what the log writes to the console while it is alive, from any thread, and keeps it
// off the output stream.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Runtime/core/log/LogAssert.h"

class ConsoleCapture
{
public:
    ConsoleCapture() { SetConsoleLogHook(&Hook); }
    ~ConsoleCapture()
    {
        SetConsoleLogHook(nullptr);
        std::lock_guard<std::mutex> lock(Mutex());
        Text().clear();
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::string Get() const
    {
        std::lock_guard<std::mutex> lock(Mutex());
        return Text();
    }

private:
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static bool Hook(int, const char* format, va_list args)
    {
        char buffer[1024];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(buffer, sizeof(buffer), format, copy);
        va_end(copy);
        std::lock_guard<std::mutex> lock(Mutex());
        Text() += buffer;
        return false;
    }
};
