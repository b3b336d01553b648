// Feeds untrusted text to the events-script reader the way the player reads a --events file: a
// script either gives events whose values are in range, in an order the queue keeps by frame, or is
// refused with the number of the line at fault. Nothing may crash, hang or read past the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/ios/Clock.h"
#include "Platform/ios/EventScript.h"
#include "Platform/ios/RunLoop.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<host::ScriptedEvent> events;
    std::string error;
    if (!host::ParseEventScript(text, events, error))
    {
        if (error.rfind("line ", 0) != 0 || !events.empty())
            __builtin_trap();
        return 0;
    }
    for (const host::ScriptedEvent& event : events)
    {
        if (!std::isfinite(event.x) || !std::isfinite(event.y) || !std::isfinite(event.z) ||
            event.number < 0 || event.frame > uint64_t(INT64_MAX))
            __builtin_trap();
        if (event.kind == host::ScriptedEventKind::Rotate && (event.number < 1 || event.number > 6))
            __builtin_trap();
    }
    // Queued on a loop of its own and posted frame by frame: every event is posted exactly once.
    host::VirtualClock clock;
    host::RunLoop loop(clock);
    host::EventQueue queue;
    queue.Schedule(events);
    if (queue.Pending() != events.size())
        __builtin_trap();
    uint64_t last = 0;
    for (const host::ScriptedEvent& event : events)
        last = event.frame > last ? event.frame : last;
    queue.PostDue(last / 2, loop);
    queue.PostDue(last, loop);
    if (queue.Pending() != 0)
        __builtin_trap();
    return 0;
}
