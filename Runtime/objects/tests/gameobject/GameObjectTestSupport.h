#pragma once
// Start-up for the game-object tests and components that record what reaches them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/Transform.h"
#include "TestSupport/LogCapture.h"

// One line per call that reached a recording component: "<owner name>.<event>".
inline std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

class Recorder : public Vemro::Component
{
public:
    explicit Recorder(MemLabelIdentifier label) noexcept : Vemro::Component(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }

    void Reset() noexcept override { Record("Reset"); }
    void ResetInContext() noexcept override { Record("ResetInContext"); }
    void AfterLoad(int mode) noexcept override { Record("AfterLoad" + std::to_string(mode)); }
    void Deactivate(int operation) noexcept override
    {
        Record("Deactivate" + std::to_string(operation));
        if (onDeactivate)
            onDeactivate(*this);
    }
    void WillDestroyComponent() noexcept override { Record("WillDestroy"); }
    uint32_t GetSupportedMessages() noexcept override { return supportedMessages; }
    void SupportedMessagesDidChange(uint32_t mask) noexcept override
    {
        Record("MessagesChanged" + std::to_string(mask));
    }

    void Record(const std::string& event) const
    {
        Events().push_back(std::string(label.empty() ? GetName() : label.c_str()) + "." + event);
    }

    std::string label; // names the component in Events(); the owner's name when empty
    uint32_t supportedMessages = 0;
    std::function<void(Recorder&)> onDeactivate;

    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(Recorder, label)(label);
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI ms_Type;
};

// A recorder subclass, so queries by base class can be told from exact ones.
class SubRecorder : public Recorder
{
public:
    explicit SubRecorder(MemLabelIdentifier label) noexcept : Recorder(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(SubRecorder, label)(label);
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI ms_Type;
};

// A transform of another class, for replacement and merge rules.
class OtherTransform : public Transform
{
public:
    explicit OtherTransform(MemLabelIdentifier label) noexcept : Transform(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(OtherTransform, label)(label);
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI ms_Type;
};

void StartGameObjectTests();
void StopGameObjectTests();

class GameObjectEnvironment : public testing::Environment
{
public:
    void SetUp() override { StartGameObjectTests(); }
    void TearDown() override { StopGameObjectTests(); }
};

// Builds scenes of game objects and destroys whatever it built at the end of the test.
class GameObjectFixture : public testing::Test
{
protected:
    void SetUp() override { Events().clear(); }
    void TearDown() override;

    // An active game object with a Transform, optionally under a parent.
    GameObject& Make(const char* name, GameObject* parent = nullptr, bool active = true);
    // A bare game object: no components, inactive.
    GameObject& MakeBare(const char* name);
    Recorder& AddRecorder(GameObject& gameObject, const char* label = "");
    template <class T>
    T& Produce()
    {
        Object* object = Object::Produce(T::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
        return *static_cast<T*>(object);
    }
    static bool Exists(int32_t instanceID) { return Object::ResolveInstanceID(instanceID) != nullptr; }
    // The owners of the nodes in an active list, in list order.
    static std::vector<GameObject*> ActiveList(int kind);

    std::vector<int32_t> m_Roots;
    LogCapture m_Log;
};
