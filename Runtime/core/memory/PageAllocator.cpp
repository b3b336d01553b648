#include "Runtime/core/memory/PageAllocator.h"

#include <cstdio>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"

PageAllocator::PageAllocator(MemLabelIdentifier label, const char* name) noexcept
    : m_Label(label), m_Name(name), m_PageCount(0), m_Pages()
{
}

PageAllocator::~PageAllocator() noexcept
{
    ReleaseAll();
}

void* PageAllocator::AllocatePage(size_t size) noexcept
{
    int32_t count = m_PageCount.load(std::memory_order_relaxed);
    while (count < kMaxPages)
    {
        if (m_PageCount.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel))
        {
            void* page = MallocWithLabel(size, m_Label, 128, __FILE__, __LINE__);
            m_Pages[count] = page;
            return page;
        }
    }
    char message[256];
    snprintf(message, sizeof(message), "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name,
             FormatBytes(int64_t(256) * 1024 * 1024).c_str());
    LogMessage(message, 0, "", __LINE__, kError | kFatal, 0, 0, nullptr);
    return nullptr;
}

void PageAllocator::ReleaseAll() noexcept
{
    const int32_t count = m_PageCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
    {
        FreeWithLabel(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_release);
}

int PageAllocator::GetPageCount() const noexcept
{
    return m_PageCount.load(std::memory_order_acquire);
}

bool PageCursor::Start(PageAllocator& pageAllocator) noexcept
{
    allocator = &pageAllocator;
    return StartNewPage(PageAllocator::kDefaultPageSize);
}

bool PageCursor::StartNewPage(size_t size) noexcept
{
    if (allocator == nullptr || size > UINT32_MAX)
        return false;
    page = static_cast<char*>(allocator->AllocatePage(size));
    used = 0;
    capacity = page != nullptr ? uint32_t(size) : 0;
    return page != nullptr;
}
