#include "Platform/ios/UserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A stored real read as an integer: the file is outside input, so a value beyond the integer's
// range saturates and NaN reads as 0 instead of converting out of range.
static int64_t UserDefaultsRealToInteger(double value) noexcept
{
    if (!(value == value))
        return 0;
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value < -9223372036854775808.0)
        return INT64_MIN;
    return int64_t(value);
}

#include "Platform/ios/Bundle.h"
#include "Platform/ios/SystemLog.h"

namespace host
{
namespace
{
// Preferences are a few kilobytes; a larger file is not ours to load whole.
constexpr off_t kMaxDefaultsFileSize = off_t(16) << 20;

bool MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

std::string ExecutableName()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    buffer[length] = '\0';
    const char* slash = std::strrchr(buffer, '/');
    return slash != nullptr ? std::string(slash + 1) : std::string(buffer);
}

std::string StandardDefaultsPath()
{
    std::string identifier;
    Bundle::Main().ObjectForInfoDictionaryKey("CFBundleIdentifier").GetString(identifier);
    std::string fileName = UserDefaults::FileNameForIdentifier(identifier);
    if (fileName.empty())
    {
        // Without a usable identifier the store is named after the process, as the platform does.
        if (!identifier.empty())
            SystemLog("Ignoring bundle identifier '%s' for the defaults store", identifier.c_str());
        fileName = UserDefaults::FileNameForIdentifier(ExecutableName());
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0' || fileName.empty())
        return std::string();
    std::string path(home);
    if (path.back() != '/')
        path += '/';
    return path + "Library/Preferences/" + fileName;
}

// Whether every key and string in the tree is text the file can hold: the reader accepts some
// malformed text that the writer then turns into a file nobody can read back.
bool DefaultsTreeIsWritable(plist_t node, int depth)
{
    if (depth > 256)
        return false;
    switch (plist_get_node_type(node))
    {
    case PLIST_STRING:
    {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text != nullptr && IsWellFormedUtf8(text, size_t(length));
    }
    case PLIST_ARRAY:
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
        {
            if (!DefaultsTreeIsWritable(plist_array_get_item(node, i), depth + 1))
                return false;
        }
        return true;
    case PLIST_DICT:
    {
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        bool writable = true;
        for (;;)
        {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (value == nullptr)
            {
                std::free(key);
                break;
            }
            writable = key != nullptr && IsWellFormedUtf8(key, std::strlen(key)) &&
                       DefaultsTreeIsWritable(value, depth + 1);
            std::free(key);
            if (!writable)
                break;
        }
        std::free(iter);
        return writable;
    }
    default:
        return true;
    }
}

bool ReadWholeFile(const std::string& path, std::vector<char>& out, bool& missing)
{
    missing = false;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
    {
        missing = errno == ENOENT || errno == ENOTDIR;
        return false;
    }
    struct stat info;
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kMaxDefaultsFileSize;
    if (ok)
    {
        out.resize(size_t(info.st_size));
        size_t done = 0;
        while (ok && done < out.size())
        {
            const ssize_t n = read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += size_t(n);
        }
    }
    close(fd);
    return ok;
}

bool WriteWholeFile(const std::string& path, const char* bytes, size_t size)
{
    const std::string temporary = path + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    bool ok = true;
    while (ok && done < size)
    {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += size_t(n);
    }
    ok = ok && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}
} // namespace

UserDefaults& UserDefaults::Standard()
{
    static UserDefaults standard(StandardDefaultsPath());
    return standard;
}

UserDefaults::UserDefaults(std::string path) : m_Path(std::move(path)) {}

std::string UserDefaults::FileNameForIdentifier(const std::string& identifier)
{
    if (identifier.empty() || identifier[0] == '.' || identifier.find('/') != std::string::npos ||
        identifier.find('\0') != std::string::npos || identifier.size() > 200)
        return std::string();
    return identifier + ".plist";
}

void UserDefaults::LoadLocked()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    m_Values = PropertyList::NewDictionary();
    if (m_Path.empty())
        return;
    std::vector<char> bytes;
    bool missing = false;
    if (!ReadWholeFile(m_Path, bytes, missing))
    {
        if (!missing)
        {
            SystemLog("Could not read the defaults store '%s'", m_Path.c_str());
            m_Unreadable = true;
        }
        return;
    }
    PropertyList read = PropertyList::Parse(bytes.data(), bytes.size());
    if (read.Root().Type() != PlistType::Dictionary)
    {
        SystemLog("The defaults store '%s' is not a property-list dictionary; it is set aside at the next "
                  "save",
                  m_Path.c_str());
        m_Unreadable = true;
        return;
    }
    m_Values = std::move(read);
    // Entries that could not be written back are left out, so that saving never produces a file
    // that loses everything else.
    plist_t root = static_cast<plist_t>(m_Values.Root().Raw());
    std::vector<std::string> dropped;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root, &iter);
    for (;;)
    {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root, iter, &key, &value);
        if (value == nullptr)
        {
            std::free(key);
            break;
        }
        if (key != nullptr && !(IsWellFormedUtf8(key, std::strlen(key)) && DefaultsTreeIsWritable(value, 0)))
            dropped.push_back(key);
        std::free(key);
    }
    std::free(iter);
    for (const std::string& key : dropped)
        plist_dict_remove_item(root, key.c_str());
    if (!dropped.empty())
        SystemLog("Left out %zu entries of the defaults store '%s' that are not well-formed text",
                  dropped.size(), m_Path.c_str());
}

void UserDefaults::SetObject(const char* key, PropertyList&& value)
{
    if (key == nullptr || value.IsEmpty() || !IsWellFormedUtf8(key, std::strlen(key)) ||
        !DefaultsTreeIsWritable(static_cast<plist_t>(value.Root().Raw()), 0))
    {
        SystemLog("The defaults store takes only well-formed text");
        return;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    m_Values.Set(key, std::move(value));
    m_Changed = true;
}

void UserDefaults::SetInteger(const char* key, int64_t value)
{
    SetObject(key, PropertyList::NewInteger(value));
}

void UserDefaults::SetFloat(const char* key, float value)
{
    SetObject(key, PropertyList::NewReal(double(value)));
}

void UserDefaults::SetBool(const char* key, bool value)
{
    SetObject(key, PropertyList::NewBoolean(value));
}

void UserDefaults::SetString(const char* key, const std::string& value)
{
    SetObject(key, PropertyList::NewString(value.c_str()));
}

bool UserDefaults::ValueForKey(const char* key, DefaultsObject& out)
{
    out = DefaultsObject();
    if (key == nullptr)
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    const PlistNode node = m_Values.Root().Get(key);
    switch (node.Type())
    {
    case PlistType::None:
        return false;
    case PlistType::Integer:
        out.kind = DefaultsObject::Kind::Number;
        out.typeCode = 'q';
        node.GetInteger(out.integerValue);
        out.realValue = double(out.integerValue);
        return true;
    case PlistType::Boolean:
    {
        bool flag = false;
        node.GetBoolean(flag);
        out.kind = DefaultsObject::Kind::Number;
        out.typeCode = 'c';
        out.integerValue = flag ? 1 : 0;
        out.realValue = double(out.integerValue);
        return true;
    }
    case PlistType::Real:
        out.kind = DefaultsObject::Kind::Number;
        out.typeCode = 'd';
        node.GetReal(out.realValue);
        out.integerValue = UserDefaultsRealToInteger(out.realValue);
        return true;
    case PlistType::String:
        out.kind = DefaultsObject::Kind::String;
        node.GetString(out.text);
        return true;
    default:
        out.kind = DefaultsObject::Kind::Other;
        return true;
    }
}

void UserDefaults::RemoveObjectForKey(const char* key)
{
    if (key == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    LoadLocked();
    if (!m_Values.Root().Get(key).IsNull())
    {
        plist_dict_remove_item(static_cast<plist_t>(m_Values.Root().Raw()), key);
        m_Changed = true;
    }
}

bool UserDefaults::Synchronize()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Changed)
        return true;
    LoadLocked();
    if (m_Path.empty())
    {
        SystemLog("The defaults store has no place to be saved (no home folder)");
        return false;
    }
    const size_t slash = m_Path.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(m_Path.substr(0, slash)))
    {
        SystemLog("Could not make the folder of the defaults store '%s'", m_Path.c_str());
        return false;
    }
    if (m_Unreadable)
    {
        // What could not be read is kept beside the new file rather than replaced.
        const std::string aside = m_Path + ".unreadable";
        if (rename(m_Path.c_str(), aside.c_str()) != 0 && errno != ENOENT)
        {
            SystemLog("Could not set the unreadable defaults store '%s' aside", m_Path.c_str());
            return false;
        }
        m_Unreadable = false;
    }
    char* bytes = nullptr;
    uint32_t length = 0;
    plist_to_bin(static_cast<plist_t>(m_Values.Root().Raw()), &bytes, &length);
    const bool written = bytes != nullptr && WriteWholeFile(m_Path, bytes, length);
    std::free(bytes);
    m_Changed = !written;
    if (!written)
        SystemLog("Could not save the defaults store '%s'", m_Path.c_str());
    return written;
}

bool IsWellFormedUtf8(const char* text, size_t length) noexcept
{
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;)
    {
        const unsigned char c = s[i];
        size_t count = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF)
            count = 1;
        else if (c >= 0xE0 && c <= 0xEF)
        {
            count = 2;
            low = c == 0xE0 ? 0xA0 : 0x80;
            high = c == 0xED ? 0x9F : 0xBF;
        }
        else if (c >= 0xF0 && c <= 0xF4)
        {
            count = 3;
            low = c == 0xF0 ? 0x90 : 0x80;
            high = c == 0xF4 ? 0x8F : 0xBF;
        }
        else
            return false;
        if (length - i <= count || s[i + 1] < low || s[i + 1] > high)
            return false;
        for (size_t k = 2; k <= count; ++k)
        {
            if ((s[i + k] & 0xC0) != 0x80)
                return false;
        }
        i += count + 1;
    }
    return true;
}

} // namespace host
