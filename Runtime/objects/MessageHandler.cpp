#include "Runtime/objects/MessageHandler.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"

namespace
{
dynamic_array<MessageIdentifier*>* gMessageList = nullptr;
MessageHandler gMessageHandler;

void FreeMessageList(void*)
{
    VEMRO_DELETE(gMessageList, kMemPermanent);
}
RuntimeInitializeAndCleanup gMessageListCleanup(nullptr, &FreeMessageList);

struct CStringLess
{
    bool operator()(const char* a, const char* b) const noexcept { return std::strcmp(a, b) < 0; }
};

void LogError(const core::string& text) noexcept
{
    LogMessage(text.c_str(), 0, "", __LINE__, kError, 0, 0, nullptr);
}

bool HasParameterTypeMismatch(const TypeRTTI* expected, const MessageIdentifier& message) noexcept
{
    return expected != nullptr && expected != message.parameterType;
}
} // namespace

MessageIdentifier::MessageIdentifier(const char* name, int options, const TypeRTTI* parameterType,
                                     const char* scriptParamName) noexcept
    : messageName(name), scriptParamName(scriptParamName), messageID(-1), parameterType(parameterType),
      options(options)
{
    GetMessageIdentifiers().push_back(this);
}

dynamic_array<MessageIdentifier*>& MessageIdentifier::GetMessageIdentifiers() noexcept
{
    if (gMessageList == nullptr)
        gMessageList = VEMRO_NEW(dynamic_array<MessageIdentifier*>, kMemPermanent)(kMemPermanent);
    return *gMessageList;
}

int MessageIdentifier::GetMaskedMessageCount() noexcept
{
    int count = 0;
    for (const MessageIdentifier* message : GetMessageIdentifiers())
        if (message->options & kNumberedFirst)
            ++count;
    return count;
}

MessageHandler& MessageHandler::Get() noexcept
{
    return gMessageHandler;
}

void MessageHandler::Initialize(TypeManager* typeManager, const TypeRTTI* objectType) noexcept
{
    m_TypeManager = typeManager;
    m_ObjectType = objectType;

    dynamic_array<MessageIdentifier*>& messages = MessageIdentifier::GetMessageIdentifiers();
    std::map<const char*, const MessageIdentifier*, CStringLess> firstByName;
    for (const MessageIdentifier* message : messages)
    {
        auto inserted = firstByName.emplace(message->messageName, message);
        if (inserted.second)
            continue;
        const MessageIdentifier* first = inserted.first->second;
        const bool sameScriptName =
            (first->scriptParamName == nullptr && message->scriptParamName == nullptr) ||
            (first->scriptParamName != nullptr && message->scriptParamName != nullptr &&
             std::strcmp(first->scriptParamName, message->scriptParamName) == 0);
        const core::string conflict = FormatString(
            "There are conflicting definitions of the message: %s. The parameter of one message has to "
            "be the same across all definitions of that message.",
            message->messageName);
        if (first->parameterType != message->parameterType)
            LogError(conflict);
        if (!sameScriptName)
            LogError(conflict);
        if (first->options != message->options)
            LogError(FormatString("There are conflicting options of the message: %s", message->messageName));
    }

    std::sort(messages.begin(), messages.end(),
              [](const MessageIdentifier* a, const MessageIdentifier* b)
              {
                  const bool aMasked = (a->options & MessageIdentifier::kNumberedFirst) != 0;
                  const bool bMasked = (b->options & MessageIdentifier::kNumberedFirst) != 0;
                  if (aMasked != bMasked)
                      return aMasked;
                  return std::strcmp(a->messageName, b->messageName) < 0;
              });
    for (size_t i = 0; i < messages.size(); ++i)
        messages[i]->messageID = int32_t(i);
}

const MessageIdentifier& MessageHandler::MessageIDToMessageIdentifier(int messageID) const noexcept
{
    return *MessageIdentifier::GetMessageIdentifiers()[size_t(messageID)];
}

void MessageHandler::GrowForwarders(uint32_t classIndex) noexcept
{
    size_t needed = size_t(classIndex) + 1;
    if (m_ObjectType != nullptr)
        needed = std::max(needed, size_t(m_ObjectType->runtimeTypeIndex) + m_ObjectType->descendantCount);
    if (m_Forwarders.size() < needed)
        m_Forwarders.resize_initialized(needed);
}

void MessageHandler::RegisterMessageCallback(const TypeRTTI* type, const MessageIdentifier& message,
                                             MessageHandlerFunction handler,
                                             const TypeRTTI* parameterType) noexcept
{
    GrowForwarders(type->runtimeTypeIndex);
    MessageForwarder& row = m_Forwarders[type->runtimeTypeIndex];
    const size_t index = size_t(message.messageID);
    if (row.handlers.size() <= index)
    {
        row.handlers.resize_initialized(index + 1, nullptr);
        row.parameterTypes.resize_initialized(index + 1, nullptr);
    }
    row.handlers[index] = handler;
    row.parameterTypes[index] = parameterType;
}

void MessageHandler::RegisterAllMessagesCallback(const TypeRTTI* type, MessageHandlerFunction handler,
                                                 CanHandleMessageFunction canHandle) noexcept
{
    GrowForwarders(type->runtimeTypeIndex);
    MessageForwarder& row = m_Forwarders[type->runtimeTypeIndex];
    row.generalHandler = handler;
    row.canHandle = canHandle;
}

void MessageHandler::ResolveCallbacks() noexcept
{
    const RuntimeTypeArray& types =
        m_TypeManager != nullptr ? m_TypeManager->GetRuntimeTypeArray() : gRuntimeTypeArray;
    for (size_t i = 0; i < m_Forwarders.size() && i < types.count; ++i)
    {
        MessageForwarder& row = m_Forwarders[i];
        for (const TypeRTTI* ancestor = types.Types[i]->base; ancestor != nullptr; ancestor = ancestor->base)
        {
            if (ancestor->runtimeTypeIndex >= m_Forwarders.size())
                continue;
            const MessageForwarder& inherited = m_Forwarders[ancestor->runtimeTypeIndex];
            if (row.handlers.size() < inherited.handlers.size())
            {
                row.handlers.resize_initialized(inherited.handlers.size(), nullptr);
                row.parameterTypes.resize_initialized(inherited.handlers.size(), nullptr);
            }
            for (size_t m = 0; m < inherited.handlers.size(); ++m)
                if (row.handlers[m] == nullptr && inherited.handlers[m] != nullptr)
                {
                    row.handlers[m] = inherited.handlers[m];
                    row.parameterTypes[m] = inherited.parameterTypes[m];
                }
            if (row.generalHandler == nullptr)
            {
                row.generalHandler = inherited.generalHandler;
                row.canHandle = inherited.canHandle;
            }
        }
    }

    const dynamic_array<MessageIdentifier*>& messages = MessageIdentifier::GetMessageIdentifiers();
    m_ClassCount = int32_t(m_Forwarders.size());
    m_MessageCount = int32_t(messages.size());
    m_SupportedMessages.resize(0, false);
    m_SupportedMessages.resize(size_t(m_ClassCount) * size_t(m_MessageCount), false);

    for (int32_t c = 0; c < m_ClassCount; ++c)
    {
        const MessageForwarder& row = m_Forwarders[size_t(c)];
        for (const MessageIdentifier* message : messages)
        {
            const size_t m = size_t(message->messageID);
            bool supported;
            if (m < row.handlers.size() && row.handlers[m] != nullptr)
            {
                supported = !HasParameterTypeMismatch(row.parameterTypes[m], *message);
                if (!supported)
                {
                    core::string text = FormatString(
                        "The message: %s in the class with type index: %d uses a parameter type that is "
                        "different "
                        "from the message's parameter type: %s != %s.",
                        message->messageName, c, row.parameterTypes[m]->className,
                        message->parameterType != nullptr ? message->parameterType->className : "null");
                    if (text.size() > 4095)
                    {
                        core::string cut;
                        cut.assign(text.c_str(), 4095);
                        text = cut;
                    }
                    LogError(text);
                }
            }
            else
                supported =
                    row.generalHandler != nullptr && (message->options & MessageIdentifier::kSendToScripts);
            m_SupportedMessages.set(size_t(c) + size_t(m_ClassCount) * m, supported);
        }
    }
}

void MessageHandler::HandleMessage(void* receiver, uint32_t classIndex, const MessageIdentifier& message,
                                   MessageData* data) noexcept
{
    const MessageForwarder& row = m_Forwarders[classIndex];
    const size_t m = size_t(message.messageID);
    MessageHandlerFunction handler = m < row.handlers.size() ? row.handlers[m] : nullptr;
    if (handler == nullptr)
        handler = row.generalHandler;
    if (handler != nullptr)
        handler(receiver, message.messageID, data);
}

bool MessageHandler::WillHandleMessage(void* receiver, uint32_t classIndex,
                                       const MessageIdentifier& message) noexcept
{
    const MessageForwarder& row = m_Forwarders[classIndex];
    const size_t m = size_t(message.messageID);
    if (m < row.handlers.size() && row.handlers[m] != nullptr)
        return true;
    if (row.generalHandler == nullptr || (message.options & MessageIdentifier::kSendToScripts) == 0)
        return false;
    MessageData empty;
    return row.canHandle != nullptr && row.canHandle(receiver, message.messageID, &empty);
}

void MessageHandler::Cleanup() noexcept
{
    m_TypeManager = nullptr;
    m_ObjectType = nullptr;
    m_SupportedMessages.resize(0, false);
    // Released, not just emptied: the handler outlives the memory manager's last leak check.
    m_Forwarders.clear_dealloc();
    m_ClassCount = 0;
    m_MessageCount = 0;
}
