#include "Platform/morlat/system/FilePathSupport.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/IOException.h"

namespace morlat::system
{

namespace
{

Ref<System::String> FilePathMessage(std::u16string_view before, const Ref<System::String>& path,
                                    std::u16string_view after)
{
    std::u16string text(before);
    text += path->View();
    text += after;
    return System::String::New(text);
}

bool FileParentFolderExists(const std::string& nativePath)
{
    size_t slash = nativePath.find_last_of('/');
    if (slash == std::string::npos)
        return true;
    std::string parent = slash == 0 ? std::string("/") : nativePath.substr(0, slash);
    struct stat info;
    return ::stat(parent.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string NativeFilePath(const Ref<System::String>& path, const char16_t* paramName)
{
    if (path.IsNull())
        corlib::RaiseArgumentNull(paramName);
    if (path->get_Length() == 0)
        corlib::RaiseArgument(u"Empty path name is not legal.", paramName);
    if (path->View().find(u'\0') != std::u16string_view::npos)
        corlib::RaiseArgument(u"Illegal characters in path.", paramName);
    return path->ToUtf8();
}

void RaiseFileError(int error, const Ref<System::String>& path, bool pathIsDirectory)
{
    switch (error)
    {
    case ENOENT:
    case ENOTDIR:
        if (pathIsDirectory || !FileParentFolderExists(path->ToUtf8()))
            RaiseNew<System::IO::DirectoryNotFoundException>(
                FilePathMessage(u"Could not find a part of the path \"", path, u"\"."));
        RaiseNew<System::IO::FileNotFoundException>(FilePathMessage(u"Could not find file \"", path, u"\"."),
                                                    path);
    case EACCES:
    case EPERM:
    case EISDIR:
        RaiseNew<System::UnauthorizedAccessException>(
            FilePathMessage(u"Access to the path \"", path, u"\" is denied."));
    case EEXIST:
        RaiseNew<System::IO::IOException>(FilePathMessage(u"The file \"", path, u"\" already exists."));
    default:
    {
        std::string reason = std::strerror(error);
        Ref<System::String> text = System::String::FromUtf8(reason);
        std::u16string joined(text->View());
        joined += u" : \"";
        RaiseNew<System::IO::IOException>(FilePathMessage(joined, path, u"\""));
    }
    }
}

} // namespace morlat::system
