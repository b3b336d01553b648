#include "Runtime/core/files/PathNameUtility.h"

#include <cstring>

namespace
{
bool IsIn(char c, const char* characters) noexcept
{
    return c != '\0' && std::strchr(characters, c) != nullptr;
}

core::string ConvertedToSlashes(const core::string& path) noexcept
{
    core::string result(path);
    for (char& c : result)
        if (c == '\\')
            c = '/';
    return result;
}
} // namespace

void AppendPathNameTo(const core::string& a, const core::string& b, core::string& out) noexcept
{
    if (b.empty())
    {
        out = a;
        return;
    }
    if (a.empty())
    {
        out = b;
        return;
    }
    const bool aEndsWithSlash = a.back() == '/';
    const bool bStartsWithSlash = b[0] == '/';
    core::string result;
    result.reserve(a.size() + b.size() + 1);
    result.append(a);
    if (aEndsWithSlash && bStartsWithSlash)
        result.append(b.c_str() + 1, b.size() - 1);
    else
    {
        if (!aEndsWithSlash && !bStartsWithSlash)
            result.push_back('/');
        result.append(b);
    }
    out = std::move(result);
}

core::string AppendPathName(const core::string& a, const core::string& b) noexcept
{
    core::string result;
    AppendPathNameTo(a, b, result);
    return result;
}

core::string AppendPathExtension(const core::string& path, const core::string& extension) noexcept
{
    if (extension.empty())
        return path;
    core::string result(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

core::string GetPathNameExtension(const core::string& path) noexcept
{
    const size_t dot = FindLastOf(path, ".");
    if (dot == core::string::npos || path.find('/', dot) != core::string::npos)
        return core::string();
    return path.substr(dot + 1);
}

core::string DeletePathNameExtension(const core::string& path) noexcept
{
    const size_t dot = FindLastOf(path, ".");
    if (dot == core::string::npos || path.find('/', dot) != core::string::npos)
        return path;
    return path.substr(0, dot);
}

core::string GetLastPathNameComponent(const core::string& path) noexcept
{
    const size_t slash = FindLastOf(path, "/");
    if (slash == core::string::npos)
        return path;
    return path.substr(slash + 1);
}

core::string DeleteLastPathNameComponent(const core::string& path, const char* separators) noexcept
{
    const char* chars = path.c_str();
    size_t end = path.size();
    while (end > 0 && IsIn(chars[end - 1], separators))
        --end;
    size_t componentStart = end;
    while (componentStart > 0 && !IsIn(chars[componentStart - 1], separators))
        --componentStart;
    if (componentStart == 0)
        return core::string();
    size_t cut = componentStart - 1;
    while (cut > 0 && IsIn(chars[cut - 1], separators))
        --cut;
    if (cut == 0)
        return core::string("/");
    return path.substr(0, cut);
}

core::string DeleteFirstPathNameComponent(const core::string& path) noexcept
{
    const size_t slash = path.find('/');
    if (slash == core::string::npos)
        return core::string();
    return path.substr(slash + 1);
}

core::string RemoveLeadingSlash(const core::string& path) noexcept
{
    if (path.size() > 1 && path[0] == '/' && path[1] != '/')
        return path.substr(1);
    return path;
}

void ConvertBackslashesToSlashes(char* path) noexcept
{
    if (path == nullptr)
        return;
    for (; *path != '\0'; ++path)
        if (*path == '\\')
            *path = '/';
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength,
                           bool prefixOnlyAtStart) noexcept
{
    const char* result = path;
    if (prefixOnlyAtStart)
    {
        if (std::strncmp(path, prefix, prefixLength) == 0)
            result = path + prefixLength;
    }
    else
    {
        const size_t pathLength = std::strlen(path);
        for (size_t i = 0; prefixLength <= pathLength && i <= pathLength - prefixLength; ++i)
        {
            if (std::memcmp(path + i, prefix, prefixLength) == 0)
            {
                result = path + i + prefixLength;
                break;
            }
        }
    }
    while (*result == '/')
        ++result;
    return result;
}

core::string RebasePath(const core::string& path, const core::string& oldRoot,
                        const core::string& newRoot) noexcept
{
    const core::string slashedPath = ConvertedToSlashes(path);
    const core::string slashedNewRoot = ConvertedToSlashes(newRoot);
    const size_t cut = oldRoot.size() < slashedPath.size() ? oldRoot.size() : slashedPath.size();
    return AppendPathName(slashedNewRoot, slashedPath.substr(cut));
}

dynamic_array<core::string> SplitBySeparator(const char* text, size_t length, char separator) noexcept
{
    dynamic_array<core::string> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.push_back(core::string(text + start, i - start));
            start = i + 1;
        }
    }
    return pieces;
}

size_t FindLastOf(const core::string& text, const char* characters, size_t start) noexcept
{
    if (text.empty())
        return core::string::npos;
    size_t i = start < text.size() ? start + 1 : text.size();
    while (i > 0)
    {
        --i;
        if (IsIn(text[i], characters))
            return i;
    }
    return core::string::npos;
}

size_t FindLastNotOf(const core::string& text, const char* characters, size_t start) noexcept
{
    if (text.empty())
        return core::string::npos;
    size_t i = start < text.size() ? start + 1 : text.size();
    while (i > 0)
    {
        --i;
        if (!IsIn(text[i], characters))
            return i;
    }
    return core::string::npos;
}

size_t FindFirstNotOf(const core::string& text, const char* characters, size_t start) noexcept
{
    for (size_t i = start; i < text.size(); ++i)
        if (!IsIn(text[i], characters))
            return i;
    return core::string::npos;
}
