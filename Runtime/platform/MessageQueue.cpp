#include "Runtime/platform/MessageQueue.h"

#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Mono/SendMessageToGameObject.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/platform/ConvertMessageArgument.h"
#include "Runtime/platform/FindGameObjectByPath.h"

namespace
{
const MemLabelIdentifier kMessageLabel = kMemDefault;

// A heap copy of `length` bytes followed by a zero byte; null when memory runs out.
char* CopyText(const char* bytes, size_t length) noexcept
{
    char* copy = static_cast<char*>(VEMRO_MALLOC(kMessageLabel, length + 1));
    if (copy == nullptr)
        return nullptr;
    if (length != 0)
        std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

void FreeText(char* text) noexcept
{
    if (text != nullptr)
        VEMRO_FREE(kMessageLabel, text);
}

void FreeElements(MessageArgument* elements, int32_t count) noexcept
{
    if (elements == nullptr)
        return;
    for (int32_t i = count; i-- > 0;)
        elements[i].~MessageArgument();
    VEMRO_FREE(kMessageLabel, elements);
}

// Deep copies of `count` elements; null when memory runs out, with the copies made so far freed.
MessageArgument* CopyElements(const MessageArgument* source, int32_t count, bool& ok) noexcept
{
    ok = true;
    if (source == nullptr || count <= 0)
        return nullptr;
    MessageArgument* elements =
        static_cast<MessageArgument*>(VEMRO_MALLOC(kMessageLabel, sizeof(MessageArgument) * size_t(count)));
    if (elements == nullptr)
    {
        ok = false;
        return nullptr;
    }
    for (int32_t i = 0; i < count; ++i)
    {
        new (elements + i) MessageArgument(source[i]);
        if (elements[i].type != source[i].type)
        {
            FreeElements(elements, i + 1);
            ok = false;
            return nullptr;
        }
    }
    return elements;
}
} // namespace

// ---- MessageArgument ----

MessageArgument::MessageArgument() noexcept
    : type(0), intValue(0), floatValue(0.0f), stringLength(0), string(nullptr), arrayLength(0), array(nullptr)
{
}

MessageArgument::MessageArgument(const char* message) noexcept : MessageArgument()
{
    type = kMessageArgumentString;
    intValue = -1;
    floatValue = -1.0f;
    if (!SetString(message, message != nullptr ? std::strlen(message) : 0))
        type = 0;
}

MessageArgument::MessageArgument(const MessageArgument& other) noexcept : MessageArgument()
{
    CopyFrom(other);
}

MessageArgument::MessageArgument(MessageArgument&& other) noexcept
    : type(other.type), intValue(other.intValue), floatValue(other.floatValue),
      stringLength(other.stringLength), string(other.string), arrayLength(other.arrayLength),
      array(other.array)
{
    other.stringLength = 0;
    other.string = nullptr;
    other.arrayLength = 0;
    other.array = nullptr;
}

MessageArgument& MessageArgument::operator=(const MessageArgument& other) noexcept
{
    if (this != &other)
    {
        Release();
        CopyFrom(other);
    }
    return *this;
}

MessageArgument& MessageArgument::operator=(MessageArgument&& other) noexcept
{
    if (this != &other)
    {
        Release();
        type = other.type;
        intValue = other.intValue;
        floatValue = other.floatValue;
        std::swap(stringLength, other.stringLength);
        std::swap(string, other.string);
        std::swap(arrayLength, other.arrayLength);
        std::swap(array, other.array);
    }
    return *this;
}

MessageArgument::~MessageArgument() noexcept
{
    Release();
}

bool MessageArgument::SetString(const char* bytes, size_t length) noexcept
{
    char* copy = nullptr;
    if (length != 0)
    {
        copy = CopyText(bytes, length);
        if (copy == nullptr)
            return false;
    }
    FreeText(string);
    string = copy;
    stringLength = int32_t(length);
    return true;
}

bool MessageArgument::SetArray(const MessageArgument* elements, int32_t count) noexcept
{
    bool ok;
    MessageArgument* copy = CopyElements(elements, count, ok);
    if (!ok)
        return false;
    FreeElements(array, arrayLength);
    array = copy;
    arrayLength = copy != nullptr ? count : 0;
    return true;
}

// On failure nothing of the copy stays and the type is 0, so callers see the loss.
bool MessageArgument::CopyFrom(const MessageArgument& other) noexcept
{
    intValue = other.intValue;
    floatValue = other.floatValue;
    if (!SetString(other.string, other.string != nullptr ? size_t(other.stringLength) : 0) ||
        !SetArray(other.array, other.arrayLength))
    {
        Release();
        type = 0;
        return false;
    }
    type = other.type;
    return true;
}

void MessageArgument::Release() noexcept
{
    FreeText(string);
    string = nullptr;
    stringLength = 0;
    FreeElements(array, arrayLength);
    array = nullptr;
    arrayLength = 0;
}

// ---- QueuedMessage ----

QueuedMessage::QueuedMessage() noexcept
    : objectNameLength(0), objectName(nullptr), methodNameLength(0), methodName(nullptr)
{
}

QueuedMessage::QueuedMessage(const char* object, const char* method, const MessageArgument& value) noexcept
    : QueuedMessage()
{
    Assign(object, object != nullptr ? std::strlen(object) : 0, method,
           method != nullptr ? std::strlen(method) : 0, value);
}

QueuedMessage::QueuedMessage(const QueuedMessage& other) noexcept : QueuedMessage()
{
    Assign(other.objectName, size_t(other.objectNameLength), other.methodName, size_t(other.methodNameLength),
           other.argument);
}

QueuedMessage::QueuedMessage(QueuedMessage&& other) noexcept
    : objectNameLength(other.objectNameLength), objectName(other.objectName),
      methodNameLength(other.methodNameLength), methodName(other.methodName),
      argument(std::move(other.argument))
{
    other.objectNameLength = 0;
    other.objectName = nullptr;
    other.methodNameLength = 0;
    other.methodName = nullptr;
}

QueuedMessage& QueuedMessage::operator=(const QueuedMessage& other) noexcept
{
    if (this != &other)
    {
        Release();
        Assign(other.objectName, size_t(other.objectNameLength), other.methodName,
               size_t(other.methodNameLength), other.argument);
    }
    return *this;
}

QueuedMessage& QueuedMessage::operator=(QueuedMessage&& other) noexcept
{
    if (this != &other)
    {
        Release();
        std::swap(objectNameLength, other.objectNameLength);
        std::swap(objectName, other.objectName);
        std::swap(methodNameLength, other.methodNameLength);
        std::swap(methodName, other.methodName);
        argument = std::move(other.argument);
    }
    return *this;
}

QueuedMessage::~QueuedMessage() noexcept
{
    Release();
}

// A null name keeps no buffer; every other name gets its characters and a zero.
bool QueuedMessage::Assign(const char* object, size_t objectLength, const char* method, size_t methodLength,
                           const MessageArgument& value) noexcept
{
    char* objectCopy = object != nullptr ? CopyText(object, objectLength) : nullptr;
    char* methodCopy = method != nullptr ? CopyText(method, methodLength) : nullptr;
    argument = value;
    if ((object != nullptr && objectCopy == nullptr) || (method != nullptr && methodCopy == nullptr) ||
        argument.type != value.type)
    {
        FreeText(objectCopy);
        FreeText(methodCopy);
        argument = MessageArgument();
        return false;
    }
    objectName = objectCopy;
    objectNameLength = objectCopy != nullptr ? int32_t(objectLength) : 0;
    methodName = methodCopy;
    methodNameLength = methodCopy != nullptr ? int32_t(methodLength) : 0;
    return true;
}

void QueuedMessage::Release() noexcept
{
    FreeText(objectName);
    objectName = nullptr;
    objectNameLength = 0;
    FreeText(methodName);
    methodName = nullptr;
    methodNameLength = 0;
    argument = MessageArgument();
}

// ---- MessageQueue ----

MessageQueue::MessageQueue() noexcept : m_Messages(kMessageLabel) {}

void MessageQueue::Append(size_t count, const QueuedMessage* messages) noexcept
{
    MutexAutoLock lock(m_Mutex);
    for (size_t i = 0; i < count; ++i)
    {
        m_Messages.push_back(messages[i]);
        // A copy that ran out of memory is not worth delivering: it has lost its names.
        if (m_Messages.size() != 0 && m_Messages.back().argument.type != messages[i].argument.type)
            m_Messages.pop_back();
    }
}

void MessageQueue::RemoveAll() noexcept
{
    while (m_Messages.size() != 0)
        m_Messages.pop_back();
}

MessageQueue& GetMessageQueue() noexcept
{
    // Made once even when several threads send their first message together; a second queue
    // would lose what was appended to it.
    static MessageQueue* queue = VEMRO_NEW(MessageQueue, kMessageLabel)();
    return *queue;
}

void VemroSendMessage(const char* objectName, const char* methodName, const char* message) noexcept
{
    MessageArgument argument(message);
    QueuedMessage record(objectName != nullptr ? objectName : "", methodName != nullptr ? methodName : "",
                         argument);
    if (record.argument.type != kMessageArgumentString)
        return; // out of memory; the memory manager has reported it
    GetMessageQueue().Append(1, &record);
}

void DeliverQueuedMessages(MessageQueue& queue) noexcept
{
    MutexAutoLock lock(queue.GetMutex());
    // The count is read again after every record: a script may queue more on this thread.
    for (size_t i = 0; i < queue.GetCount(); ++i)
    {
        // Records move when the storage grows, taking their buffers with them, so these names stay
        // valid while the script runs and appends.
        const QueuedMessage& record = queue.GetMessage(i);
        const char* objectName = record.GetObjectName();
        const char* methodName = record.GetMethodName();
        Transform* target = FindMessageTarget(objectName);
        if (target == nullptr)
        {
            PrintfConsole("SendMessage: object %s not found!\n", objectName);
            continue;
        }
        ScriptingObjectPtr* value = ConvertMessageArgument(record.argument);
        if (!SendMessageToGameObject(target->GetGameObject(), methodName, value))
            PrintfConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName,
                          methodName);
    }
    queue.RemoveAll();
}
