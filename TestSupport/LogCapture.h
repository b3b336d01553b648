#pragma once
// Collects the console text of the central log while it lives. Shared by the tests of several
// modules, so it lives outside any one module's tests folder.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "Runtime/core/log/LogAssert.h"

class LogCapture
{
public:
    LogCapture()
    {
        Text().clear();
        SetConsoleLogHook(&Hook);
    }
    ~LogCapture() { SetConsoleLogHook(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string Take()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::string text;
        text.swap(Text());
        return text;
    }

private:
    static bool Hook(int, const char* format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Text() += buffer;
        return false;
    }
    static std::string& Text()
    {
        static std::string text;
        return text;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
};
