#pragma once
// Calling a managed method from native code: a method, a receiver and up to twelve arguments
// prepared on the caller's stack, run through the runtime with the exception caught and, unless
// the caller turns logging off, logged with the managed stack. An invocation belongs to the
// thread that made it; that thread must be attached to the runtime. Nothing here allocates except
// the managed strings AddString makes.
#include <cstdint>

#include "Runtime/Mono/ScriptingClassLookup.h"

namespace System
{
class String;
class Array;
} // namespace System

class ScriptingArguments
{
public:
    static constexpr int kMaxArgs = 12;

    enum ArgType : int32_t
    {
        ARGTYPE_BOOLEAN = 0,
        ARGTYPE_INT = 1,
        ARGTYPE_FLOAT = 2,
        ARGTYPE_VALUE8 = 3,
        ARGTYPE_STRING = 4,
        ARGTYPE_OBJECT = 5,
        ARGTYPE_STRUCT = 6,
        ARGTYPE_ARRAY = 7,
        ARGTYPE_ENUM = 8,
        ARGTYPE_INT64 = 9,
        ARGTYPE_INTPTR = 10,
        ARGTYPE_VALUE8_COPY = 11,
        ARGTYPE_OUT_REFERENCE = 12,
    };

    ScriptingArguments() noexcept = default;
    // Value kinds point into the copy's own slots; reference kinds keep the reference.
    ScriptingArguments(const ScriptingArguments& other) noexcept { CopyFrom(other); }
    ScriptingArguments& operator=(const ScriptingArguments& other) noexcept
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }

    void AddBoolean(bool value) noexcept;
    void AddInt(int32_t value) noexcept;
    void AddFloat(float value) noexcept;
    // A managed string is made from the UTF-8 text.
    void AddString(const char* utf8) noexcept;
    void AddScriptingString(System::String* value) noexcept;
    void AddObject(MorlatObject* value) noexcept;
    // The caller's structure is passed by address and must outlive the call.
    void AddStruct(void* value) noexcept;
    void AddArray(System::Array* value) noexcept;
    void AddEnum(int32_t value) noexcept;
    void AddInt64(int64_t value) noexcept;
    void AddIntPtr(void* value) noexcept;
    // The managed reference the method stores through its out parameter lands in *target.
    void AddOutReference(MorlatObject** target) noexcept;

    // A thirteenth argument would write past the arrays: it is refused and logged, and the whole
    // call is skipped, since calling with an argument missing would do something else.
    bool Overflowed() const noexcept { return m_Count > kMaxArgs; }
    int32_t GetCount() const noexcept { return m_Count > kMaxArgs ? kMaxArgs : m_Count; }
    int32_t GetType(int index) const noexcept { return m_Types[index]; }
    void** InArgs() noexcept { return m_Arguments; }

protected:
    // A count above kMaxArgs marks a refused argument; the arrays hold the first twelve.
    void SetCount(int32_t count) noexcept { m_Count = count; }

private:
    bool Reserve() noexcept;
    void AddValue(int32_t type, const void* value, size_t size) noexcept;
    void AddPointer(int32_t type, void* pointer) noexcept;
    void CopyFrom(const ScriptingArguments& other) noexcept;

    // Only the first m_Count entries are ever read, so the arrays start unset: an invocation is
    // made for every message call and clearing 240 bytes each time would cost more than the call.
    uint64_t m_Values[kMaxArgs]; // 96 bytes: the values of value kinds
    void* m_Arguments[kMaxArgs]; // 96 bytes: what the runtime gets
    int32_t m_Types[kMaxArgs];   // 48 bytes
    int32_t m_Count = 0;         // 4 bytes
};
static_assert(sizeof(ScriptingArguments) == 96 + 96 + 48 + 4 + 4,
              "twelve slots, pointers and kinds, then the count");

class ScriptingInvocation : public ScriptingArguments
{
public:
    // Made for every message call: the cheap forms are inline.
    explicit ScriptingInvocation(ScriptingMethodPtr m) noexcept : method(m) {}
    ScriptingInvocation(MorlatObject* receiver, ScriptingMethodPtr m) noexcept : method(m), object(receiver)
    {
    }
    // An unboxed value-type receiver, used as the receiver while the object receiver is null.
    ScriptingInvocation(void* receiver, ScriptingMethodPtr m) noexcept : method(m), valueReceiver(receiver) {}
    // The method of that name, any parameter count, on the receiver's class or its bases.
    ScriptingInvocation(MorlatObject* receiver, const char* methodName) noexcept;
    ScriptingInvocation(MorlatClass* klass, const char* methodName) noexcept;
    ScriptingInvocation(ScriptingImageList images, const char* assembly, const char* namespaze,
                        const char* klass, const char* methodName) noexcept;

    // The raw result (a boxed value for value results); null when an exception was thrown, which
    // is then in `exception` and, with logging on, logged against the context object. An empty
    // method handle must not be invoked: callers test it first.
    MorlatObject* Invoke(MorlatException** exception) noexcept;
    MorlatObject* Invoke() noexcept
    {
        MorlatException* exception = nullptr;
        return Invoke(&exception);
    }
    // Calls only when the argument count equals the method's parameter count; null otherwise.
    MorlatObject* InvokeIfArgumentsMatch(MorlatException** exception) noexcept;
    bool InvokeBool(MorlatException** exception) noexcept;
    int32_t InvokeInt(MorlatException** exception) noexcept;
    System::String* InvokeString(MorlatException** exception) noexcept;
    // Drops arguments beyond the method's parameter count; adds none.
    void AdjustArgumentCount() noexcept;

    ScriptingMethodPtr method;
    MorlatObject* object = nullptr;
    void* valueReceiver = nullptr;
    int32_t objectInstanceIDContextForException = 0;
    bool logException = true;
};
