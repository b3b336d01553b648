#include "Platform/ios/Bundle.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Platform/ios/SystemLog.h"

namespace host
{
namespace
{
// Information dictionaries are a few kilobytes; anything this large is not one.
constexpr size_t kMaxInfoPlistSize = 4 * 1024 * 1024;

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return ".";
    std::string folder(path, size_t(length));
    const size_t slash = folder.rfind('/');
    if (slash == std::string::npos)
        return ".";
    folder.resize(slash == 0 ? 1 : slash);
    return folder;
}

struct MainBundleState
{
    std::string path;
    std::unique_ptr<Bundle> bundle;

    static MainBundleState& Get()
    {
        static MainBundleState state;
        return state;
    }
};

// The whole file, or false when it does not exist, cannot be read or is too large (the last two
// reported).
bool ReadInfoFile(const std::string& path, std::vector<char>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
    {
        if (errno != ENOENT)
            SystemLog("Could not read the information dictionary %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    std::unique_ptr<FILE, int (*)(FILE*)> closer(file, &std::fclose);
    struct stat info;
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))
    {
        SystemLog("Could not read the information dictionary %s: not a file", path.c_str());
        return false;
    }
    if (size_t(info.st_size) > kMaxInfoPlistSize)
    {
        SystemLog("Ignoring the information dictionary %s: %lld bytes is more than %zu", path.c_str(),
                  (long long)info.st_size, kMaxInfoPlistSize);
        return false;
    }
    bytes.resize(size_t(info.st_size));
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size())
    {
        SystemLog("Could not read the information dictionary %s", path.c_str());
        return false;
    }
    return true;
}
} // namespace

void SetMainBundlePath(const char* path)
{
    MainBundleState& state = MainBundleState::Get();
    state.path = path && *path ? path : "";
    state.bundle.reset();
}

const std::string& GetMainBundlePath()
{
    MainBundleState& state = MainBundleState::Get();
    if (state.path.empty())
        state.path = ExecutableFolder();
    return state.path;
}

Bundle& Bundle::Main()
{
    MainBundleState& state = MainBundleState::Get();
    const std::string& path = GetMainBundlePath();
    if (!state.bundle || state.bundle->Path() != path)
        state.bundle = std::make_unique<Bundle>(path);
    return *state.bundle;
}

Bundle::Bundle(std::string path) : m_Path(std::move(path)) {}

PlistNode Bundle::InfoDictionary()
{
    if (!m_InfoRead)
    {
        m_InfoRead = true;
        const std::string file = m_Path + "/Info.plist";
        std::vector<char> bytes;
        if (ReadInfoFile(file, bytes))
        {
            PropertyList parsed = PropertyList::Parse(bytes.data(), bytes.size());
            if (parsed.Root().Type() == PlistType::Dictionary)
                m_Info = std::move(parsed);
            else
                SystemLog("Ignoring the information dictionary %s: it is not a property list dictionary",
                          file.c_str());
        }
        if (m_Info.IsEmpty())
            m_Info = PropertyList::NewDictionary();
    }
    return m_Info.Root();
}

PlistNode Bundle::ObjectForInfoDictionaryKey(const char* key)
{
    return InfoDictionary().Get(key);
}

} // namespace host
