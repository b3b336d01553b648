#pragma once
// Collects what reaches the console (through the log's console hook) while it lives.
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/core/log/LogAssert.h"

class ConsoleCapture
{
public:
    struct Line
    {
        int consoleType;
        std::string text;
    };

    ConsoleCapture()
    {
        Lines().clear();
        SetConsoleLogHook(&Hook);
    }
    ~ConsoleCapture() { SetConsoleLogHook(nullptr); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    std::vector<Line> Take()
    {
        std::lock_guard<std::mutex> lock(Mutex());
        std::vector<Line> lines;
        lines.swap(Lines());
        return lines;
    }

    // Every captured text of the console type, concatenated.
    std::string TextOfType(int consoleType)
    {
        std::string all;
        for (const Line& line : Take())
            if (line.consoleType == consoleType)
                all += line.text;
        return all;
    }

private:
    static bool Hook(int consoleType, const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        const int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? size_t(length) : 0, '\0');
        if (length > 0)
            vsnprintf(text.data(), size_t(length) + 1, format, args);
        std::lock_guard<std::mutex> lock(Mutex());
        Lines().push_back({consoleType, std::move(text)});
        return false;
    }
    static std::vector<Line>& Lines()
    {
        static std::vector<Line> lines;
        return lines;
    }
    static std::mutex& Mutex()
    {
        static std::mutex mutex;
        return mutex;
    }
};

inline size_t CountOccurrences(const std::string& text, const std::string& needle)
{
    size_t count = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + needle.size()))
        ++count;
    return count;
}
