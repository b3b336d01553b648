// A 64 MiB body from a server on 127.0.0.1 into DownloadHandlerBuffer through the whole request
// (stages, transport, shell connection), beside libcurl writing the same body into memory.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Vemro/WWWConnection.h"
#include "Runtime/content/WebRequest.h"
#include "Runtime/core/jobs/BackgroundJobQueue.h"
#include "Runtime/core/jobs/Jobs.h"
#include "TestSupport/HttpTestServer.h"

namespace
{
constexpr size_t kBodyBytes = 64u * 1024 * 1024;

vemro_test::HttpTestServer& BenchServer()
{
    static vemro_test::HttpTestServer* server = []
    {
        auto* s = new vemro_test::HttpTestServer(1 << 20);
        vemro_test::HttpTestResponse big;
        big.body.assign(kBodyBytes, 'b');
        s->Route("/big", big);
        return s;
    }();
    return *server;
}

size_t CurlWriteIntoVector(char* data, size_t size, size_t count, void* user)
{
    auto* out = static_cast<std::vector<char>*>(user);
    out->insert(out->end(), data, data + size * count);
    return size * count;
}

void BM_CurlIntoMemory(benchmark::State& state)
{
    const std::string url = BenchServer().Url("/big");
    for (auto _ : state)
    {
        std::vector<char> body;
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, CurlWriteIntoVector);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
        curl_easy_perform(easy);
        curl_easy_cleanup(easy);
        if (body.size() != kBodyBytes)
            state.SkipWithError("short body");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}
BENCHMARK(BM_CurlIntoMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WebRequestIntoBuffer(benchmark::State& state)
{
    const std::string url = BenchServer().Url("/big");
    RegisterWWWConnectionClasses();
    CreateJobQueues();
    InitializeWebRequestSystem();
    for (auto _ : state)
    {
        VemroWebRequest* request = VemroWebRequest::Create();
        auto* buffer = new DownloadHandlerBuffer();
        request->SetUrl(url.c_str());
        request->SetDownloadHandler(buffer);
        request->Begin();
        while (!request->IsDone())
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (buffer->GetDataLength() != kBodyBytes)
            state.SkipWithError("short body");
        buffer->Release();
        request->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
    ShutdownWebRequestSystem();
    DestroyJobQueues();
}
BENCHMARK(BM_WebRequestIntoBuffer)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
