#include <gtest/gtest.h>

#include <vector>

#include "Runtime/objects/tests/ObjectTestClasses.h"

namespace
{
class ObjectModelEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartObjectModelForTests(); }
    void TearDown() override { ObjectModelRuntimeCleanup(); }
};
const testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new ObjectModelEnvironment);

// A persistent manager that records what the registry asks of it.
struct FakePersistence
{
    static std::vector<int>& Reads()
    {
        static std::vector<int> reads;
        return reads;
    }
    static std::vector<std::pair<int, int>>& Unpersisted()
    {
        static std::vector<std::pair<int, int>> calls;
        return calls;
    }
    static Object*& Loaded()
    {
        static Object* object = nullptr;
        return object;
    }
    static Object* Read(int32_t id)
    {
        Reads().push_back(id);
        return Loaded();
    }
    static Object* LoadedByLoadingThread(int32_t id) { return Loaded(); }
    static void MakeUnpersistent(int32_t id, int mode) { Unpersisted().emplace_back(id, mode); }
    static bool Available(int32_t id) { return id == 1000; }
};

class ObjectRegistry : public testing::Test
{
protected:
    void SetUp() override
    {
        FakePersistence::Reads().clear();
        FakePersistence::Unpersisted().clear();
        FakePersistence::Loaded() = nullptr;
        SetObjectPersistenceServices({&FakePersistence::Read, &FakePersistence::LoadedByLoadingThread,
                                      &FakePersistence::LoadedByLoadingThread,
                                      &FakePersistence::MakeUnpersistent, &FakePersistence::Available});
    }
    void TearDown() override
    {
        for (Object* object : m_Made)
            DeleteObjectInternal(object);
        SetObjectPersistenceServices({});
    }
    template <class T>
    T* Make(int32_t instanceID = 0, ObjectCreationMode mode = kCreateOnMainThread)
    {
        Object* object = Object::Produce(T::Type(), instanceID, kMemBaseObject, mode);
        if (object != nullptr && mode != kCreateOnLoadingThread)
            m_Made.push_back(object);
        return static_cast<T*>(object);
    }
    std::vector<Object*> m_Made;
};
} // namespace

TEST_F(ObjectRegistry, DeletedRuntimeObjectResolvesToNullWithoutAskingThePersistentManager)
{
    FirstTestObject* object = Make<FirstTestObject>();
    const int32_t id = object->GetInstanceID();
    EXPECT_LT(id, 0);
    EXPECT_EQ(id % 2, 0);
    PPtr<FirstTestObject> pointer(id);
    EXPECT_EQ(static_cast<FirstTestObject*>(pointer), object);

    m_Made.clear();
    FirstTestObject::Calls().clear();
    DeleteObjectInternal(object);
    EXPECT_EQ(FirstTestObject::IDAtDestruction(), 0);
    EXPECT_EQ(FirstTestObject::Calls(),
              (std::vector<int>{FirstTestObject::kPrepareDestroy, FirstTestObject::kDestructor}));
    EXPECT_EQ(static_cast<FirstTestObject*>(pointer), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(0)), nullptr);
    EXPECT_TRUE(FakePersistence::Reads().empty());
    DeleteObjectInternal(nullptr);
}

TEST_F(ObjectRegistry, FileBackedIdentifierMissingFromTheMapIsLoadedThroughThePersistentManager)
{
    SecondTestObject* loaded = Make<SecondTestObject>(2000, kCreateOnLoadingThread);
    FakePersistence::Loaded() = loaded;
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(2000)), loaded);
    EXPECT_EQ(FakePersistence::Reads(), std::vector<int>{2000});
    EXPECT_EQ(InstanceIDToObjectThreadSafe(2000, 1), loaded);
    EXPECT_TRUE(IsObjectLoadedOrAvailable(1000));
    EXPECT_FALSE(IsObjectLoadedOrAvailable(1002));
    DestroyUnregisteredObject(loaded);
}

TEST_F(ObjectRegistry, ProduceEntersTheMapAccordingToTheCreationMode)
{
    struct Case
    {
        ObjectCreationMode mode;
        bool inMap;
    };
    const Case cases[] = {{kCreateOnMainThread, true}, {kCreateOnLoadingThread, false}};
    int32_t id = 500;
    for (const Case& c : cases)
    {
        SecondTestObject* object = Make<SecondTestObject>(id, c.mode);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetInstanceID(), id);
        EXPECT_EQ(object->GetRuntimeTypeIndex(), SecondTestObject::Type()->runtimeTypeIndex);
        InstanceIDMap* map = Object::GetInstanceIDMap();
        EXPECT_EQ(map->find(id) != map->end(), c.inMap) << "mode " << c.mode;
        if (!c.inMap)
            DestroyUnregisteredObject(object);
        id += 2;
    }
    LockObjectRegistry();
    SecondTestObject* noLock = Make<SecondTestObject>(0, kCreateOnMainThreadLocked);
    UnlockObjectRegistry();
    EXPECT_EQ(Object::ResolveInstanceID(noLock->GetInstanceID()), noLock);

    EXPECT_EQ(Object::Produce(EditorExtension::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread),
              nullptr);
    EXPECT_EQ(Object::Produce(nullptr, 0, kMemBaseObject, kCreateOnMainThread), nullptr);
}

TEST_F(ObjectRegistry, FindingObjectsOfATypeReturnsOnlyThatTypeSortedWhenAsked)
{
    FirstTestObject* a = Make<FirstTestObject>();
    SecondTestObject* b = Make<SecondTestObject>();
    FirstTestObject* c = Make<FirstTestObject>();
    FirstTestObject* fileBacked = Make<FirstTestObject>(40);

    dynamic_array<Object*> found;
    FindObjectsOfTypeInMap(FirstTestObject::Type(), found, true);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], c); // runtime identifiers are negative and count down
    EXPECT_EQ(found[1], a);
    EXPECT_EQ(found[2], fileBacked);

    dynamic_array<int32_t> ids;
    FindInstanceIDsOfTypeInMap(Object::GetTypeStatic(), ids, true);
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0], c->GetInstanceID());
    EXPECT_EQ(ids[1], b->GetInstanceID());
    EXPECT_EQ(ids[2], a->GetInstanceID());
    EXPECT_EQ(ids[3], 40);

    dynamic_array<Object*> none;
    FindObjectsOfTypeInMap(nullptr, none, true);
    EXPECT_EQ(none.size(), 0u);
}

TEST_F(ObjectRegistry, DeletingAPersistentObjectForgetsItsFileLocationFirst)
{
    FirstTestObject* object = Make<FirstTestObject>(60);
    object->SetIsPersistent(true);
    m_Made.clear();
    DeleteObjectInternal(object);
    EXPECT_EQ(FakePersistence::Unpersisted(), (std::vector<std::pair<int, int>>{{60, 1}}));
    EXPECT_EQ(Object::GetInstanceIDMap()->count(60), 0u);

    FirstTestObject* byID = Make<FirstTestObject>(62);
    m_Made.clear();
    DeleteObjectByInstanceID(byID->GetInstanceID());
    EXPECT_EQ(FakePersistence::Unpersisted().back(), std::make_pair(62, 0));
    EXPECT_EQ(Object::GetInstanceIDMap()->count(62), 0u);
}

TEST_F(ObjectRegistry, DropInstanceIDsInMapClearsOnlyLoadedIdentifiers)
{
    FirstTestObject* object = Make<FirstTestObject>(80);
    int32_t ids[] = {80, 82, object->GetInstanceID() - 200};
    LockObjectRegistry();
    DropInstanceIDsInMap(ids, 3);
    UnlockObjectRegistry();
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], 82);
}

TEST_F(ObjectRegistry, ResetNewObjectRunsAfterLoadWithMode4OnlyWhenAsked)
{
    FirstTestObject* object = Make<FirstTestObject>();
    struct Case
    {
        bool afterLoad;
        std::vector<int> calls;
    };
    const Case cases[] = {
        {false, {FirstTestObject::kReset, FirstTestObject::kResetInContext}},
        {true, {FirstTestObject::kReset, FirstTestObject::kResetInContext, FirstTestObject::kAfterLoad + 4}},
    };
    for (const Case& c : cases)
    {
        FirstTestObject::Calls().clear();
        ResetNewObject(object, c.afterLoad);
        EXPECT_EQ(FirstTestObject::Calls(), c.calls);
    }
}

TEST_F(ObjectRegistry, HeaderWordPacksLabelHideFlagsPersistenceAndTypeIndex)
{
    SecondTestObject* object = Make<SecondTestObject>();
    EXPECT_EQ(GetOffsetOfInstanceIDInCPlusPlusObject(), 8);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(object) + 8),
              object->GetInstanceID());
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    object->SetHideFlags(0x1ff);
    EXPECT_EQ(object->GetHideFlags(), 0x7f);
    object->SetIsPersistent(true);
    EXPECT_TRUE(object->IsPersistent());
    object->SetIsPersistent(false);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    EXPECT_STREQ(object->GetClassName(), "SecondTestObject");
    EXPECT_TRUE(object->IsDerivedFrom(EditorExtension::GetTypeStatic()));
    EXPECT_FALSE(object->IsDerivedFrom(FirstTestObject::Type()));

    SecondTestObject unregistered(kMemTempAlloc);
    EXPECT_EQ(unregistered.GetInstanceID(), 0);
    EXPECT_EQ(unregistered.GetRuntimeTypeIndex(), uint32_t(Object::kTypeIndexUnset));
    EXPECT_EQ(unregistered.GetHideFlags(), 0);
    EXPECT_EQ(unregistered.GetMemoryLabel(), kMemTempAlloc);
}

TEST(ObjectFlags, ImmediateDestructionGuardReturnsThePreviousFlags)
{
    EXPECT_TRUE(IsWorldPlaying());
    EXPECT_EQ(SetDisableImmediateDestructionFlags(4), 0u);
    EXPECT_EQ(GetDisableImmediateDestructionFlags(), 4u);
    EXPECT_EQ(SetDisableImmediateDestructionFlags(0), 4u);
}
