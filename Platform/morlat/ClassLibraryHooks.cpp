#include "Platform/morlat/ClassLibraryHooks.h"

#include <atomic>

#include "Platform/morlat/String.h"

namespace morlat
{
namespace
{

// Set from a static initialiser, before any thread exists; atomics keep later readers honest.
std::atomic<void (*)() noexcept> g_RegisterLibraryClasses{nullptr};
std::atomic<Ref<System::String> (*)(System::Object*)> g_FormatBoxedValue{nullptr};

} // namespace

void InstallClassLibraryHooks(const ClassLibraryHooks& hooks) noexcept
{
    g_RegisterLibraryClasses.store(hooks.registerClasses, std::memory_order_release);
    g_FormatBoxedValue.store(hooks.formatBoxedValue, std::memory_order_release);
}

void RegisterClassLibraryClasses() noexcept
{
    if (auto registerClasses = g_RegisterLibraryClasses.load(std::memory_order_acquire))
        registerClasses();
}

Ref<System::String> BoxedValueToString(System::Object* box)
{
    if (auto format = g_FormatBoxedValue.load(std::memory_order_acquire))
        return format(box);
    return System::String::FromUtf8(GetClassFullName(box->GetClass()));
}

} // namespace morlat
