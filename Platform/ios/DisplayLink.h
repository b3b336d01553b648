#pragma once
// The frame timer: calls its action on screen refreshes of the run loop it was added to, every
// `frameInterval`-th refresh. A frame that takes longer than its refreshes does not queue extra
// calls: the link fires once and counts its interval from the refresh it fired on.
//
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>

namespace host
{

class RunLoop;

class DisplayLink : public std::enable_shared_from_this<DisplayLink>
{
public:
    static std::shared_ptr<DisplayLink> Create(std::function<void()> action);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    // The loop keeps the link until it is invalidated; it first fires on the refresh after this.
    void AddToRunLoop(RunLoop& loop);
    // Removes the link from its loop for good; safe from inside its own action.
    void Invalidate() noexcept;
    bool IsValid() const noexcept { return m_Valid; }

    // Refreshes per firing; values below 1 count as 1. Takes effect from the last firing.
    void SetFrameInterval(int interval) noexcept;
    int FrameInterval() const noexcept { return m_FrameInterval; }

    // A paused link skips its refreshes; once resumed it fires on the next refresh that is due.
    void SetPaused(bool paused) noexcept { m_Paused = paused; }
    bool IsPaused() const noexcept { return m_Paused; }

private:
    friend class RunLoop;
    explicit DisplayLink(std::function<void()> action);

    std::function<void()> m_Action;
    RunLoop* m_Loop = nullptr;
    int m_FrameInterval = 1;
    bool m_Paused = false;
    bool m_Valid = true;
    bool m_HasFired = false;
    int64_t m_LastFired = 0;
    int64_t m_NextRefresh = 0;
};

} // namespace host
