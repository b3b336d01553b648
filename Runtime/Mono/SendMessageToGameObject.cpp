#include "Runtime/Mono/SendMessageToGameObject.h"

#include <cstdio>
#include <exception>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourMessages.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"

namespace
{
enum : int32_t
{
    kMonoBehaviourClassID = 114,
};
enum : uint32_t
{
    kRefuseSendMessageFlag = 4, // set while objects awake, check consistency or validate
};

bool IsScriptBehaviourTypeIndex(int32_t typeIndex, const TypeRTTI& behaviourType) noexcept
{
    return uint32_t(typeIndex) - behaviourType.runtimeTypeIndex < behaviourType.descendantCount;
}

// The message line without a managed stack, so the channel reports the same with or without the
// engine's stack-trace utility; logged as a script exception and error.
void LogReceiverException(MorlatException* exception, int32_t instanceID) noexcept
{
    const char* className = morlat_class_get_name(morlat_object_get_class(exception));
    char* text = nullptr;
    try
    {
        morlat::Ref<System::String> message = exception->get_Message();
        if (message.Get() != nullptr)
        {
            const int32_t length = message->get_Length();
            text = static_cast<char*>(VEMRO_MALLOC(kMemTempAlloc, size_t(length) * 3 + 1));
            if (text != nullptr)
                text[morlat::Utf16ToUtf8(message->Chars(), size_t(length), text)] = '\0';
        }
    }
    catch (...)
    {
        // A message getter that throws leaves the report with the class name alone.
    }
    const size_t size = std::snprintf(nullptr, 0, "%s: %s", className, text != nullptr ? text : "") + 1;
    char* line = static_cast<char*>(VEMRO_MALLOC(kMemTempAlloc, size));
    if (line != nullptr)
    {
        std::snprintf(line, size, "%s: %s", className, text != nullptr ? text : "");
        LogMessage(line, 0, "", __LINE__, kScriptingException | kScriptingError, instanceID, 0, nullptr);
        VEMRO_FREE(kMemTempAlloc, line);
    }
    if (text != nullptr)
        VEMRO_FREE(kMemTempAlloc, text);
}

void LogParameterMismatch(const char* methodName, const char* className, bool withValue, uint32_t required,
                          int32_t instanceID) noexcept
{
    core::string text = FormatString("Failed to call function %s of class %s\n", methodName, className);
    if (withValue)
        text += FormatString("Calling function %s with 1 parameter but the function requires %d.", methodName,
                             int(required));
    else
        text += FormatString("Calling function %s with no parameters but the function requires %d.",
                             methodName, int(required));
    LogMessage(text.c_str(), 0, "", __LINE__, kError, instanceID, 0, nullptr);
}

// One behaviour's call; the method takes the value when it has a parameter and is called bare
// when it has none.
// A result that is an enumerator runs on as a coroutine of a scripted behaviour.
void InvokeMessage(MorlatMethod* method, ScriptingObjectPtr* instance, const char* methodName,
                   ScriptingObjectPtr* value, Vemro::Component& behaviour) noexcept
{
    const int32_t behaviourID = behaviour.GetInstanceID();
    const uint32_t parameterCount = morlat_method_get_param_count(method);
    if (parameterCount > 1)
    {
        LogParameterMismatch(methodName, morlat_class_get_name(morlat_object_get_class(instance)),
                             value != nullptr, parameterCount, behaviourID);
        return;
    }
    MorlatException* exception = nullptr;
    MorlatObject* arguments[1] = {value};
    MorlatObject* result =
        morlat_runtime_invoke_convert_args(method, instance, arguments, int(parameterCount), &exception);
    if (exception != nullptr)
    {
        LogReceiverException(exception, behaviourID);
        return;
    }
    if (result != nullptr && behaviour.IsDerivedFrom(MonoBehaviour::GetTypeStatic()))
    {
        ScriptingMethodPtr called;
        called.method = method;
        StartCoroutineFromResultOfBehaviour(static_cast<MonoBehaviour&>(behaviour), called, result);
    }
}
} // namespace

bool SendMessageToGameObject(GameObject& gameObject, const char* methodName,
                             ScriptingObjectPtr* value) noexcept
{
    if (!gameObject.IsActive())
        return false;
    if ((GetDisableImmediateDestructionFlags() & kRefuseSendMessageFlag) != 0)
        LogMessage("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", 0, "",
                   __LINE__, kScriptingWarning, gameObject.GetInstanceID(), 0, nullptr);

    const TypeRTTI* behaviourType = GetTypeManager().ClassIDToRTTI(kMonoBehaviourClassID);
    if (behaviourType == nullptr || behaviourType->runtimeTypeIndex == kRuntimeTypeIndexUnassigned)
        return false;

    const int32_t gameObjectID = gameObject.GetInstanceID();
    bool received = false;
    // The component list is read again after every call: a script may add or remove components.
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        if (!IsScriptBehaviourTypeIndex(gameObject.GetComponentTypeIndexAtIndex(i), *behaviourType))
            continue;
        Vemro::Component* behaviour = gameObject.GetComponentPtrAtIndex(i);
        if (behaviour == nullptr)
            continue;
        ScriptingObjectPtr* instance = behaviour->GetManagedTwinHandle().Resolve();
        if (instance == nullptr)
            continue;
        MorlatMethod* method =
            morlat_class_get_method_from_name(morlat_object_get_class(instance), methodName, -1);
        if (method == nullptr)
            continue;
        received = true;
        InvokeMessage(method, instance, methodName, value, *behaviour);
        // The call may have destroyed the game object (and with it `gameObject`).
        InstanceIDMap* map = Object::GetInstanceIDMap();
        if (map == nullptr || map->find(gameObjectID) == map->end())
            return true;
    }
    return received;
}
