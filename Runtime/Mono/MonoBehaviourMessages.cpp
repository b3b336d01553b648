#include "Runtime/Mono/MonoBehaviourMessages.h"

#include "Platform/morlat/Class.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/MessageHandler.h"

namespace
{
// A value argument converted to the parameter's primitive type lives here during the call.
union ConvertedPrimitive
{
    double r8;
    float r4;
    int32_t i4;
};

bool IsPrimitiveTypeCode(int code) noexcept
{
    return code >= morlat::kTypeBoolean && code <= morlat::kTypeR8;
}

// The pointer the runtime takes for the parameter, or null when no simple conversion passes the
// argument (the reflection helper then calls the method).
void* ConvertArgumentForParameter(MorlatMethod* method, MorlatObject* argument,
                                  ConvertedPrimitive& converted) noexcept
{
    const MorlatType* parameter = morlat_method_get_param(method, 0);
    const int code = morlat_type_get_type(parameter);
    MorlatClass* parameterClass = morlat_type_get_class(parameter);
    MorlatClass* argumentClass = morlat_object_get_class(argument);
    const int argumentCode = argumentClass != nullptr ? int(argumentClass->elementTypeCode) : 0;
    const bool argumentIsBoxedPrimitive =
        argumentClass != nullptr && argumentClass->IsValueType() && IsPrimitiveTypeCode(argumentCode);

    if (IsPrimitiveTypeCode(code))
    {
        if (!argumentIsBoxedPrimitive)
            return nullptr;
        void* value = morlat_object_unbox(argument);
        if (argumentCode == code)
            return value;
        if (code == morlat::kTypeR8 && argumentCode == morlat::kTypeR4)
            converted.r8 = double(*static_cast<const float*>(value));
        else if (code == morlat::kTypeR8 && argumentCode == morlat::kTypeI4)
            converted.r8 = double(*static_cast<const int32_t*>(value));
        else if (code == morlat::kTypeR4 && argumentCode == morlat::kTypeR8)
            converted.r4 = float(*static_cast<const double*>(value));
        else if (code == morlat::kTypeR4 && argumentCode == morlat::kTypeI4)
            converted.r4 = float(*static_cast<const int32_t*>(value));
        else if (code == morlat::kTypeI4 && argumentCode == morlat::kTypeR8)
            converted.i4 = int32_t(*static_cast<const double*>(value));
        else if (code == morlat::kTypeI4 && argumentCode == morlat::kTypeR4)
            converted.i4 = int32_t(*static_cast<const float*>(value));
        else
            return nullptr;
        return &converted;
    }
    switch (code)
    {
    case morlat::kTypeString:
        return argumentCode == morlat::kTypeString ? argument : nullptr;
    case morlat::kTypeValueType:
        return argumentClass == parameterClass ? morlat_object_unbox(argument) : nullptr;
    case morlat::kTypeClass:
        return morlat_class_is_subclass_of(argumentClass, parameterClass, false) ? argument : nullptr;
    case morlat::kTypeObject:
        return argument;
    default:
        return nullptr;
    }
}

void LogArgumentCountMismatch(MonoBehaviour& behaviour, MorlatMethod* method, const char* form,
                              uint32_t count) noexcept
{
    const char* name = morlat_method_get_name(method);
    core::string text = FormatString("Failed to call function %s of class %s\n", name,
                                     behaviour.GetScriptClassName().c_str());
    text += FormatString(form, name, int(count));
    LogMessage(text.c_str(), 0, "", __LINE__, kError, behaviour.GetInstanceID(), 0, nullptr);
}

const MessageIdentifier* MessageAtIndex(int messageIndex) noexcept
{
    const dynamic_array<MessageIdentifier*>& messages = MessageIdentifier::GetMessageIdentifiers();
    if (messageIndex < 0 || size_t(messageIndex) >= messages.size())
        return nullptr;
    return messages[size_t(messageIndex)];
}
} // namespace

MorlatObject* CallMethodWithOptionalArgument(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                             MorlatObject* argument, MorlatException** exception) noexcept
{
    *exception = nullptr;
    MorlatObject* twin = behaviour.GetInstance();
    if (twin == nullptr || method.IsNull())
        return nullptr;
    const uint32_t count = morlat_method_get_param_count(method.method);
    ScriptingInvocation invocation(twin, method);
    invocation.logException = false;
    if (count == 0)
        return invocation.Invoke(exception);
    if (argument == nullptr)
    {
        LogArgumentCountMismatch(behaviour, method.method,
                                 "Calling function %s with no parameters but the function requires %d.",
                                 count);
        return nullptr;
    }
    if (count > 1)
    {
        LogArgumentCountMismatch(behaviour, method.method,
                                 "Calling function %s with 1 parameter but the function requires %d.", count);
        return nullptr;
    }
    ConvertedPrimitive converted{};
    if (void* passed = ConvertArgumentForParameter(method.method, argument, converted))
    {
        void* arguments[1] = {passed};
        return morlat_runtime_invoke(method.method, twin, arguments, exception);
    }
    const CoreScriptingClasses* core = TryGetCoreScriptingClasses();
    if (core == nullptr || core->invokeMember.IsNull())
        return nullptr;
    ScriptingInvocation fallback(core->invokeMember);
    fallback.logException = false;
    fallback.AddObject(twin);
    fallback.AddString(morlat_method_get_name(method.method));
    fallback.AddObject(argument);
    return fallback.Invoke(exception);
}

MorlatObject* CallMethodAndStartCoroutine(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                          MorlatObject* argument) noexcept
{
    MorlatException* exception = nullptr;
    MorlatObject* result = CallMethodWithOptionalArgument(behaviour, method, argument, &exception);
    if (exception != nullptr)
    {
        LogManagedException(exception, behaviour.GetInstanceID(), nullptr);
        return nullptr;
    }
    if (result == nullptr)
        return nullptr;
    return StartCoroutineFromResultOfBehaviour(behaviour, method, result);
}

void HandleMonoBehaviourMessage(void* receiver, int messageIndex, MessageData* data)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    const int32_t slot = kBuiltinScriptMessageCount + messageIndex;
    const MessageIdentifier* message = MessageAtIndex(messageIndex);
    if (message == nullptr || !behaviour.IsBound() || !behaviour.HasMethod(slot))
        return;
    if (!behaviour.GetEnabled() && (message->options & MessageIdentifier::kOnlyWhileEnabled) != 0)
        return;
    const ScriptingMethodPtr method = behaviour.GetMethods()[slot].method;
    ScriptingInvocation invocation(behaviour.GetInstance(), method);
    invocation.objectInstanceIDContextForException = behaviour.GetInstanceID();

    const TypeRTTI* type = data != nullptr ? data->type : nullptr;
    if (type == nullptr || type == &NonObjectType::Void)
    {
    }
    else if (type == &NonObjectType::Int)
        invocation.AddInt(int32_t(data->data));
    else if (type == &NonObjectType::Float)
    {
        const int32_t bits = int32_t(data->data);
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        invocation.AddFloat(value);
    }
    else if (type == &NonObjectType::Bool)
        invocation.AddBoolean(data->data != 0);
    else if (type == &NonObjectType::MonoObject)
    {
        MorlatObject* object = data->scriptingObject;
        if (object != nullptr && morlat_method_get_param_count(method.method) > 0)
        {
            MorlatClass* expected = morlat_type_get_class(morlat_method_get_param(method.method, 0));
            MorlatClass* actual = morlat_object_get_class(object);
            if (!morlat_class_is_subclass_of(actual, expected, true))
            {
                LogMessage(
                    FormatString("%s couldn't be called because the expected parameter %s doesn't match %s.",
                                 morlat_method_get_name(method.method), morlat_class_get_name(expected),
                                 morlat_class_get_name(actual))
                        .c_str(),
                    0, "", __LINE__, kError, behaviour.GetInstanceID(), 0, nullptr);
                return;
            }
        }
        invocation.AddObject(object);
    }
    else if (type == &NonObjectType::Collision || type == &NonObjectType::Collision2D)
    {
        // The physics modules make the managed collision objects; without them nothing is sent.
        return;
    }
    else
    {
        Object* native = reinterpret_cast<Object*>(static_cast<intptr_t>(data->data));
        invocation.AddObject(ScriptingWrapperForInstanceID(native != nullptr ? native->GetInstanceID() : 0));
    }
    invocation.AdjustArgumentCount();
    MorlatException* exception = nullptr;
    MorlatObject* result = invocation.Invoke(&exception);
    if (exception == nullptr && result != nullptr)
        StartCoroutineFromResultOfBehaviour(behaviour, method, result);
}

bool CanHandleMonoBehaviourMessage(void* receiver, int messageIndex, MessageData*)
{
    MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(static_cast<Object*>(receiver));
    return behaviour.IsBound() && behaviour.HasMethod(kBuiltinScriptMessageCount + messageIndex);
}

uint32_t GetSupportedMessagesOfBehaviour(MonoBehaviour& behaviour) noexcept
{
    if (!behaviour.IsBound())
        return 0;
    uint32_t mask = 0;
    const dynamic_array<MessageIdentifier*>& messages = MessageIdentifier::GetMessageIdentifiers();
    for (size_t i = 0; i < messages.size(); ++i)
    {
        const MessageIdentifier& message = *messages[i];
        const int required = MessageIdentifier::kSendToScripts | MessageIdentifier::kNumberedFirst;
        if ((message.options & required) != required)
            continue;
        if (behaviour.HasMethod(kBuiltinScriptMessageCount + int32_t(i)))
            mask |= 1u << (uint32_t(message.messageID) % 32u);
    }
    return mask;
}

void RegisterMonoBehaviourMessageHandlers() noexcept
{
    MessageHandler::Get().RegisterAllMessagesCallback(
        MonoBehaviour::GetTypeStatic(), &HandleMonoBehaviourMessage, &CanHandleMonoBehaviourMessage);
}

// ---------------------------------------------------------------------------------------------
// Coroutine hand-over

MorlatObject* StartCoroutineFromResultOfBehaviour(MonoBehaviour& behaviour, ScriptingMethodPtr method,
                                                  MorlatObject* result) noexcept
{
    // The pending record stays the coroutine code's; no caller here needs more than the start.
    StartCoroutineFromResult(behaviour, method, result);
    return nullptr;
}

void StopAllCoroutinesOfBehaviour(MonoBehaviour& behaviour) noexcept
{
    StopAllCoroutines(behaviour);
}
