#include "Platform/ios/SystemLog.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>

extern char* program_invocation_short_name;

namespace host
{
namespace
{
std::atomic<SystemLogSink> s_Sink{nullptr};

void WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const ssize_t written = write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        data += written;
        size -= size_t(written);
    }
}
} // namespace

void SystemLog(const char* format, ...) noexcept
{
    va_list args;
    va_start(args, format);
    SystemLogv(format, args);
    va_end(args);
}

void SystemLogv(const char* format, va_list args) noexcept
{
    if (!format)
        return;
    std::string text;
    va_list copy;
    va_copy(copy, args);
    const int length = vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length > 0)
    {
        text.resize(size_t(length));
        vsnprintf(text.data(), size_t(length) + 1, format, args);
    }

    if (SystemLogSink sink = s_Sink.load())
    {
        sink(text.c_str());
        return;
    }

    // One write per entry keeps lines from different threads whole.
    timeval now;
    gettimeofday(&now, nullptr);
    tm local;
    localtime_r(&now.tv_sec, &local);
    char stamp[96];
    const int stampLength = snprintf(stamp, sizeof(stamp), "%04d-%02d-%02d %02d:%02d:%02d.%03d %s[%d:%ld] ",
                                     local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                     local.tm_min, local.tm_sec, int(now.tv_usec / 1000),
                                     program_invocation_short_name, int(getpid()), long(syscall(SYS_gettid)));
    std::string line(stamp, stampLength <= 0 ? 0 : std::min(size_t(stampLength), sizeof(stamp) - 1));
    line += text;
    if (line.empty() || line.back() != '\n')
        line += '\n';
    WriteAll(STDERR_FILENO, line.data(), line.size());
}

void SetSystemLogSink(SystemLogSink sink) noexcept
{
    s_Sink.store(sink);
}

} // namespace host
