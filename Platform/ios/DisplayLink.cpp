#include "Platform/ios/DisplayLink.h"

#include "Platform/ios/RunLoop.h"

namespace host
{

DisplayLink::DisplayLink(std::function<void()> action) : m_Action(std::move(action)) {}

DisplayLink::~DisplayLink() = default;

std::shared_ptr<DisplayLink> DisplayLink::Create(std::function<void()> action)
{
    return std::shared_ptr<DisplayLink>(new DisplayLink(std::move(action)));
}

void DisplayLink::AddToRunLoop(RunLoop& loop)
{
    if (!m_Valid || m_Loop)
        return;
    m_Loop = &loop;
    loop.AddDisplayLink(shared_from_this());
}

void DisplayLink::Invalidate() noexcept
{
    m_Valid = false;
    RunLoop* loop = m_Loop;
    m_Loop = nullptr;
    // Last: the loop may hold the only reference to this link.
    if (loop)
        loop->RemoveDisplayLink(this);
}

void DisplayLink::SetFrameInterval(int interval) noexcept
{
    m_FrameInterval = interval < 1 ? 1 : interval;
    if (m_HasFired)
        m_NextRefresh = m_LastFired + m_FrameInterval;
}

} // namespace host
