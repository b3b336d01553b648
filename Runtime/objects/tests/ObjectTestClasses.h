#pragma once
// Two concrete classes under EditorExtension that record the calls the registry makes on them,
// registered after the engine's classes. Their class IDs lie far past the engine's, so they never
// take the place of a real class.
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"

template <int ClassID>
class TestObject : public EditorExtension
{
public:
    explicit TestObject(MemLabelIdentifier label) noexcept : EditorExtension(label) {}
    ~TestObject() noexcept override
    {
        Calls().push_back(kDestructor);
        IDAtDestruction() = GetInstanceID();
    }
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void PrepareDestroy() noexcept override { Calls().push_back(kPrepareDestroy); }
    void Reset() noexcept override { Calls().push_back(kReset); }
    void ResetInContext() noexcept override { Calls().push_back(kResetInContext); }
    void AfterLoad(int mode) noexcept override { Calls().push_back(kAfterLoad + mode); }

    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(TestObject, label)(label);
    }
    static void Register(const char* name)
    {
        GetTypeManager().RegisterType(
            TypeRegistrationDesc{{EditorExtension::GetTypeStorage(), &Factory, name, "", ClassID,
                                  int32_t(sizeof(TestObject)), kRuntimeTypeIndexUnassigned, 0, false, false},
                                 ClassTypeStorage<TestObject>(&ms_Type),
                                 {}});
    }
    static const TypeRTTI* Type() { return &ms_Type; }

    enum
    {
        kDestructor = 1,
        kPrepareDestroy = 2,
        kReset = 3,
        kResetInContext = 4,
        kAfterLoad = 100, // plus the mode
    };
    static int& IDAtDestruction()
    {
        static int id = 12345;
        return id;
    }
    static std::vector<int>& Calls()
    {
        static std::vector<int> calls;
        return calls;
    }

private:
    static TypeRTTI ms_Type;
};
template <int ClassID>
TypeRTTI TestObject<ClassID>::ms_Type = TYPE_RTTI_UNREGISTERED;

typedef TestObject<9201> FirstTestObject;
typedef TestObject<9202> SecondTestObject;

// Start-up as the engine runs it, then the test classes; once per process.
inline void StartObjectModelForTests()
{
    ObjectModelRuntimeInitialize();
    RegisterAllClasses();
    FirstTestObject::Register("FirstTestObject");
    SecondTestObject::Register("SecondTestObject");
    GetTypeManager().BuildRuntimeTypeIndices();
}
