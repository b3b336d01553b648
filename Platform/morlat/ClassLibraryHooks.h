#pragma once
// What the class library (Platform/morlat/corlib, built above this runtime) lends the runtime
// below it: the text of boxed numbers and enums, which needs its cultures and number formats, and
// the registration of its classes, so lookups by name find them from start-up. The library
// installs its hooks from a static initialiser; without it a boxed value shows its type's name
// and the library's classes are registered on first use.
#include "Platform/morlat/Ref.h"

namespace morlat
{

struct ClassLibraryHooks
{
    // Registers the library's classes; runs inside morlat_init, after the core classes.
    void (*registerClasses)() noexcept;
    // The default text of a box (a primitive or an enum); may raise a managed exception.
    Ref<System::String> (*formatBoxedValue)(System::Object* box);
    // The default equality and hash of a box whose type defines none of its own: by class and
    // value, as the library's collections compare them.
    bool (*equalsBoxedValue)(System::Object* box, System::Object* other);
    int32_t (*hashBoxedValue)(System::Object* box);
};

void InstallClassLibraryHooks(const ClassLibraryHooks& hooks) noexcept;

// Libraries built over the class library (Platform/morlat/system) add their own registration,
// from a static initialiser as well; each runs once inside morlat_init, after the class
// library's, in the order added. False when the small fixed table is full, which is a build fault.
bool AddLibraryClassRegistration(void (*registerClasses)() noexcept) noexcept;

// Runs the installed registrations, the class library's first.
void RegisterClassLibraryClasses() noexcept;

// The text of a boxed value through the installed hook, else its type's name.
Ref<System::String> BoxedValueToString(System::Object* box);
// The default equality and hash of a boxed value through the installed hooks, else by identity.
bool BoxedValueEquals(System::Object* box, System::Object* other);
int32_t BoxedValueHashCode(System::Object* box);

} // namespace morlat
