// Not in a "concurrency" group: the thread sanitizer holds back the signals the collector stops
// threads with, so the threads here could not be collected under it.
#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/corlib/Number.h"
#include "Platform/morlat/corlib/StringMethods.h"
#include "Platform/morlat/corlib/tests/CorlibTestSupport.h"

using namespace corlibtest;
using morlat::Ref;

namespace
{

// Runs `body` on a new thread attached to the runtime.
template <class F>
void OnAttachedThread(F&& body)
{
    std::thread thread(
        [&]
        {
            MorlatThread* attached = morlat_thread_attach(morlat_domain_get());
            body();
            morlat_thread_detach(attached);
        });
    thread.join();
}

TEST(CultureThreads, EachThreadHasItsOwnCurrentCulture)
{
    std::string seenOnThread;
    std::string seenAfterSetting;
    OnAttachedThread(
        [&]
        {
            seenOnThread = Utf8(System::Double::ToString(0.25, S(u"P0")));
            System::Globalization::CultureInfo::set_CurrentCulture(Invariant());
            seenAfterSetting = Utf8(System::Double::ToString(0.25, S(u"P0")));
        });
    // A new thread starts in ko-KR whatever another thread chose; setting it stays on that thread.
    EXPECT_EQ(seenOnThread, "25%");
    EXPECT_EQ(seenAfterSetting, "25 %");
    EXPECT_EQ(Utf8(System::Double::ToString(0.25, S(u"P0"))), "25%");
}

TEST(CultureThreads, CultureComparisonsRunOnManyThreadsAtOnce)
{
    constexpr int kThreads = 6;
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&wrong, t]
            {
                MorlatThread* attached = morlat_thread_attach(morlat_domain_get());
                if (t % 2 == 1)
                    System::Globalization::CultureInfo::set_CurrentCulture(Invariant());
                for (int i = 0; i < 2000; ++i)
                {
                    if (System::Compare(S(u"가나"), S(u"가다")) >= 0 ||
                        System::Compare(S(u"a"), S(u"B")) >= 0 ||
                        System::IndexOf(S(u"xa\u00ADb"), S(u"ab")) != 1 ||
                        !System::StartsWith(S(u"Abc"), S(u"ab"),
                                            System::StringComparison::CurrentCultureIgnoreCase))
                        wrong.fetch_add(1);
                }
                morlat_thread_detach(attached);
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
