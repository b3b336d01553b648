#include "Runtime/core/utilities/LogMessageOnce.h"

#include <algorithm>
#include <cstring>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/String.h"
#include "Runtime/core/utilities/StaticContainer.h"

namespace
{
struct LogMessageKey
{
    core::string message;
    int mode;
    int instanceID;
};

// Instance id, then mode, then the text byte by byte as unsigned; a prefix comes first.
bool operator<(const LogMessageKey& a, const LogMessageKey& b) noexcept
{
    if (a.instanceID != b.instanceID)
        return a.instanceID < b.instanceID;
    if (a.mode != b.mode)
        return a.mode < b.mode;
    const size_t common = std::min(a.message.size(), b.message.size());
    const int compared = memcmp(a.message.c_str(), b.message.c_str(), common);
    if (compared != 0)
        return compared < 0;
    return a.message.size() < b.message.size();
}

// A sorted array serves as the set: it holds a handful of keys per scene.
typedef dynamic_array<LogMessageKey> LogMessageSet;

constinit StaticContainer<LogMessageSet> s_LogMessages = {nullptr, kMemUtility, 16, {}, {}};

struct RegisterLogMessages
{
    RegisterLogMessages() noexcept
    {
        InitializeStaticContainer(s_LogMessages, "LogMessages", "LogMessages",
                                  kStaticContainerCreateOnInitialize, 0);
    }
} s_RegisterLogMessages;
} // namespace

void LogMessageOnce(const char* message, int mode, int instanceID) noexcept
{
    if (message == nullptr)
        message = "";
    LogMessageSet* logged = s_LogMessages.container;
    if (logged != nullptr)
    {
        LogMessageKey key{core::string(message, strlen(message), logged->get_memory_label()), mode,
                          instanceID};
        LogMessageKey* position = std::lower_bound(logged->begin(), logged->end(), key);
        if (position != logged->end() && !(key < *position))
            return;
        logged->insert(position, key);
    }
    LogMessage(message, 0, "", 0, mode, instanceID, 0, nullptr);
}

void ClearLogMessagesOnce() noexcept
{
    if (s_LogMessages.container != nullptr)
        s_LogMessages.container->clear();
}
