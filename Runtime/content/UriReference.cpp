#include "Runtime/content/UriReference.h"

#include <cstring>

namespace
{
// One URI reference split into its five components; "defined" keeps an empty query or
// authority apart from a missing one, which resolution treats differently.
struct UriParts
{
    core::string scheme{kMemWebRequest};
    core::string authority{kMemWebRequest};
    core::string path{kMemWebRequest};
    core::string query{kMemWebRequest};
    core::string fragment{kMemWebRequest};
    bool hasScheme = false;
    bool hasAuthority = false;
    bool hasQuery = false;
    bool hasFragment = false;
};

bool IsSchemeStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeChar(char c)
{
    return IsSchemeStart(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

UriParts SplitUri(const core::string& text)
{
    UriParts parts;
    const char* s = text.c_str();
    const size_t n = text.size();
    size_t i = 0;
    // A scheme is letters, digits and "+-." before the first ':' that comes before any '/', '?'
    // or '#'; anything else up to there is a relative path.
    if (n != 0 && IsSchemeStart(s[0]))
    {
        size_t j = 1;
        while (j < n && IsSchemeChar(s[j]))
            ++j;
        if (j < n && s[j] == ':')
        {
            parts.hasScheme = true;
            parts.scheme.assign(s, j);
            i = j + 1;
        }
    }
    if (i + 1 < n && s[i] == '/' && s[i + 1] == '/')
    {
        size_t j = i + 2;
        while (j < n && s[j] != '/' && s[j] != '?' && s[j] != '#')
            ++j;
        parts.hasAuthority = true;
        parts.authority.assign(s + i + 2, j - i - 2);
        i = j;
    }
    size_t j = i;
    while (j < n && s[j] != '?' && s[j] != '#')
        ++j;
    parts.path.assign(s + i, j - i);
    i = j;
    if (i < n && s[i] == '?')
    {
        j = i + 1;
        while (j < n && s[j] != '#')
            ++j;
        parts.hasQuery = true;
        parts.query.assign(s + i + 1, j - i - 1);
        i = j;
    }
    if (i < n && s[i] == '#')
    {
        parts.hasFragment = true;
        parts.fragment.assign(s + i + 1, n - i - 1);
    }
    return parts;
}

// Removes "." and ".." segments; a ".." above the root is dropped, so no path climbs out of it.
core::string RemoveDotSegments(const core::string& path)
{
    core::string input(path, kMemWebRequest);
    core::string output(kMemWebRequest);
    auto dropFront = [&input](size_t count) { input = input.substr(count); };
    auto startsWith = [&input](const char* prefix)
    {
        return input.size() >= std::strlen(prefix) &&
               std::memcmp(input.c_str(), prefix, std::strlen(prefix)) == 0;
    };
    auto dropLastOutputSegment = [&output]()
    {
        const size_t slash = output.rfind('/');
        output.resize(slash == core::string::npos ? 0 : slash);
    };
    while (!input.empty())
    {
        if (startsWith("../"))
            dropFront(3);
        else if (startsWith("./"))
            dropFront(2);
        else if (startsWith("/./"))
            dropFront(2);
        else if (input == "/.")
            input.assign("/");
        else if (startsWith("/../"))
        {
            dropFront(3);
            dropLastOutputSegment();
        }
        else if (input == "/..")
        {
            input.assign("/");
            dropLastOutputSegment();
        }
        else if (input == "." || input == "..")
            input.clear();
        else
        {
            // The first segment with its leading '/', up to the next '/'.
            size_t end = input.find('/', input[0] == '/' ? 1 : 0);
            if (end == core::string::npos)
                end = input.size();
            output.append(input.c_str(), end);
            dropFront(end);
        }
    }
    return output;
}

core::string MergePaths(const UriParts& base, const core::string& referencePath)
{
    if (base.hasAuthority && base.path.empty())
        return core::string("/", 1, kMemWebRequest) + referencePath;
    const size_t slash = base.path.rfind('/');
    if (slash == core::string::npos)
        return referencePath;
    core::string merged(base.path.c_str(), slash + 1, kMemWebRequest);
    merged += referencePath;
    return merged;
}
} // namespace

core::string ResolveUriReference(const core::string& base, const core::string& reference)
{
    const UriParts b = SplitUri(base);
    const UriParts r = SplitUri(reference);
    UriParts t;
    if (r.hasScheme)
    {
        t = r;
        t.path = RemoveDotSegments(r.path);
    }
    else
    {
        if (r.hasAuthority)
        {
            t.hasAuthority = true;
            t.authority = r.authority;
            t.path = RemoveDotSegments(r.path);
            t.hasQuery = r.hasQuery;
            t.query = r.query;
        }
        else
        {
            if (r.path.empty())
            {
                t.path = b.path;
                t.hasQuery = r.hasQuery || b.hasQuery;
                t.query = r.hasQuery ? r.query : b.query;
            }
            else
            {
                t.path = RemoveDotSegments(r.path[0] == '/' ? r.path : MergePaths(b, r.path));
                t.hasQuery = r.hasQuery;
                t.query = r.query;
            }
            t.hasAuthority = b.hasAuthority;
            t.authority = b.authority;
        }
        t.hasScheme = b.hasScheme;
        t.scheme = b.scheme;
    }
    t.hasFragment = r.hasFragment;
    t.fragment = r.fragment;

    core::string result(kMemWebRequest);
    if (t.hasScheme)
    {
        result += t.scheme;
        result += ":";
    }
    if (t.hasAuthority)
    {
        result += "//";
        result += t.authority;
    }
    result += t.path;
    if (t.hasQuery)
    {
        result += "?";
        result += t.query;
    }
    if (t.hasFragment)
    {
        result += "#";
        result += t.fragment;
    }
    return result;
}
