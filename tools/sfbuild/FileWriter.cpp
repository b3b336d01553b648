#include "tools/sfbuild/FileWriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace sfbuild
{
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    // The first failure's reason is the one worth telling; closing may report one of its own (a
    // full disk shows only when the buffer is flushed).
    int reason = 0;
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        reason = errno != 0 ? errno : EIO;
    if (std::fclose(file) != 0 && reason == 0)
        reason = errno != 0 ? errno : EIO;
    if (reason != 0)
    {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), std::strerror(reason));
        return false;
    }
    return true;
}
} // namespace sfbuild
