#include "Platform/morlat/system/Directory.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"
#include "Platform/morlat/system/FilePathSupport.h"
#include "Platform/morlat/system/Path.h"

namespace System::IO
{

using morlat::Array;
using morlat::Ref;

namespace
{

// Iterative with one back-track point (the last '*'), so no pattern can take more than
// name length × pattern length steps.
bool DirectoryNameMatches(std::u16string_view name, std::u16string_view pattern)
{
    size_t n = 0, p = 0;
    size_t starAt = std::u16string_view::npos, resumeAt = 0;
    while (n < name.size())
    {
        if (p < pattern.size() && pattern[p] == u'*')
        {
            starAt = p++;
            resumeAt = n;
        }
        else if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n]))
        {
            ++n;
            ++p;
        }
        else if (starAt != std::u16string_view::npos)
        {
            p = starAt + 1;
            n = ++resumeAt;
        }
        else
            return false;
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

struct DirectoryCloser
{
    DIR* dir;
    ~DirectoryCloser() { ::closedir(dir); }
};

} // namespace

bool Directory::Exists(Ref<String> path)
{
    if (path.IsNull() || path->get_Length() == 0 || path->View().find(u'\0') != std::u16string_view::npos)
        return false;
    struct stat info;
    return ::stat(path->ToUtf8().c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Directory::CreateDirectory(Ref<String> path)
{
    std::string native = morlat::system::NativeFilePath(path, u"path");
    // Each prefix that ends before a separator is a folder to make, then the whole path.
    for (size_t at = native.find('/', 1);; at = native.find('/', at + 1))
    {
        std::string part = at == std::string::npos ? native : native.substr(0, at);
        if (::mkdir(part.c_str(), 0777) != 0)
        {
            int error = errno;
            struct stat info;
            if (::stat(part.c_str(), &info) != 0)
                morlat::system::RaiseFileError(error, path, true);
            if (!S_ISDIR(info.st_mode))
                morlat::system::RaiseFileError(EEXIST, String::FromUtf8(part), false);
        }
        if (at == std::string::npos)
            return;
    }
}

Ref<Array<Ref<String>>> Directory::GetFiles(Ref<String> path)
{
    return GetFiles(path, MORLAT_LITERAL(u"*"));
}

Ref<Array<Ref<String>>> Directory::GetFiles(Ref<String> path, Ref<String> searchPattern)
{
    std::string native = morlat::system::NativeFilePath(path, u"path");
    if (searchPattern.IsNull())
        morlat::corlib::RaiseArgumentNull(u"searchPattern");
    std::u16string_view pattern = searchPattern->View();
    if (pattern.find(u'/') != std::u16string_view::npos || pattern.find(u'\0') != std::u16string_view::npos)
        morlat::corlib::RaiseArgument(u"The search pattern may only name files inside the folder.",
                                      u"searchPattern");
    DIR* dir = ::opendir(native.c_str());
    if (dir == nullptr)
        morlat::system::RaiseFileError(errno, path, true);
    std::vector<std::u16string> names;
    {
        DirectoryCloser closer{dir};
        std::string entryPath = native + '/';
        while (dirent* entry = ::readdir(dir))
        {
            std::string_view entryName(entry->d_name);
            if (entryName == "." || entryName == "..")
                continue;
            Ref<String> name = String::FromUtf8(entryName);
            if (!DirectoryNameMatches(name->View(), pattern))
                continue;
            // Links count by what they lead to; a broken link is no file.
            entryPath.resize(native.size() + 1);
            entryPath += entryName;
            struct stat info;
            if (::stat(entryPath.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
                continue;
            names.emplace_back(name->View());
        }
    }
    std::sort(names.begin(), names.end());
    Ref<Array<Ref<String>>> files = Array<Ref<String>>::New(static_cast<int64_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
        files->Elements()[i] = Path::Combine(path, String::New(names[i]));
    return files;
}

} // namespace System::IO
