#include "Platform/morlat/system/Path.h"

#include <string>

#include "Platform/morlat/corlib/Exceptions.h"

namespace System::IO
{

using morlat::Ref;

Ref<String> Path::Combine(Ref<String> path1, Ref<String> path2)
{
    if (path1.IsNull())
        morlat::corlib::RaiseArgumentNull(u"path1");
    if (path2.IsNull())
        morlat::corlib::RaiseArgumentNull(u"path2");
    if (path2->get_Length() == 0)
        return path1;
    if (path1->get_Length() == 0 || IsPathRooted(path2))
        return path2;
    std::u16string joined(path1->View());
    if (joined.back() != DirectorySeparatorChar)
        joined += DirectorySeparatorChar;
    joined += path2->View();
    return String::New(joined);
}

bool Path::IsPathRooted(Ref<String> path)
{
    return !path.IsNull() && path->get_Length() > 0 && path->get_Chars(0) == DirectorySeparatorChar;
}

Ref<String> Path::GetFileName(Ref<String> path)
{
    if (path.IsNull())
        return path;
    size_t slash = path->View().find_last_of(DirectorySeparatorChar);
    if (slash == std::u16string_view::npos)
        return path;
    return String::New(path->View().substr(slash + 1));
}

Ref<String> Path::GetDirectoryName(Ref<String> path)
{
    if (path.IsNull())
        return path;
    std::u16string_view text = path->View();
    size_t slash = text.find_last_of(DirectorySeparatorChar);
    if (slash == std::u16string_view::npos || text == u"/")
        return Ref<String>();
    return String::New(slash == 0 ? text.substr(0, 1) : text.substr(0, slash));
}

} // namespace System::IO
