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

char s_FuzzFolder[64] = "/tmp/vemro-fuzz-defaults-XXXXXX";

void RemoveFuzzFolder()
{
    for (const char* name : {"/prefs.plist", "/prefs.plist.tmp", "/prefs.plist.unreadable"})
        unlink((std::string(s_FuzzFolder) + name).c_str());
    rmdir(s_FuzzFolder);
}

// One folder per run, removed when the run ends.
const char* FuzzFolder()
{
    static const bool made = []
    {
        if (mkdtemp(s_FuzzFolder) == nullptr)
            std::abort();
        std::atexit(&RemoveFuzzFolder);
        return true;
    }();
    (void)made;
    return s_FuzzFolder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::SetSystemLogSink(&QuietDefaultsLog);
    const std::string path = std::string(FuzzFolder()) + "/prefs.plist";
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
