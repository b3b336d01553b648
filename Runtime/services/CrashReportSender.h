#pragma once
// Crash capture from the engine's log: every distinct exception entry is reported once, and
// afterwards only its repeats are counted, until a flush sends the counts and starts over. Two
// hashes key an exception: of its message's first 255 bytes and of its stack trace's first 4096,
// so texts that differ only further on count as repeats. One report too many (more than 100
// distinct exceptions, or one exception more than 10,000 times) stops the sender for good: a
// game that throws that much would otherwise report without end.
//
// Log entries arrive on any thread; the report table is guarded by the sender's (recursive)
// mutex. Construction and destruction belong to the main thread, as do the callback lists it
// registers with.
#include <atomic>
#include <cstdint>
#include <map>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/threads/Mutex.h"

struct CrashReportKey
{
    uint64_t messageHash;
    uint64_t stackTraceHash;

    friend bool operator<(const CrashReportKey& a, const CrashReportKey& b) noexcept
    {
        if (a.messageHash != b.messageHash)
            return a.messageHash < b.messageHash;
        return a.stackTraceHash < b.stackTraceHash;
    }
};

CrashReportKey MakeCrashReportKey(const core::string& message, const core::string& stackTrace) noexcept;

// One report as sent; the device, build and version members join it with the uploader.
struct CrashReport
{
    core::string project_id;
    uint64_t sessionid = 0;
    core::string message;     // at most 255 bytes
    core::string stack_trace; // at most 65535 bytes
    // 1 in a new report; in the table the repeats since it was last sent.
    uint32_t counter = 1;
};

// Posts one report to `url`. The uploader installs it; without one reports are dropped.
typedef void (*CrashReportSendHook)(const core::string& url, const CrashReport& report);
void SetCrashReportSendHook(CrashReportSendHook hook) noexcept;

class CrashReportSender
{
public:
    enum
    {
        kMaxReports = 100,
        kMaxRepeats = 10000,
    };

    // Starts listening to the log, and flushes when the player quits or play mode ends.
    CrashReportSender(const core::string& eventUrl, const core::string& projectId,
                      uint64_t sessionId) noexcept;
    // Stops (flushing what is counted) when still active.
    ~CrashReportSender() noexcept;
    CrashReportSender(const CrashReportSender&) = delete;
    CrashReportSender& operator=(const CrashReportSender&) = delete;

    void OnLogMessage(const core::string& message, const core::string& stackTrace, LogType logType) noexcept;
    // Sends every report repeated since it was sent, with its count, and empties the table;
    // answers how many were sent. A later exception counts as new again.
    int Flush() noexcept;
    // Ends capturing for good, after a last flush.
    void Stop() noexcept;
    bool Send(const CrashReport& report) noexcept;

    bool IsActive() const noexcept { return m_Active.load(); }
    const core::string& GetUrl() const noexcept { return m_Url; }
    size_t GetReportCount() noexcept;

private:
    static void LogMessageCallback(const void* userData, const core::string& message,
                                   const core::string& stackTrace, LogType logType, bool isMainThread);
    static void FlushCallback(const void* userData);

    std::atomic<bool> m_Active{true}; // read by any logging thread before it takes the lock
    core::string m_Url;
    core::string m_ProjectId;
    uint64_t m_SessionId;
    Mutex m_Lock;
    std::map<CrashReportKey, CrashReport> m_Reports;
};
