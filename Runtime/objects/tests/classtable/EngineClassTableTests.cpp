#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>

#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/Transform.h"
#include "Runtime/objects/TypeManager.h"
#include "TestSupport/LogCapture.h"

namespace
{
// The engine's start-up of the type registry: every class, then the runtime type indices.
class WholeRegistry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ObjectModelRuntimeInitialize();
        LogCapture log;
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        m_RegistrationLog = log.Take();
    }
    void TearDown() override { ObjectModelRuntimeCleanup(); }

    std::string m_RegistrationLog;
};

struct ExpectedIndex
{
    int32_t classID;
    const char* name;
    uint32_t index;
    uint32_t descendants;
};
} // namespace

TEST_F(WholeRegistry, NumbersTheCoreClassesAtTheirFixedIndices)
{
    EXPECT_EQ(m_RegistrationLog, "") << "no class ID may be registered twice";
    const ExpectedIndex cases[] = {
        {0, "Object", 0, 194},           {18, "EditorExtension", 1, 162}, {2, "Component", 2, 109},
        {8, "Behaviour", 3, 68},         {4, "Transform", 107, 2},        {1, "GameObject", 111, 1},
        {130, "NamedObject", 112, 51},   {9, "GameManager", 163, 31},     {6, "GlobalGameManager", 164, 25},
        {3, "LevelGameManager", 189, 5},
    };
    for (const ExpectedIndex& c : cases)
    {
        const TypeRTTI* type = ClassIDToRTTI(c.classID);
        ASSERT_NE(type, nullptr) << c.name;
        EXPECT_STREQ(type->className, c.name);
        EXPECT_EQ(type->runtimeTypeIndex, c.index) << c.name;
        EXPECT_EQ(type->descendantCount, c.descendants) << c.name;
    }

    ASSERT_EQ(gRuntimeTypeArray.count, 206u);
    std::set<int32_t> plainTypeIDs;
    for (uint32_t i = 0; i < gRuntimeTypeArray.count; ++i)
    {
        const TypeRTTI* type = gRuntimeTypeArray.Types[i];
        EXPECT_EQ(type->runtimeTypeIndex, i);
        if (i >= 194)
        {
            plainTypeIDs.insert(type->persistentTypeID);
            EXPECT_EQ(type->descendantCount, 1u);
        }
    }
    std::set<int32_t> expected;
    for (int32_t id = 100000; id <= 100011; ++id)
        expected.insert(id);
    EXPECT_EQ(plainTypeIDs, expected) << "the twelve plain types follow the object tree";
}

TEST_F(WholeRegistry, EveryClassIsRegisteredAsItsTableRecordDescribes)
{
    const EngineClassRecord* records = GetEngineClassRecords();
    for (int32_t i = 0; i < kEngineClassCount; ++i)
    {
        const EngineClassRecord& record = records[i];
        SCOPED_TRACE(record.className);
        const TypeRTTI* type = ClassIDToRTTI(record.classID);
        ASSERT_NE(type, nullptr);
        EXPECT_STREQ(type->className, record.className);
        EXPECT_STREQ(type->classNamespace, record.classNamespace);
        EXPECT_EQ(type->base != nullptr ? type->base->persistentTypeID : kNoBaseClass, record.baseClassID);
        EXPECT_EQ(type->isAbstract, record.isAbstract);
        EXPECT_EQ(type->isSealed, record.isSealed);
        if (record.size != kInstanceSizeNotFixed)
        {
            EXPECT_EQ(type->size, record.size);
        }
        if (record.isSealed)
        {
            EXPECT_EQ(type->descendantCount, 1u);
        }
        EXPECT_EQ(GetTypeManager().FindTypeByName(record.className, false), type);
        EXPECT_TRUE(type->IsDerivedFrom(Object::GetTypeStatic()));
    }
}

TEST_F(WholeRegistry, ClassWithoutCodeIsProvisionalAndProducesNothing)
{
    const int32_t kCamera = 20;
    TypeRTTI* camera = ClassIDToRTTI(kCamera);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera, GetEngineClassTypeStorage(kCamera));
    EXPECT_TRUE(GetTypeManager().IsProvisionalType(kCamera));
    EXPECT_FALSE(camera->isAbstract);
    EXPECT_EQ(Object::Produce(camera, 0, kMemBaseObject, kCreateOnMainThread), nullptr);
    EXPECT_TRUE(camera->IsDerivedFrom(ClassIDToRTTI(8))) << "a camera is a behaviour";

    // Classes with code keep their own storage.
    EXPECT_FALSE(GetTypeManager().IsProvisionalType(18));
    EXPECT_EQ(ClassIDToRTTI(18), EditorExtension::GetTypeStorage());
    EXPECT_NE(ClassIDToRTTI(18), GetEngineClassTypeStorage(18));
}

TEST_F(WholeRegistry, ObjectModelClassesAreRegisteredWithTheirCode)
{
    struct Case
    {
        int32_t classID;
        const TypeRTTI* storage;
    };
    const Case cases[] = {
        {1, GameObject::GetTypeStatic()},
        {2, Vemro::Component::GetTypeStatic()},
        {4, Transform::GetTypeStatic()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        EXPECT_FALSE(GetTypeManager().IsProvisionalType(c.classID));
        TypeRTTI* type = ClassIDToRTTI(c.classID);
        ASSERT_EQ(type, c.storage);
        EXPECT_NE(type, GetEngineClassTypeStorage(c.classID));
        Object* made = Object::Produce(type, 0, kMemBaseObject, kCreateOnMainThread);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetType(), type);
        DeleteObjectInternal(made);
    }
    EXPECT_EQ(ClassIDToRTTI(224)->base, Transform::GetTypeStatic())
        << "RectTransform's stand-in derives from the real class";
}

TEST(EngineClassTable, LookupByClassIDFindsOnlyKnownClasses)
{
    EXPECT_STREQ(FindEngineClassRecord(1480428607)->className, "LowerResBlitTexture");
    EXPECT_STREQ(FindEngineClassRecord(224)->classNamespace, "UI");
    EXPECT_EQ(FindEngineClassRecord(224)->baseClassID, 4);
    EXPECT_EQ(FindEngineClassRecord(7), nullptr);
    EXPECT_EQ(FindEngineClassRecord(100000), nullptr) << "plain types are not engine classes";
    EXPECT_EQ(GetEngineClassTypeStorage(-1), nullptr);
    EXPECT_EQ(GetEngineClassRecords()[0].classID, 0);
    EXPECT_EQ(GetEngineClassRecords()[kEngineClassCount - 1].classID, 1480428607);
}

namespace
{
// A registry of its own, so replacing stand-ins does not touch the engine's.
class PrivateRegistry
{
public:
    PrivateRegistry() : m_Array(std::make_unique<RuntimeTypeArray>()), m_Manager(*m_Array) {}
    TypeManager& Manager() { return m_Manager; }

    void Register(TypeRTTI& storage, int32_t classID, const char* name, int32_t baseClassID)
    {
        m_Manager.RegisterType(
            TypeRegistrationDesc{{m_Manager.ClassIDToRTTI(baseClassID), nullptr, name, "", classID, 48,
                                  kRuntimeTypeIndexUnassigned, 0, false, false},
                                 ClasslessTypeStorage(&storage),
                                 {}});
    }

private:
    std::unique_ptr<RuntimeTypeArray> m_Array;
    TypeManager m_Manager;
};
} // namespace

TEST(EngineClassTable, ClassRegisteredAfterItsStandInReplacesItWithoutConflict)
{
    PrivateRegistry registry;
    TypeManager& manager = registry.Manager();
    RegisterUnbuiltEngineClasses(manager);
    ASSERT_TRUE(manager.IsProvisionalType(2));

    TypeRTTI component = TYPE_RTTI_UNREGISTERED;
    TypeRTTI camera = TYPE_RTTI_UNREGISTERED;
    LogCapture log;
    registry.Register(component, 2, "Component", 18);
    registry.Register(camera, 20, "TestCamera", 8);
    EXPECT_EQ(log.Take(), "");

    EXPECT_FALSE(manager.IsProvisionalType(2));
    EXPECT_EQ(manager.ClassIDToRTTI(2), &component);
    EXPECT_EQ(manager.ClassIDToRTTI(4)->base, &component) << "Transform now derives from the real class";
    EXPECT_EQ(manager.ClassIDToRTTI(8)->base, &component);
    EXPECT_EQ(manager.FindTypeByName("Component", false), &component);
    EXPECT_EQ(manager.FindTypeByName("Camera", false), nullptr) << "the stand-in's name left with it";
    EXPECT_EQ(manager.FindTypeByName("TestCamera", false), &camera);

    manager.BuildRuntimeTypeIndices();
    EXPECT_EQ(component.runtimeTypeIndex, 2u);
    EXPECT_EQ(component.descendantCount, 109u);
    EXPECT_TRUE(camera.IsDerivedFrom(&component));
    EXPECT_EQ(manager.GetRuntimeTypeArray().count, 194u) << "replaced stand-ins take no index";

    // Once real, the class ID conflicts like any other.
    TypeRTTI second = TYPE_RTTI_UNREGISTERED;
    registry.Register(second, 2, "SecondComponent", 18);
    EXPECT_NE(log.Take().find("ClassID 2 (SecondComponent) conflicts with that of another class (Component)"),
              std::string::npos);
}

TEST(EngineClassTable, StandInIsNotRegisteredOverAClassThatHasCode)
{
    PrivateRegistry registry;
    TypeManager& manager = registry.Manager();
    TypeRTTI object = TYPE_RTTI_UNREGISTERED;
    TypeRTTI renderer = TYPE_RTTI_UNREGISTERED;
    registry.Register(object, 0, "Object", -1);
    registry.Register(renderer, 25, "Renderer", 0); // base Object here: the table must not move it

    LogCapture log;
    RegisterUnbuiltEngineClasses(manager);
    EXPECT_EQ(log.Take(), "");
    EXPECT_EQ(manager.ClassIDToRTTI(25), &renderer);
    EXPECT_EQ(renderer.base, &object);
    EXPECT_FALSE(manager.IsProvisionalType(25));
    EXPECT_EQ(manager.ClassIDToRTTI(23)->base, &renderer) << "MeshRenderer links to the registered Renderer";
    EXPECT_EQ(manager.ClassIDToRTTI(18)->base, &object);
}
