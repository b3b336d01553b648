#include "Platform/morlat/InternalCall.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"

namespace morlat
{
namespace
{

struct Registered
{
    const void* function;
    const std::type_info* type;
};

struct InternalCallTable
{
    std::mutex mutex;
    std::map<std::string, Registered, std::less<>> entries;
};

InternalCallTable& Table() noexcept
{
    static InternalCallTable* table = new InternalCallTable;
    return *table;
}

} // namespace

void AddInternalCall(const char* name, const void* function, const std::type_info* type) noexcept
{
    if (name == nullptr)
        return;
    InternalCallTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.entries[name] = Registered{function, type};
}

void RegisterInternalCalls(const InternalCallEntry* table, size_t count) noexcept
{
    for (size_t i = 0; i < count; ++i)
        AddInternalCall(table[i].name, table[i].function, table[i].type);
}

const void* ResolveInternalCall(const char* name, const std::type_info** type) noexcept
{
    if (type != nullptr)
        *type = nullptr;
    if (name == nullptr)
        return nullptr;
    InternalCallTable& t = Table();
    // Resolution happens once per wrapper: the lock costs nothing worth avoiding.
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.entries.find(std::string_view(name));
    if (it == t.entries.end())
    {
        const char* paren = std::strchr(name, '(');
        if (paren == nullptr)
            return nullptr;
        it = t.entries.find(std::string_view(name, static_cast<size_t>(paren - name)));
        if (it == t.entries.end())
            return nullptr;
    }
    if (type != nullptr)
        *type = it->second.type;
    return it->second.function;
}

void RaiseMissingInternalCall(const char* fullName)
{
    RaiseNew<System::MissingMethodException>(System::String::FromUtf8(fullName, std::strlen(fullName)));
}

void RaiseInternalCallTypeMismatch(const char* fullName)
{
    std::string message = std::string("Internal call ") + fullName + " is registered with another signature";
    RaiseNew<System::ExecutionEngineException>(System::String::FromUtf8(message));
}

} // namespace morlat
