#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "TestSupport/LogCapture.h"

namespace
{
// A small class tree registered into a private registry, so every test starts from nothing.
struct TestClass
{
    int32_t classID;
    const char* name;
    int32_t baseID; // -1: no base
    bool isAbstract;
};

const TestClass kTree[] = {
    {0, "Object", -1, true},          {18, "EditorExtension", 0, true},  {1, "GameObject", 18, false},
    {2, "Component", 18, false},      {8, "Behaviour", 2, true},         {4, "Transform", 2, false},
    {224, "RectTransform", 4, false}, {114, "MonoBehaviour", 8, false},  {130, "NamedObject", 18, true},
    {9, "GameManager", 0, true},      {6, "GlobalGameManager", 9, true}, {3, "LevelGameManager", 9, true},
};

class Registry
{
public:
    Registry() : m_Array(std::make_unique<RuntimeTypeArray>()), m_Manager(*m_Array) {}

    TypeRTTI* Storage(int32_t classID)
    {
        for (auto& entry : m_Storage)
            if (entry.first == classID)
                return entry.second.get();
        m_Storage.emplace_back(classID, std::make_unique<TypeRTTI>(TypeRTTI TYPE_RTTI_UNREGISTERED));
        return m_Storage.back().second.get();
    }

    void Register(const TestClass& c, TypeCallbacks callbacks = {})
    {
        m_Manager.RegisterType(
            TypeRegistrationDesc{{c.baseID >= 0 ? Storage(c.baseID) : nullptr, nullptr, c.name, "", c.classID,
                                  48, kRuntimeTypeIndexUnassigned, 0, c.isAbstract, false},
                                 ClasslessTypeStorage(Storage(c.classID)),
                                 callbacks});
    }

    void RegisterAll(const std::vector<TestClass>& classes)
    {
        for (const TestClass& c : classes)
            Register(c);
        m_Manager.BuildRuntimeTypeIndices();
    }

    TypeManager& Manager() { return m_Manager; }
    const RuntimeTypeArray& Array() const { return *m_Array; }

private:
    std::unique_ptr<RuntimeTypeArray> m_Array;
    TypeManager m_Manager;
    std::vector<std::pair<int32_t, std::unique_ptr<TypeRTTI>>> m_Storage;
};

std::vector<TestClass> Tree()
{
    return std::vector<TestClass>(std::begin(kTree), std::end(kTree));
}

bool DerivesByWalkingBases(const TypeRTTI* type, const TypeRTTI* base)
{
    for (; type != nullptr; type = type->base)
        if (type == base)
            return true;
    return false;
}
} // namespace

TEST(TypeRegistry, IndicesDependOnlyOnTheSetOfClassesNotOnRegistrationOrder)
{
    std::vector<TestClass> order = Tree();
    Registry reference;
    reference.RegisterAll(order);

    // Reversed, and a rotation that registers derived classes before their bases.
    std::vector<std::vector<TestClass>> orders;
    orders.emplace_back(order.rbegin(), order.rend());
    std::vector<TestClass> rotated = order;
    std::rotate(rotated.begin(), rotated.begin() + 5, rotated.end());
    orders.push_back(rotated);

    for (const auto& other : orders)
    {
        Registry registry;
        registry.RegisterAll(other);
        for (const TestClass& c : order)
        {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(registry.Manager().ClassIDToRTTI(c.classID)->runtimeTypeIndex,
                      reference.Manager().ClassIDToRTTI(c.classID)->runtimeTypeIndex);
            EXPECT_EQ(registry.Manager().ClassIDToRTTI(c.classID)->descendantCount,
                      reference.Manager().ClassIDToRTTI(c.classID)->descendantCount);
        }
    }
}

TEST(TypeRegistry, SiblingsAreNumberedByNameAndTreesArePreOrder)
{
    Registry registry;
    registry.RegisterAll(Tree());
    struct Expected
    {
        int32_t classID;
        uint32_t index;
        uint32_t descendants;
    };
    // Object(0) { EditorExtension(1) { Component(2) { Behaviour(3) { MonoBehaviour(4) },
    //   Transform(5) { RectTransform(6) } }, GameObject(7), NamedObject(8) },
    //   GameManager(9) { GlobalGameManager(10), LevelGameManager(11) } }
    const Expected expected[] = {{0, 0, 12},  {18, 1, 8}, {2, 2, 5},   {8, 3, 2}, {114, 4, 1}, {4, 5, 2},
                                 {224, 6, 1}, {1, 7, 1},  {130, 8, 1}, {9, 9, 3}, {6, 10, 1},  {3, 11, 1}};
    for (const Expected& e : expected)
    {
        const TypeRTTI* type = registry.Manager().ClassIDToRTTI(e.classID);
        SCOPED_TRACE(type->className);
        EXPECT_EQ(type->runtimeTypeIndex, e.index);
        EXPECT_EQ(type->descendantCount, e.descendants);
        EXPECT_EQ(registry.Array().Types[e.index], type);
    }
    EXPECT_EQ(registry.Array().count, 12u);
}

TEST(TypeRegistry, DerivationRangeTestAgreesWithTheBaseChain)
{
    Registry registry;
    registry.RegisterAll(Tree());
    for (const TestClass& a : kTree)
        for (const TestClass& b : kTree)
        {
            const TypeRTTI* ta = registry.Manager().ClassIDToRTTI(a.classID);
            const TypeRTTI* tb = registry.Manager().ClassIDToRTTI(b.classID);
            EXPECT_EQ(ta->IsDerivedFrom(tb), DerivesByWalkingBases(ta, tb)) << a.name << " vs " << b.name;
        }
}

TEST(TypeRegistry, NonObjectTypesAreSingleNodeRootsAfterTheObjectTree)
{
    Registry registry;
    std::vector<TestClass> classes = Tree();
    classes.push_back({100000, "int", -1, false});
    classes.push_back({100011, "void", -1, false});
    registry.RegisterAll(classes);

    const TypeRTTI* object = registry.Manager().ClassIDToRTTI(0);
    EXPECT_EQ(object->runtimeTypeIndex, 0u);
    EXPECT_EQ(object->descendantCount, 12u);
    for (int32_t id : {100000, 100011})
    {
        const TypeRTTI* type = registry.Manager().ClassIDToRTTI(id);
        EXPECT_GE(type->runtimeTypeIndex, 12u);
        EXPECT_LT(type->runtimeTypeIndex, 14u);
        EXPECT_EQ(type->descendantCount, 1u);
        EXPECT_FALSE(type->IsDerivedFrom(object));
    }
    EXPECT_EQ(registry.Array().count, 14u);
}

TEST(TypeRegistry, ConflictingClassIDIsReportedAndTheLaterRegistrationWins)
{
    Registry registry;
    registry.Register({0, "Object", -1, true});
    LogCapture log;
    registry.Register({0, "Impostor", -1, false});
    EXPECT_NE(log.Take().find("ClassID 0 (Impostor) conflicts with that of another class (Object). Please "
                              "resolve the conflict."),
              std::string::npos);
    EXPECT_STREQ(registry.Manager().ClassIDToRTTI(0)->className, "Impostor");
    EXPECT_EQ(registry.Manager().FindTypeByName("Impostor", false), registry.Manager().ClassIDToRTTI(0));
}

TEST(TypeRegistry, NameLookupIsExactOrCaseInsensitiveOnRequest)
{
    Registry registry;
    registry.RegisterAll(Tree());
    const TypeRTTI* gameObject = registry.Manager().ClassIDToRTTI(1);
    EXPECT_EQ(registry.Manager().FindTypeByName("GameObject", false), gameObject);
    EXPECT_EQ(registry.Manager().FindTypeByName("gameobject", false), nullptr);
    EXPECT_EQ(registry.Manager().FindTypeByName("gameobject", true), gameObject);
    EXPECT_EQ(registry.Manager().FindTypeByName("NoSuchClass", true), nullptr);
    EXPECT_EQ(registry.Manager().FindTypeByName(nullptr, false), nullptr);
    EXPECT_EQ(registry.Manager().ClassIDToRTTI(12345), nullptr);
    EXPECT_EQ(registry.Manager().ClassIDToRTTI(-1), nullptr);
}

TEST(TypeRegistry, UnregisteredClassIDGetsOneSharedPlaceholder)
{
    Registry registry;
    registry.RegisterAll(Tree());
    TypeRTTI* first = registry.Manager().GetUnregisteredType(777);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(registry.Manager().GetUnregisteredType(777), first);
    EXPECT_NE(registry.Manager().GetUnregisteredType(778), first);
    EXPECT_STREQ(first->className, "[UNREGISTERED]");
    EXPECT_EQ(first->persistentTypeID, 777);
    EXPECT_EQ(first->size, -1);
    EXPECT_EQ(first->base, nullptr);
    EXPECT_EQ(first->factory, nullptr);
    EXPECT_EQ(first->runtimeTypeIndex, kRuntimeTypeIndexUnassigned);
    EXPECT_EQ(registry.Manager().ClassIDToRTTI(777), nullptr);
}

TEST(TypeRegistry, FindAllDerivedTypesWalksTheIndexRange)
{
    Registry registry;
    registry.RegisterAll(Tree());
    struct Case
    {
        int32_t base;
        bool onlyNonAbstract;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {2, false, {"Component", "Behaviour", "MonoBehaviour", "Transform", "RectTransform"}},
        {2, true, {"Component", "MonoBehaviour", "Transform", "RectTransform"}},
        {1, false, {"GameObject"}},
        {130, false, {"NamedObject"}},
        {130, true, {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<const TypeRTTI*> found;
        registry.Manager().FindAllRTTIDerivedTypes(registry.Manager().ClassIDToRTTI(c.base), found,
                                                   c.onlyNonAbstract);
        std::vector<std::string> names;
        for (size_t i = 0; i < found.size(); ++i)
            names.push_back(found[i]->className);
        EXPECT_EQ(names, c.expected) << "base " << c.base << " onlyNonAbstract " << c.onlyNonAbstract;
    }
}

namespace
{
std::vector<int>& CallLog()
{
    static std::vector<int> log;
    return log;
}
template <int N>
void Record()
{
    CallLog().push_back(N);
}
} // namespace

TEST(TypeRegistry, CallbacksRunInAscendingClassIDOrder)
{
    Registry registry;
    registry.Register({0, "Object", -1, true});
    registry.Register({130, "NamedObject", 0, true}, {&Record<130>, nullptr, &Record<-130>});
    registry.Register({4, "Transform", 0, false}, {&Record<4>, &Record<40>, nullptr});
    registry.Register({18, "EditorExtension", 0, true}, {nullptr, &Record<180>, &Record<-18>});
    CallLog().clear();
    registry.Manager().CallInitializeTypes();
    registry.Manager().CallPostInitializeTypes();
    registry.Manager().CallCleanupTypes();
    EXPECT_EQ(CallLog(), (std::vector<int>{4, 130, 40, 180, -18, -130}));
}

TEST(TypeRegistry, RegistrationPastTheFixedArrayIsRefused)
{
    Registry registry;
    std::vector<std::string> names;
    names.reserve(kRuntimeTypeArraySize + 1);
    for (uint32_t i = 0; i <= kRuntimeTypeArraySize; ++i)
        names.push_back("Class" + std::to_string(i));
    LogCapture log;
    for (uint32_t i = 0; i <= kRuntimeTypeArraySize; ++i)
        registry.Register({int32_t(i), names[i].c_str(), -1, false});
    EXPECT_NE(log.Take().find("Cannot register class Class1024"), std::string::npos);
    EXPECT_EQ(registry.Manager().ClassIDToRTTI(int32_t(kRuntimeTypeArraySize)), nullptr);
    registry.Manager().BuildRuntimeTypeIndices();
    EXPECT_EQ(registry.Array().count, uint32_t(kRuntimeTypeArraySize));
}

namespace
{
TypeRTTI gModuleClass = TYPE_RTTI_UNREGISTERED;
void RegisterTestModuleClasses()
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {nullptr, nullptr, "ModuleClass", "", 500, 48, kRuntimeTypeIndexUnassigned, 0, false, true},
        ClasslessTypeStorage(&gModuleClass),
        {}});
}
} // namespace

TEST(TypeRegistry, GlobalRegistryRegistersPlainTypesAndModuleClassesAndClearsTheArrayOnDestroy)
{
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(&RegisterTestModuleClasses);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    SetRegisterModuleClasses(nullptr);

    // The 194 engine classes, the twelve plain types, the module's class.
    EXPECT_EQ(gRuntimeTypeArray.count, 207u);
    EXPECT_EQ(ClassIDToRTTI(0)->runtimeTypeIndex, 0u);
    EXPECT_EQ(ClassIDToRTTI(0)->descendantCount, 194u);
    EXPECT_EQ(ClassIDToRTTI(130)->base, ClassIDToRTTI(18));
    EXPECT_TRUE(ClassIDToRTTI(130)->isAbstract);
    EXPECT_EQ(ClassIDToRTTI(18)->base, ClassIDToRTTI(0));
    EXPECT_EQ(ClassIDToRTTI(100003), &NonObjectType::MonoObject);
    EXPECT_STREQ(NonObjectType::MonoObject.className, "MonoObject");
    EXPECT_EQ(NonObjectType::Vector3f.size, 0);
    EXPECT_EQ(ClassIDToRTTI(500), &gModuleClass);
    EXPECT_EQ(GetUnregisteredType(42), GetUnregisteredType(42));
    dynamic_array<const TypeRTTI*> found;
    FindAllDerivedClasses(&NonObjectType::Void, found, false);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &NonObjectType::Void);

    ObjectModelRuntimeCleanup();
    EXPECT_EQ(gRuntimeTypeArray.count, 0u);
}
