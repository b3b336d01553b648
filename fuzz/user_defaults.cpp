// Loads untrusted bytes as the defaults store's file, reads keys of every type, changes one and
// saves: nothing may crash, hang or leak, and the unreadable file is kept aside, not lost.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Platform/ios/SystemLog.h"
#include "Platform/ios/UserDefaults.h"

namespace
{
void QuietDefaultsLog(const char*) {}

const std::string& FuzzFolder()
{
    static const std::string folder = []
    {
        char pattern[] = "/tmp/vemro-fuzz-defaults-XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    return folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::SetSystemLogSink(&QuietDefaultsLog);
    const std::string path = FuzzFolder() + "/prefs.plist";
    unlink((path + ".unreadable").c_str());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    {
        host::UserDefaults store(path);
        host::DefaultsObject value;
        for (const char* key : {"runs", "volume", "name", "flag", "", "list"})
            store.ValueForKey(key, value);
        store.SetInteger("runs", 1);
        store.RemoveObjectForKey("name");
        if (!store.Synchronize())
            std::abort();
        host::UserDefaults again(path);
        if (!again.ValueForKey("runs", value) || value.integerValue != 1)
            std::abort();
    }
    return 0;
}
