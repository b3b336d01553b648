#include "Platform/ios/RunLoop.h"

#include <cmath>

#include "Platform/ios/DisplayLink.h"

namespace host
{
namespace
{
// Main-queue work from any thread is due at once; it never reads the clock, which belongs to the
// main thread.
constexpr double kDueAtOnce = -1.0;
} // namespace

RunLoop::RunLoop(Clock& clock) noexcept : m_Clock(&clock) {}

RunLoop::~RunLoop()
{
    Reset();
}

RunLoop& RunLoop::Main() noexcept
{
    static VirtualClock clock;
    static RunLoop loop(clock);
    return loop;
}

int64_t RunLoop::CurrentRefresh() const noexcept
{
    // The small bias keeps a clock standing exactly on a refresh from rounding to the one before.
    return int64_t(std::floor(m_Clock->Now() * kScreenRefreshRate + 1e-7));
}

void RunLoop::PerformAfterDelay(std::function<void()> call, double delay)
{
    const double due = m_Clock->Now() + (delay > 0.0 ? delay : 0.0);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Work.push_back({m_NextSequence++, due, std::move(call)});
}

void RunLoop::Post(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Work.push_back({m_NextSequence++, kDueAtOnce, std::move(work)});
    }
    m_Wake.notify_all();
}

void RunLoop::PostInput(std::function<void()> event)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Input.push_back(std::move(event));
    }
    m_Wake.notify_all();
}

bool RunLoop::AcceptInput()
{
    std::vector<std::function<void()>> input;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        input.swap(m_Input);
    }
    for (std::function<void()>& event : input)
        event();
    return !input.empty();
}

bool RunLoop::HasWorkDue(double now)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Input.empty())
        return true;
    for (const Work& work : m_Work)
        if (work.due <= now)
            return true;
    return false;
}

bool RunLoop::NextDue(double& due)
{
    bool any = false;
    auto consider = [&](double when)
    {
        if (!any || when < due)
            due = when;
        any = true;
    };
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_Input.empty())
            consider(kDueAtOnce);
        for (const Work& work : m_Work)
            consider(work.due);
    }
    for (const std::shared_ptr<DisplayLink>& link : m_Links)
        if (link->m_Valid && !link->m_Paused)
            consider(double(link->m_NextRefresh) / kScreenRefreshRate);
    return any;
}

void RunLoop::WaitUntil(double due)
{
    if (VirtualClock* virtualClock = dynamic_cast<VirtualClock*>(m_Clock))
    {
        virtualClock->AdvanceTo(due);
        return;
    }
    RealClock* realClock = dynamic_cast<RealClock*>(m_Clock);
    if (!realClock)
        return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Wake.wait_until(lock, realClock->ToTimePoint(due),
                      [this]
                      {
                          if (m_Stopped || !m_Input.empty())
                              return true;
                          for (const Work& work : m_Work)
                              if (work.due == kDueAtOnce)
                                  return true;
                          return false;
                      });
}

bool RunLoop::RunOnce()
{
    if (IsStopped())
        return false;

    auto linkDue = [this]
    {
        const int64_t refresh = CurrentRefresh();
        for (const std::shared_ptr<DisplayLink>& link : m_Links)
            if (link->m_Valid && !link->m_Paused && refresh >= link->m_NextRefresh)
                return true;
        return false;
    };
    if (!HasWorkDue(m_Clock->Now()) && !linkDue())
    {
        double due = 0.0;
        if (!NextDue(due))
            return false;
        WaitUntil(due);
        if (IsStopped())
            return false;
    }

    const double now = m_Clock->Now();
    std::vector<Work> ready;
    std::vector<std::function<void()>> input;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        std::vector<Work> later;
        for (Work& work : m_Work)
            (work.due <= now ? ready : later).push_back(std::move(work));
        m_Work.swap(later);
        input.swap(m_Input);
    }
    for (Work& work : ready)
        work.call();
    for (std::function<void()>& event : input)
        event();

    // The copy keeps each link alive through its own action, which may invalidate and release it.
    const std::vector<std::shared_ptr<DisplayLink>> links = m_Links;
    for (const std::shared_ptr<DisplayLink>& link : links)
    {
        const int64_t refresh = CurrentRefresh();
        if (!link->m_Valid || link->m_Loop != this || link->m_Paused || refresh < link->m_NextRefresh)
            continue;
        link->m_HasFired = true;
        link->m_LastFired = refresh;
        link->m_NextRefresh = refresh + link->m_FrameInterval;
        ++m_Firings;
        link->m_Action();
    }
    return true;
}

void RunLoop::Run()
{
    while (RunOnce())
    {
    }
}

void RunLoop::Stop() noexcept
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopped = true;
    }
    m_Wake.notify_all();
}

bool RunLoop::IsStopped() const noexcept
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stopped;
}

void RunLoop::Restart() noexcept
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stopped = false;
}

void RunLoop::Reset()
{
    std::vector<Work> work;
    std::vector<std::function<void()>> input;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        work.swap(m_Work);
        input.swap(m_Input);
        m_Stopped = false;
    }
    std::vector<std::shared_ptr<DisplayLink>> links;
    links.swap(m_Links);
    for (const std::shared_ptr<DisplayLink>& link : links)
    {
        link->m_Loop = nullptr;
        link->m_Valid = false;
    }
    m_Firings = 0;
    // The dropped calls and links are destroyed here, outside the lock: their destructors may post.
}

void RunLoop::AddDisplayLink(std::shared_ptr<DisplayLink> link)
{
    link->m_NextRefresh = CurrentRefresh() + 1;
    m_Links.push_back(std::move(link));
}

void RunLoop::RemoveDisplayLink(const DisplayLink* link) noexcept
{
    for (auto it = m_Links.begin(); it != m_Links.end(); ++it)
    {
        if (it->get() == link)
        {
            // Moved out first: the erase may drop the last reference, and the link's destructor must
            // not run while the vector is being changed.
            std::shared_ptr<DisplayLink> keep = std::move(*it);
            m_Links.erase(it);
            return;
        }
    }
}

} // namespace host
