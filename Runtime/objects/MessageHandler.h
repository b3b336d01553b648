#pragma once
// Named engine messages and their dispatch to the classes that handle them.
//
// Definition, numbering, handler registration and resolving run on the main thread during
// start-up; sending runs on the main thread. Nothing here is locked.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/objects/DynamicBitset.h"
#include "Runtime/objects/TypeManager.h"

namespace System
{
class Object;
}

class MessageIdentifier
{
public:
    enum Options
    {
        kSendToScripts = 1,
        kOnlyWhileEnabled = 4,
        kNumberedFirst = 8, // numbered first; reported in the per-script 32-bit mask
    };

    // Static initialisers only: the identifier joins the global message list.
    MessageIdentifier(const char* name, int options, const TypeRTTI* parameterType = nullptr,
                      const char* scriptParamName = nullptr) noexcept;
    MessageIdentifier(const MessageIdentifier&) = delete;
    MessageIdentifier& operator=(const MessageIdentifier&) = delete;

    static dynamic_array<MessageIdentifier*>& GetMessageIdentifiers() noexcept;
    static int GetMaskedMessageCount() noexcept;

    const char* messageName;
    const char* scriptParamName;
    int32_t messageID;
    const TypeRTTI* parameterType;
    int32_t options;
};

struct MessageData
{
    const TypeRTTI* type = nullptr;
    int64_t data = 0; // an int, float or bool value, or a pointer
    System::Object* scriptingObject = nullptr;
};

typedef void (*MessageHandlerFunction)(void* receiver, int messageIndex, MessageData* data);
typedef bool (*CanHandleMessageFunction)(void* receiver, int messageIndex, MessageData* data);

struct MessageForwarder
{
    dynamic_array<MessageHandlerFunction> handlers;
    dynamic_array<const TypeRTTI*> parameterTypes;
    MessageHandlerFunction generalHandler = nullptr;
    CanHandleMessageFunction canHandle = nullptr;
};

class MessageHandler
{
public:
    MessageHandler() noexcept = default;
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    static MessageHandler& Get() noexcept;

    void Initialize(TypeManager* typeManager, const TypeRTTI* objectType) noexcept;
    const MessageIdentifier& MessageIDToMessageIdentifier(int messageID) const noexcept;
    void RegisterMessageCallback(const TypeRTTI* type, const MessageIdentifier& message,
                                 MessageHandlerFunction handler, const TypeRTTI* parameterType) noexcept;
    void RegisterAllMessagesCallback(const TypeRTTI* type, MessageHandlerFunction handler,
                                     CanHandleMessageFunction canHandle) noexcept;
    void ResolveCallbacks() noexcept;
    bool HasMessageCallback(uint32_t classIndex, const MessageIdentifier& message) const noexcept
    {
        return m_SupportedMessages.test(classIndex + size_t(m_ClassCount) * size_t(message.messageID));
    }
    void HandleMessage(void* receiver, uint32_t classIndex, const MessageIdentifier& message,
                       MessageData* data) noexcept;
    bool WillHandleMessage(void* receiver, uint32_t classIndex, const MessageIdentifier& message) noexcept;
    void Cleanup() noexcept;

    int32_t GetClassCount() const noexcept { return m_ClassCount; }
    int32_t GetMessageCount() const noexcept { return m_MessageCount; }

private:
    void GrowForwarders(uint32_t classIndex) noexcept;

    TypeManager* m_TypeManager = nullptr;
    const TypeRTTI* m_ObjectType = nullptr;
    DynamicBitset m_SupportedMessages{kMemPermanent};
    dynamic_array<MessageForwarder> m_Forwarders{kMemPermanent};
    int32_t m_ClassCount = 0;
    int32_t m_MessageCount = 0;
};
