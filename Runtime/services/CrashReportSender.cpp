#include "Runtime/services/CrashReportSender.h"

#include <algorithm>

#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/hash/CityHash.h"

namespace
{
std::atomic<CrashReportSendHook> gSendHook{nullptr};

constexpr size_t kMessageKeyBytes = 255;
constexpr size_t kStackTraceKeyBytes = 4096;
constexpr size_t kMaxMessageBytes = 255;
constexpr size_t kMaxStackTraceBytes = 65535;

core::string Leading(const core::string& text, size_t limit)
{
    return core::string(text.c_str(), std::min(text.size(), limit));
}
} // namespace

void SetCrashReportSendHook(CrashReportSendHook hook) noexcept
{
    gSendHook.store(hook);
}

CrashReportKey MakeCrashReportKey(const core::string& message, const core::string& stackTrace) noexcept
{
    return CrashReportKey{CityHash64(message.c_str(), std::min(message.size(), kMessageKeyBytes)),
                          CityHash64(stackTrace.c_str(), std::min(stackTrace.size(), kStackTraceKeyBytes))};
}

CrashReportSender::CrashReportSender(const core::string& eventUrl, const core::string& projectId,
                                     uint64_t sessionId) noexcept
    : m_Url(eventUrl + "/" + projectId), m_ProjectId(projectId), m_SessionId(sessionId)
{
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerQuit.Register(nullptr, &FlushCallback, this);
    callbacks.exitPlayMode.Register(nullptr, &FlushCallback, this);
    callbacks.logMessage.Register(nullptr, &LogMessageCallback, this);
}

CrashReportSender::~CrashReportSender() noexcept
{
    Stop();
}

void CrashReportSender::LogMessageCallback(const void* userData, const core::string& message,
                                           const core::string& stackTrace, LogType logType, bool)
{
    static_cast<CrashReportSender*>(const_cast<void*>(userData))->OnLogMessage(message, stackTrace, logType);
}

void CrashReportSender::FlushCallback(const void* userData)
{
    static_cast<CrashReportSender*>(const_cast<void*>(userData))->Flush();
}

void CrashReportSender::OnLogMessage(const core::string& message, const core::string& stackTrace,
                                     LogType logType) noexcept
{
    if (logType != LogType_Exception || !m_Active.load())
        return;
    const CrashReportKey key = MakeCrashReportKey(message, stackTrace);
    MutexAutoLock lock(m_Lock);
    auto found = m_Reports.find(key);
    if (found == m_Reports.end())
    {
        CrashReport report;
        report.project_id = m_ProjectId;
        report.sessionid = m_SessionId;
        report.message = Leading(message, kMaxMessageBytes);
        report.stack_trace = Leading(stackTrace, kMaxStackTraceBytes);
        report.counter = 1;
        Send(report);
        report.counter = 0;
        m_Reports.emplace(key, report);
        if (m_Reports.size() > kMaxReports)
            Stop();
        return;
    }
    ++found->second.counter;
    if (found->second.counter > kMaxRepeats || m_Reports.size() > kMaxReports)
        Stop();
}

int CrashReportSender::Flush() noexcept
{
    MutexAutoLock lock(m_Lock);
    int sent = 0;
    for (auto& [key, report] : m_Reports)
    {
        if (report.counter == 0)
            continue;
        Send(report);
        report.counter = 0;
        ++sent;
    }
    m_Reports.clear();
    return sent;
}

void CrashReportSender::Stop() noexcept
{
    if (!m_Active.exchange(false))
        return;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.playerQuit.Unregister(&FlushCallback, this);
    callbacks.exitPlayMode.Unregister(&FlushCallback, this);
    callbacks.logMessage.Unregister(&LogMessageCallback, this);
    Flush();
}

bool CrashReportSender::Send(const CrashReport& report) noexcept
{
    if (CrashReportSendHook hook = gSendHook.load())
        hook(m_Url, report);
    return true;
}

size_t CrashReportSender::GetReportCount() noexcept
{
    MutexAutoLock lock(m_Lock);
    return m_Reports.size();
}
