#pragma once
// Messages from platform code to scripts: a game object's name, a method name and one value.
//
// VemroSendMessage and MessageQueue::Append may be called from any thread. DeliverQueuedMessages
// runs on the main thread, once per frame, as a player-loop step.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/threads/Mutex.h"

enum MessageArgumentType : int32_t
{
    kMessageArgumentInt = 2,
    kMessageArgumentFloat = 3,
    kMessageArgumentString = 4,
    kMessageArgumentArray = 5,
    // Any other type converts to null.
};

// A tagged value. Copies are deep: the string and the elements (recursively) are copied.
// Memory running out while copying leaves the copy empty (type 0) after the memory manager's report.
struct MessageArgument
{
    int32_t type;           // 4 bytes
    int32_t intValue;       // 4 bytes
    float floatValue;       // 4 bytes
    int32_t stringLength;   // 4 bytes
    char* string;           // 8 bytes: the bytes and one zero byte; null when empty
    int32_t arrayLength;    // 4 bytes (+4 padding)
    MessageArgument* array; // 8 bytes: null when empty

    MessageArgument() noexcept;
    // The argument VemroSendMessage builds: a string, with integer -1 and float -1.
    explicit MessageArgument(const char* message) noexcept;
    MessageArgument(const MessageArgument& other) noexcept;
    MessageArgument(MessageArgument&& other) noexcept;
    MessageArgument& operator=(const MessageArgument& other) noexcept;
    MessageArgument& operator=(MessageArgument&& other) noexcept;
    ~MessageArgument() noexcept;

    // Replace the string or the elements with copies; false (and the old value kept) when memory
    // runs out.
    bool SetString(const char* bytes, size_t length) noexcept;
    bool SetArray(const MessageArgument* elements, int32_t count) noexcept;

private:
    bool CopyFrom(const MessageArgument& other) noexcept;
    void Release() noexcept;
};
static_assert(sizeof(MessageArgument) == 40,
              "type, integer, float, string length and bytes, array count and elements");

// One queued message. Copies are deep; moves hand the buffers over, so a record's name buffers
// stay where they are while the queue's storage grows.
struct QueuedMessage
{
    int32_t objectNameLength; // 4 bytes (+4 padding)
    char* objectName;         // 8 bytes: the characters and a zero; null for a null name
    int32_t methodNameLength; // 4 bytes (+4 padding)
    char* methodName;         // 8 bytes
    MessageArgument argument; // 40 bytes

    QueuedMessage() noexcept;
    // Copies both names and the argument. When memory runs out the copies already made are freed
    // and the record is left empty: no names, an argument of type 0.
    QueuedMessage(const char* objectName, const char* methodName, const MessageArgument& argument) noexcept;
    QueuedMessage(const QueuedMessage& other) noexcept;
    QueuedMessage(QueuedMessage&& other) noexcept;
    QueuedMessage& operator=(const QueuedMessage& other) noexcept;
    QueuedMessage& operator=(QueuedMessage&& other) noexcept;
    ~QueuedMessage() noexcept;

    const char* GetObjectName() const noexcept { return objectName != nullptr ? objectName : ""; }
    const char* GetMethodName() const noexcept { return methodName != nullptr ? methodName : ""; }

private:
    bool Assign(const char* object, size_t objectLength, const char* method, size_t methodLength,
                const MessageArgument& value) noexcept;
    void Release() noexcept;
};
static_assert(sizeof(QueuedMessage) == 72, "two names with their lengths, the argument");

// The process's one queue of messages waiting for the next delivery.
class MessageQueue
{
public:
    MessageQueue() noexcept;
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Appends copies of `count` records under the queue's lock. Any thread.
    void Append(size_t count, const QueuedMessage* messages) noexcept;

    // Held for a whole delivery pass. Recursive, so a script that sends a message during delivery
    // appends to the queue being delivered.
    Mutex& GetMutex() noexcept { return m_Mutex; }
    // Read under the mutex.
    size_t GetCount() const noexcept { return m_Messages.size(); }
    size_t GetCapacity() const noexcept { return m_Messages.capacity(); }
    QueuedMessage& GetMessage(size_t index) noexcept { return m_Messages[index]; }
    // Destroys every record from the last to the first; the storage stays for the next frame.
    void RemoveAll() noexcept;

private:
    Mutex m_Mutex;
    dynamic_array<QueuedMessage> m_Messages;
};

// The queue, created on first use (by a sender or by the first delivery) and never destroyed.
MessageQueue& GetMessageQueue() noexcept;

// Queues `message` for the method of the named game object. Null names count as empty; the
// message must not be null. Any thread.
void VemroSendMessage(const char* objectName, const char* methodName, const char* message) noexcept;

// Delivers every queued record, including those appended by the delivering thread while the pass
// runs, then removes them all. Main thread.
void DeliverQueuedMessages(MessageQueue& queue) noexcept;
