#pragma once
// The root of managed objects and the class macro every managed class declares itself with.
//
// A managed object lives on the collector's heap: {vtable pointer, class pointer} (16 bytes),
// then its fields. The memory starts zeroed, so fields start at zero or null. Managed classes are
// trivially destructible (the collector runs no destructors) and hold only primitives, enums,
// value structs, Ref<T>, strings, arrays and managed collections; native resources are a pointer
// field released by Finalize or Dispose.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Platform/morlat/Class.h"

namespace morlat
{
template <class T>
class Ref;
template <class T>
class ClassBuilder;

// The class the object under construction on this thread belongs to. New<T> sets it before the
// C++ constructor runs and System::Object's constructor copies it into the header, so type tests
// are right inside base constructors already. constinit lets every use reach it directly instead
// of through the wrapper that would run a dynamic initialiser.
extern thread_local constinit Class* t_ConstructingClass;

struct ConstructingClassScope
{
    Class* previous;
    explicit ConstructingClassScope(Class* klass) noexcept : previous(t_ConstructingClass)
    {
        t_ConstructingClass = klass;
    }
    ~ConstructingClassScope() { t_ConstructingClass = previous; }
    ConstructingClassScope(const ConstructingClassScope&) = delete;
    ConstructingClassScope& operator=(const ConstructingClassScope&) = delete;
};

// Zeroed collector memory for one object of the class (size taken from the record unless given).
// Null when the heap is exhausted. Registers the finalizer of classes that have one.
void* AllocateObjectMemory(Class* klass, size_t size) noexcept;

// Raised for a failed allocation in managed code.
[[noreturn]] void RaiseOutOfMemory();
} // namespace morlat

namespace System
{
class String;

class Object
{
public:
    using Base = void;
    static morlat::Class* StaticClass() noexcept;

    explicit Object(morlat::RawInit) noexcept : klass_(morlat::t_ConstructingClass) {}
    Object() noexcept : klass_(morlat::t_ConstructingClass) {}
    // Managed objects are reached through Ref<T>; copying one would duplicate its identity.
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    morlat::Class* GetClass() const noexcept { return klass_; }

    // Runs on the "Finalizer" thread when the collector finds the object unreachable; only
    // classes that override it get a finalizer registered.
    virtual void Finalize() {}
    virtual int32_t GetHashCode();
    virtual bool Equals(morlat::Ref<Object> other);
    // The type's full name ("Game.Player", "Game.Outer+Inner"), unless a class says more.
    virtual morlat::Ref<String> ToString();

private:
    morlat::Class* klass_; // 8 bytes, at offset 8 after the vtable pointer
};

} // namespace System

static_assert(sizeof(System::Object) == 16, "the managed object header is {vtable, class}");
static_assert(std::is_trivially_destructible_v<System::Object>);

namespace morlat
{

template <class T>
concept ManagedClass = std::is_base_of_v<System::Object, T>;

template <class T>
void RawConstructThunk(void* memory)
{
    new (memory) T(RawInit{});
}

template <class T>
void DefaultConstructThunk(System::Object* object)
{
    ConstructingClassScope scope(object->GetClass());
    // Default-initialised, not value-initialised: `T()` would zero a class without a written
    // constructor first, and the bridge binds an engine object's twin before constructing it.
    new (object) T;
}

template <class T>
void RaiseThunk(System::Object* object);

// Fills a class's metadata from its registration block and its engine message methods
// (Metadata.h, which Ref.h brings in).
template <class T>
void DescribeThunk(Class* klass, ClassMetadata* metadata);

// Friend of every managed class, so registration reaches private members.
struct MemberAccess;

// The interfaces a class lists (MORLAT_INTERFACES); Owner tells a class's own list from the
// one it inherits.
template <class Owner, class... Interfaces>
struct InterfaceList;
template <class T, class Owner, class... Interfaces>
void FillInterfaces(ClassDefinition& d, InterfaceList<Owner, Interfaces...>*) noexcept;

template <class T>
constexpr bool OverridesFinalize()
{
    return !std::is_same_v<decltype(&T::Finalize), void (System::Object::*)()>;
}

// Exception classes inherit kMorlatExceptionClass from System.Exception.
template <class T>
constexpr bool IsExceptionClass()
{
    return requires
    {
        T::kMorlatExceptionClass;
    };
}

// Builds the record of a class declared with MORLAT_CLASS; called once, by T::StaticClass().
template <class T>
Class* DefineClass(const char* image, const char* namespaze, const char* name, uint32_t extraFlags = 0,
                   Class* declaringClass = nullptr, Class* genericDefinition = nullptr,
                   Class* const* genericArguments = nullptr, uint32_t genericArgumentCount = 0) noexcept
{
    static_assert(std::is_trivially_destructible_v<T>,
                  "managed classes must be trivially destructible: the collector runs no destructors");
    static_assert(std::is_base_of_v<System::Object, T>);
    ClassDefinition d{};
    d.image = image;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = T::Base::StaticClass();
    d.flags = extraFlags;
    if constexpr (requires { T::kMorlatClassFlags; })
        d.flags |= T::kMorlatClassFlags;
    if constexpr (OverridesFinalize<T>())
        d.flags |= kClassHasFinalizer;
    if constexpr (std::is_abstract_v<T>)
        d.flags |= kClassAbstract;
    else
        d.rawConstruct = &RawConstructThunk<T>;
    if constexpr (std::is_final_v<T>)
        d.flags |= kClassSealed;
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        d.defaultConstruct = &DefaultConstructThunk<T>;
    if constexpr (IsExceptionClass<T>())
    {
        d.flags |= kClassException;
        d.raise = &RaiseThunk<T>;
    }
    if constexpr (requires { typename T::MorlatInterfaces; })
        FillInterfaces<T>(d, static_cast<typename T::MorlatInterfaces*>(nullptr));
    d.declaringClass = declaringClass;
    d.genericDefinition = genericDefinition;
    d.genericArguments = genericArguments;
    d.genericArgumentCount = genericArgumentCount;
    d.describe = &DescribeThunk<T>;
    d.instanceSize = static_cast<uint32_t>(sizeof(T));
    return RegisterClass(d);
}

// Allocates and constructs a managed object; raises OutOfMemoryException when the heap is full.
template <ManagedClass T, class... Args>
Ref<T> New(Args&&... args);

} // namespace morlat

// Declares a managed class in its body:
//   class Player : public System::Object { MORLAT_CLASS(Player, System::Object, "Game", "", "Player") ... };
// It defines Base, StaticClass() and the raw constructor used for objects made without their
// managed constructor. Declare the managed constructors yourself (`Player() = default;` for the
// implicit one). Field initialisers in the body also run for raw construction, so managed field
// initialisers with side effects belong in the constructor.
#define MORLAT_CLASS(Self, BaseClass, imageName, namespaceName, className)                                   \
public:                                                                                                      \
    using Base = BaseClass;                                                                                  \
    static ::morlat::Class* StaticClass() noexcept                                                           \
    {                                                                                                        \
        static ::morlat::Class* const klass =                                                                \
            ::morlat::DefineClass<Self>(imageName, namespaceName, className);                                \
        return klass;                                                                                        \
    }                                                                                                        \
    explicit Self(::morlat::RawInit raw) noexcept : BaseClass(raw) {}                                        \
    friend struct ::morlat::MemberAccess;

// A class nested in Outer: found as "Outer/className", in Outer's image and namespace.
#define MORLAT_NESTED_CLASS(Self, BaseClass, Outer, className)                                               \
public:                                                                                                      \
    using Base = BaseClass;                                                                                  \
    static ::morlat::Class* StaticClass() noexcept                                                           \
    {                                                                                                        \
        static ::morlat::Class* const klass =                                                                \
            ::morlat::DefineClass<Self>(Outer::StaticClass()->image->name, Outer::StaticClass()->namespaze,  \
                                        className, 0, Outer::StaticClass());                                 \
        return klass;                                                                                        \
    }                                                                                                        \
    explicit Self(::morlat::RawInit raw) noexcept : BaseClass(raw) {}                                        \
    friend struct ::morlat::MemberAccess;

// Declares that the class has a registration block (MORLAT_DESCRIBE in its .cpp).
#define MORLAT_MEMBERS(Self) static void MorlatDescribe(::morlat::ClassBuilder<Self>& r)

// The interfaces a class implements besides its base's (list inherited interfaces too):
//   class Walker : public System::Object, public System::Collections::IEnumerator
//   { MORLAT_CLASS(...) MORLAT_INTERFACES(Walker, System::Collections::IEnumerator) ... };
#define MORLAT_INTERFACES(Self, ...) using MorlatInterfaces = ::morlat::InterfaceList<Self, __VA_ARGS__>

// Registration templates (DescribeThunk) must be visible wherever a class is defined.
#include "Platform/morlat/Ref.h"
