#include <gtest/gtest.h>

#include <cstdint>

#include "Classes/Vemro/DisplayManager.h"
#include "Platform/morlat/InternalCall.h"

namespace
{
template <class F>
F DisplayCall(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

TEST(DisplayInternalCalls, AHandleNoDisplayOwnsLeavesTheExtentsAlone)
{
    typedef void (*ExtentCall)(void*, int32_t*, int32_t*);
    int32_t notADisplay = 0;
    void* const handles[] = {nullptr, &notADisplay};
    for (bool withManager : {false, true})
    {
        if (withManager)
            DisplayManager::Instance(); // no screens: every handle is unknown
        for (const char* name :
             {"VemroEngine.Display::GetSystemExtImpl", "VemroEngine.Display::GetRenderingExtImpl"})
            for (void* handle : handles)
            {
                SCOPED_TRACE(name);
                int32_t width = 11;
                int32_t height = 22;
                DisplayCall<ExtentCall>(name)(handle, &width, &height);
                EXPECT_EQ(width, 11);
                EXPECT_EQ(height, 22);
            }
    }
    DisplayManager::Destroy();
}

TEST(DisplayInternalCalls, RelativeMousePositionIsAlwaysTheOriginOfDisplayZero)
{
    typedef int32_t (*RelativeCall)(int32_t, int32_t, int32_t*, int32_t*);
    const RelativeCall relative = DisplayCall<RelativeCall>("VemroEngine.Display::RelativeMouseAtImpl");
    const int32_t points[][2] = {{0, 0}, {640, 480}, {-5, 7}};
    for (const auto& point : points)
    {
        int32_t x = 99;
        int32_t y = 99;
        EXPECT_EQ(relative(point[0], point[1], &x, &y), 0);
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
    }
}
} // namespace
