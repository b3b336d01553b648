#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/platform/MessageQueue.h"
#include "TestSupport/LogCapture.h"

namespace
{
// Empties the process's queue; its records name no object, so each prints a line.
void DrainQueue()
{
    LogCapture capture;
    DeliverQueuedMessages(GetMessageQueue());
}

std::string Bytes(const char* text, int32_t length)
{
    return text == nullptr ? std::string("<none>") : std::string(text, size_t(length));
}

TEST(VemroSendMessage, QueuesAStringArgumentWithMinusOneForTheOtherValues)
{
    DrainQueue();
    VemroSendMessage("Target", "OnMessage", "payload");
    MessageQueue& queue = GetMessageQueue();
    MutexAutoLock lock(queue.GetMutex());
    ASSERT_EQ(queue.GetCount(), 1u);
    const QueuedMessage& record = queue.GetMessage(0);
    EXPECT_EQ(Bytes(record.objectName, record.objectNameLength), "Target");
    EXPECT_EQ(Bytes(record.methodName, record.methodNameLength), "OnMessage");
    EXPECT_EQ(record.objectName[record.objectNameLength], '\0');
    EXPECT_EQ(record.methodName[record.methodNameLength], '\0');
    EXPECT_EQ(record.argument.type, kMessageArgumentString);
    EXPECT_EQ(record.argument.intValue, -1);
    EXPECT_EQ(record.argument.floatValue, -1.0f);
    EXPECT_EQ(Bytes(record.argument.string, record.argument.stringLength), "payload");
    EXPECT_EQ(record.argument.string[record.argument.stringLength], '\0');
    EXPECT_EQ(record.argument.arrayLength, 0);
    EXPECT_EQ(record.argument.array, nullptr);
}

TEST(VemroSendMessage, NullNamesAndAnEmptyMessageAreStoredEmpty)
{
    DrainQueue();
    VemroSendMessage(nullptr, nullptr, "");
    MessageQueue& queue = GetMessageQueue();
    MutexAutoLock lock(queue.GetMutex());
    ASSERT_EQ(queue.GetCount(), 1u);
    const QueuedMessage& record = queue.GetMessage(0);
    EXPECT_STREQ(record.GetObjectName(), "");
    EXPECT_STREQ(record.GetMethodName(), "");
    EXPECT_EQ(record.objectNameLength, 0);
    EXPECT_EQ(record.argument.type, kMessageArgumentString);
    EXPECT_EQ(record.argument.stringLength, 0);
    EXPECT_EQ(record.argument.string, nullptr);
}

TEST(VemroSendMessage, DeliveryEmptiesTheQueueAndKeepsItsCapacity)
{
    DrainQueue();
    for (int i = 0; i < 5; ++i)
        VemroSendMessage("Nobody", "M", "x");
    MessageQueue& queue = GetMessageQueue();
    const size_t capacity = queue.GetCapacity();
    EXPECT_GE(capacity, 5u);
    DrainQueue();
    EXPECT_EQ(queue.GetCount(), 0u);
    EXPECT_EQ(queue.GetCapacity(), capacity);
}

TEST(QueuedMessage, ANullNameKeepsNoBuffer)
{
    QueuedMessage record(nullptr, "M", MessageArgument("x"));
    EXPECT_EQ(record.objectName, nullptr);
    EXPECT_EQ(record.objectNameLength, 0);
    EXPECT_STREQ(record.GetObjectName(), "");
    EXPECT_STREQ(record.methodName, "M");
}

// Compares two arguments value for value and checks that no buffer is shared.
void ExpectDeepCopy(const MessageArgument& copy, const MessageArgument& original, const std::string& where)
{
    EXPECT_EQ(copy.type, original.type) << where;
    EXPECT_EQ(copy.intValue, original.intValue) << where;
    EXPECT_EQ(copy.floatValue, original.floatValue) << where;
    EXPECT_EQ(Bytes(copy.string, copy.stringLength), Bytes(original.string, original.stringLength)) << where;
    if (original.string != nullptr)
    {
        EXPECT_NE(copy.string, original.string) << where;
    }
    ASSERT_EQ(copy.arrayLength, original.arrayLength) << where;
    if (original.array != nullptr)
    {
        EXPECT_NE(copy.array, original.array) << where;
    }
    for (int32_t i = 0; i < original.arrayLength; ++i)
        ExpectDeepCopy(copy.array[i], original.array[i], where + "/" + std::to_string(i));
}

MessageArgument NestedSample()
{
    MessageArgument inner("deep");
    MessageArgument number;
    number.type = kMessageArgumentInt;
    number.intValue = 42;
    MessageArgument middle;
    middle.type = kMessageArgumentArray;
    const MessageArgument middleElements[] = {inner, number};
    EXPECT_TRUE(middle.SetArray(middleElements, 2));
    MessageArgument outer("top");
    outer.type = kMessageArgumentArray;
    const MessageArgument outerElements[] = {middle, MessageArgument("side")};
    EXPECT_TRUE(outer.SetArray(outerElements, 2));
    return outer;
}

TEST(QueuedMessage, CopyingCopiesNamesStringAndArraysDeeply)
{
    QueuedMessage* original = new QueuedMessage("Object/Path", "Method", NestedSample());
    QueuedMessage copy(*original);
    EXPECT_NE(copy.objectName, original->objectName);
    EXPECT_NE(copy.methodName, original->methodName);
    EXPECT_STREQ(copy.objectName, "Object/Path");
    EXPECT_STREQ(copy.methodName, "Method");
    ExpectDeepCopy(copy.argument, original->argument, "argument");

    QueuedMessage assigned;
    assigned = copy;
    ExpectDeepCopy(assigned.argument, copy.argument, "assigned");

    // The copies own everything they hold: they outlive the original intact.
    delete original;
    const MessageArgument sample = NestedSample();
    ExpectDeepCopy(copy.argument, sample, "after the original is gone");
    EXPECT_STREQ(copy.argument.array[0].array[0].string, "deep");
    EXPECT_STREQ(copy.argument.array[1].string, "side");
}
} // namespace
