#pragma once
// Stand-ins for the download's internal calls, the random draw and the log: each records what it
// was given; answers are what the test set beforehand.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/String.h"

namespace DownloadStandIn
{

struct State
{
    std::vector<std::string> calls; // "InitWWW(url,body,headers)", "CachedWWW(url,h0,h1,h2,h3,crc)"
    std::vector<std::string> logged;
    std::vector<int32_t> draws; // the random draws, in order; then 48 forever
    size_t nextDraw = 0;
    bool done = true;
    std::string headers; // the response header block
    bool nullHeaders = false;
    std::string body;
};

State& Recorded();
void Reset();
void RegisterAll();

} // namespace DownloadStandIn
