#include "Platform/morlat/ClassLibraryHooks.h"

#include <atomic>
#include <cstdint>

#include "Platform/morlat/String.h"

namespace morlat
{
namespace
{

// Set from a static initialiser, before any thread exists; atomics keep later readers honest.
std::atomic<void (*)() noexcept> g_RegisterLibraryClasses{nullptr};
std::atomic<Ref<System::String> (*)(System::Object*)> g_FormatBoxedValue{nullptr};
std::atomic<bool (*)(System::Object*, System::Object*)> g_EqualsBoxedValue{nullptr};
std::atomic<int32_t (*)(System::Object*)> g_HashBoxedValue{nullptr};

// Constant-initialised, so a library's static initialiser may add itself before this file's own
// initialisers have run.
constexpr uint32_t kMaxLibraryRegistrations = 8;
std::atomic<void (*)() noexcept> g_LibraryRegistrations[kMaxLibraryRegistrations]{};
std::atomic<uint32_t> g_LibraryRegistrationCount{0};

} // namespace

void InstallClassLibraryHooks(const ClassLibraryHooks& hooks) noexcept
{
    g_RegisterLibraryClasses.store(hooks.registerClasses, std::memory_order_release);
    g_FormatBoxedValue.store(hooks.formatBoxedValue, std::memory_order_release);
    g_EqualsBoxedValue.store(hooks.equalsBoxedValue, std::memory_order_release);
    g_HashBoxedValue.store(hooks.hashBoxedValue, std::memory_order_release);
}

bool AddLibraryClassRegistration(void (*registerClasses)() noexcept) noexcept
{
    uint32_t slot = g_LibraryRegistrationCount.load(std::memory_order_relaxed);
    do
    {
        if (slot >= kMaxLibraryRegistrations)
            return false;
    } while (!g_LibraryRegistrationCount.compare_exchange_weak(slot, slot + 1, std::memory_order_relaxed));
    g_LibraryRegistrations[slot].store(registerClasses, std::memory_order_release);
    return true;
}

void RegisterClassLibraryClasses() noexcept
{
    if (auto registerClasses = g_RegisterLibraryClasses.load(std::memory_order_acquire))
        registerClasses();
    uint32_t count = g_LibraryRegistrationCount.load(std::memory_order_acquire);
    for (uint32_t i = 0; i < count; ++i)
        if (auto registerLibrary = g_LibraryRegistrations[i].load(std::memory_order_acquire))
            registerLibrary();
}

Ref<System::String> BoxedValueToString(System::Object* box)
{
    if (auto format = g_FormatBoxedValue.load(std::memory_order_acquire))
        return format(box);
    return System::String::FromUtf8(GetClassFullName(box->GetClass()));
}

bool BoxedValueEquals(System::Object* box, System::Object* other)
{
    if (auto equals = g_EqualsBoxedValue.load(std::memory_order_acquire))
        return equals(box, other);
    return box == other;
}

int32_t BoxedValueHashCode(System::Object* box)
{
    if (auto hash = g_HashBoxedValue.load(std::memory_order_acquire))
        return hash(box);
    return box->System::Object::GetHashCode();
}

} // namespace morlat
