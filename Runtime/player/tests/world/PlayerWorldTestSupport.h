#pragma once
// Start-up for the tests of delayed calls, the component rules and batched deletion: the object
// model with the player's managers, a time manager on a clock the test moves, and stand-ins for
// the component classes the rule tables name that no module has built yet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Behaviour.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/player/TimeManager.h"
#include "TestSupport/LogCapture.h"

// The time the time manager reads as real time.
double& TestNow();

// A component class registered under an engine class's name and ID, made by these tests.
class StandInComponent : public Vemro::Component
{
public:
    explicit StandInComponent(MemLabelIdentifier label) noexcept : Vemro::Component(label) {}
    const TypeRTTI* GetType() const noexcept override;
};
class StandInBehaviour : public Behaviour
{
public:
    explicit StandInBehaviour(MemLabelIdentifier label) noexcept : Behaviour(label) {}
    const TypeRTTI* GetType() const noexcept override;
    void AddToManager() noexcept override {}
    void RemoveFromManager() noexcept override {}
};

// The registered type of a class by name (asserts it exists).
const TypeRTTI* TypeNamed(const char* name);

void StartPlayerWorldTests();
void StopPlayerWorldTests();

class PlayerWorldFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of `seconds` as the player loop runs it.
    void Frame(double seconds = 0.1);
    GameObject& Make(const char* name, GameObject* parent = nullptr);
    GameObject& MakeBare(const char* name);
    static bool Exists(int32_t instanceID) { return Object::ResolveInstanceID(instanceID) != nullptr; }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Calls = nullptr;
    int32_t m_CallsID = 0;
    std::vector<int32_t> m_Roots;
    LogCapture m_Log;
};
