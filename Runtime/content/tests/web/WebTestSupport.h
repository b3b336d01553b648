#pragma once
// What the tests of downloads that end in asset bundles share: a server on 127.0.0.1, bundles
// written by the project's builder, and a main thread that pumps callbacks while it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Vemro/WWWConnection.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/jobs/Jobs.h"
#include "TestSupport/HttpTestServer.h"
#include "tools/bundle/BundleBuilder.h"

namespace webtest
{
// A bundle named `name` with two small assets.
inline std::string BundleBody(const std::string& name)
{
    bundlebuild::BundleSpec spec;
    spec.bundleName = name;
    spec.fileName = "CAB-" + name;
    spec.assets = {{"assets/ball.prefab", "ball"}, {"assets/bat.prefab", "bat"}};
    spec.layout.blockKind = archbuild::kLz4;
    const std::vector<uint8_t> bytes = bundlebuild::BuildBundle(spec);
    return std::string(bytes.begin(), bytes.end());
}

// Pumps main-thread callbacks until `done` or a generous bound; true when done.
inline bool PumpUntil(const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Lets the last callbacks of a finished request run (their references go with them).
inline void Drain()
{
    for (int i = 0; i < 50; ++i)
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class WebServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Server.IsRunning());
        RegisterWWWConnectionClasses();
        CreateJobQueues();
        InitializeWebRequestSystem();
    }
    void TearDown() override
    {
        Drain();
        ShutdownWebRequestSystem();
        DestroyJobQueues();
    }

    vemro_test::HttpTestServer m_Server{128};
};
} // namespace webtest
