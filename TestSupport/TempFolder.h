#pragma once
// Unique temporary folders for tests and benchmarks, so that parallel runs never meet in a shared
// name and nothing is left behind. Both live under $TMPDIR (or /tmp when it is not set).
//
//   TempFolder      one folder per object, removed with its contents when the object goes
//   TestTempDir()   one folder per process, made on first use and removed when the process that
//                   made it exits normally (a child process, forked or started from it, shares it
//                   and leaves it alone); ends with a slash, so "TestTempDir() + name" is a path
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <limits.h>
#include <string>
#include <unistd.h>

namespace vemro_test
{
namespace detail
{
inline int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    std::remove(path);
    return 0;
}

// Depth first and without following links: a link inside the folder goes, never what it points at.
inline void RemoveTree(const char* path)
{
    nftw(path, &RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

// False when no folder could be made; `out` then stays empty.
inline bool MakeUniqueFolder(char (&out)[PATH_MAX])
{
    const char* base = std::getenv("TMPDIR");
    if (base == nullptr || *base == '\0')
        base = "/tmp";
    const int length = std::snprintf(out, sizeof(out), "%s/vemro-test-XXXXXX", base);
    if (length <= 0 || size_t(length) >= sizeof(out) || mkdtemp(out) == nullptr)
    {
        out[0] = '\0';
        return false;
    }
    return true;
}

// Passes the process folder to the programs a test starts.
constexpr const char* kInheritedFolderVariable = "VEMRO_TEST_PROCESS_TMPDIR";

struct ProcessFolder
{
    char path[PATH_MAX] = {};
    pid_t owner = 0; // the process that removes it; 0 for a folder inherited from a parent
};

inline ProcessFolder& GetProcessFolder()
{
    static ProcessFolder folder;
    return folder;
}

// Runs from atexit, so it allocates nothing: the engine's allocator may already be gone. A forked
// child (a death test) exits through here too and must leave its parent's folder alone.
inline void RemoveProcessFolder()
{
    ProcessFolder& folder = GetProcessFolder();
    if (folder.path[0] != '\0' && folder.owner == getpid())
        RemoveTree(folder.path);
}
} // namespace detail

class TempFolder
{
public:
    TempFolder() { detail::MakeUniqueFolder(m_Path); }
    ~TempFolder()
    {
        if (m_Path[0] != '\0')
            detail::RemoveTree(m_Path);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when the folder could not be made.
    std::string Path() const { return m_Path; }
    std::string Path(const std::string& name) const { return std::string(m_Path) + "/" + name; }
    bool IsValid() const { return m_Path[0] != '\0'; }

private:
    char m_Path[PATH_MAX];
};

inline std::string TestTempDir()
{
    detail::ProcessFolder& folder = detail::GetProcessFolder();
    if (folder.path[0] == '\0')
    {
        // A death test's child may be this program started again; it ends without its exit
        // handlers, so it works in its parent's folder instead of leaving one of its own behind.
        const char* inherited = std::getenv(detail::kInheritedFolderVariable);
        if (inherited != nullptr && *inherited != '\0' && std::strlen(inherited) < sizeof(folder.path))
        {
            std::strcpy(folder.path, inherited);
            return std::string(folder.path) + "/";
        }
        if (!detail::MakeUniqueFolder(folder.path))
        {
            std::fprintf(stderr, "cannot make a temporary folder: %s\n", std::strerror(errno));
            std::abort();
        }
        folder.owner = getpid();
        setenv(detail::kInheritedFolderVariable, folder.path, 1);
        std::atexit(&detail::RemoveProcessFolder);
    }
    return std::string(folder.path) + "/";
}
} // namespace vemro_test
