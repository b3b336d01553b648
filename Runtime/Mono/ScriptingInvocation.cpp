#include "Runtime/Mono/ScriptingInvocation.h"

#include <cstring>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/core/log/LogAssert.h"

bool ScriptingArguments::Reserve() noexcept
{
    if (m_Count < kMaxArgs)
        return true;
    if (m_Count == kMaxArgs)
        ErrorString("A scripting invocation takes at most 12 arguments; the call is skipped.");
    m_Count = kMaxArgs + 1;
    return false;
}

void ScriptingArguments::AddValue(int32_t type, const void* value, size_t size) noexcept
{
    if (!Reserve())
        return;
    m_Values[m_Count] = 0;
    std::memcpy(&m_Values[m_Count], value, size);
    m_Arguments[m_Count] = &m_Values[m_Count];
    m_Types[m_Count] = type;
    ++m_Count;
}

void ScriptingArguments::AddPointer(int32_t type, void* pointer) noexcept
{
    if (!Reserve())
        return;
    m_Arguments[m_Count] = pointer;
    m_Types[m_Count] = type;
    ++m_Count;
}

void ScriptingArguments::AddBoolean(bool value) noexcept
{
    const uint8_t byte = value ? 1 : 0;
    AddValue(ARGTYPE_BOOLEAN, &byte, 1);
}

void ScriptingArguments::AddInt(int32_t value) noexcept
{
    AddValue(ARGTYPE_INT, &value, sizeof(value));
}

void ScriptingArguments::AddFloat(float value) noexcept
{
    AddValue(ARGTYPE_FLOAT, &value, sizeof(value));
}

void ScriptingArguments::AddString(const char* utf8) noexcept
{
    AddPointer(ARGTYPE_STRING, morlat_string_new_wrapper(utf8 != nullptr ? utf8 : ""));
}

void ScriptingArguments::AddScriptingString(System::String* value) noexcept
{
    AddPointer(ARGTYPE_STRING, value);
}

void ScriptingArguments::AddObject(MorlatObject* value) noexcept
{
    AddPointer(ARGTYPE_OBJECT, value);
}

void ScriptingArguments::AddStruct(void* value) noexcept
{
    AddPointer(ARGTYPE_STRUCT, value);
}

void ScriptingArguments::AddArray(System::Array* value) noexcept
{
    AddPointer(ARGTYPE_ARRAY, value);
}

void ScriptingArguments::AddEnum(int32_t value) noexcept
{
    AddValue(ARGTYPE_ENUM, &value, sizeof(value));
}

void ScriptingArguments::AddInt64(int64_t value) noexcept
{
    AddValue(ARGTYPE_INT64, &value, sizeof(value));
}

void ScriptingArguments::AddIntPtr(void* value) noexcept
{
    AddValue(ARGTYPE_INTPTR, &value, sizeof(value));
}

void ScriptingArguments::AddOutReference(MorlatObject** target) noexcept
{
    AddPointer(ARGTYPE_OUT_REFERENCE, target);
}

void ScriptingArguments::CopyFrom(const ScriptingArguments& other) noexcept
{
    m_Count = other.m_Count;
    const int count = other.GetCount();
    for (int i = 0; i < count; ++i)
    {
        m_Types[i] = other.m_Types[i];
        m_Values[i] = other.m_Values[i];
        const bool inSlot = other.m_Arguments[i] == &other.m_Values[i];
        m_Arguments[i] = inSlot ? static_cast<void*>(&m_Values[i]) : other.m_Arguments[i];
    }
}

ScriptingInvocation::ScriptingInvocation(MorlatObject* receiver, const char* methodName) noexcept
    : object(receiver)
{
    method.method = FindMethodInClassHierarchy(morlat_object_get_class(receiver), methodName, -1, 0);
}

ScriptingInvocation::ScriptingInvocation(MorlatClass* klass, const char* methodName) noexcept
{
    method.method = FindMethodInClassHierarchy(klass, methodName, -1, 0);
}

ScriptingInvocation::ScriptingInvocation(ScriptingImageList images, const char* assembly,
                                         const char* namespaze, const char* klass,
                                         const char* methodName) noexcept
    : method(FindScriptingMethod(images, assembly, namespaze, klass, methodName))
{
}

MorlatObject* ScriptingInvocation::Invoke(MorlatException** exception) noexcept
{
    *exception = nullptr;
    if (Overflowed())
        return nullptr;
    void* receiver = object != nullptr ? static_cast<void*>(object) : valueReceiver;
    MorlatObject* result = morlat_runtime_invoke(method.method, receiver, InArgs(), exception);
    if (*exception == nullptr)
        return result;
    if (logException)
        LogManagedException(*exception, objectInstanceIDContextForException, nullptr);
    return nullptr;
}

MorlatObject* ScriptingInvocation::InvokeIfArgumentsMatch(MorlatException** exception) noexcept
{
    *exception = nullptr;
    if (Overflowed() || uint32_t(GetCount()) != morlat_method_get_param_count(method.method))
        return nullptr;
    return Invoke(exception);
}

bool ScriptingInvocation::InvokeBool(MorlatException** exception) noexcept
{
    MorlatObject* result = Invoke(exception);
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<const bool*>(morlat_object_unbox(result));
}

int32_t ScriptingInvocation::InvokeInt(MorlatException** exception) noexcept
{
    MorlatObject* result = Invoke(exception);
    if (*exception != nullptr || result == nullptr)
        return 0;
    return *static_cast<const int32_t*>(morlat_object_unbox(result));
}

System::String* ScriptingInvocation::InvokeString(MorlatException** exception) noexcept
{
    return static_cast<System::String*>(Invoke(exception));
}

void ScriptingInvocation::AdjustArgumentCount() noexcept
{
    const int32_t parameters = int32_t(morlat_method_get_param_count(method.method));
    if (!Overflowed() && GetCount() > parameters)
        SetCount(parameters);
}
