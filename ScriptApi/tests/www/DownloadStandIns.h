#pragma once
// Stand-ins for the download's and the web request's internal calls, the random draw and the log: each
// records what it was given; answers are what the test set beforehand.
#include <cstdint>
#include <string>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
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
    // Web requests: what native code hands back as the request's handlers.
    System::Object* downloadHandler = nullptr;
    System::Object* uploadHandler = nullptr;
};

State& Recorded();
void Reset();
void RegisterAll();

// A managed text of UTF-8; null for null.
inline morlat::Ref<System::String> Text(const char* utf8)
{
    return utf8 == nullptr ? nullptr : System::String::FromUtf8(utf8);
}

// The class name of what the action raised; empty when it raised nothing.
template <class Action>
std::string RaisedBy(Action action)
{
    try
    {
        action();
    }
    catch (const morlat::ThrownBase& thrown)
    {
        return morlat_class_get_name(morlat_object_get_class(thrown.Exception().Get()));
    }
    return "";
}

} // namespace DownloadStandIn
