#pragma once
// Start-up for the scene tests: the object model with game objects, transforms, the scene-manager
// classes and the scene manager, and a fixture that makes game-object trees and finds them again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/Transform.h"
#include "TestSupport/LogCapture.h"

void StartSceneTests();
void StopSceneTests();

class SceneFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A game object with a transform, under `parent` when given, in the current scene otherwise.
    GameObject& Make(const char* name, GameObject* parent = nullptr);
    static bool Alive(int32_t instanceID);
    // Names of the scene's root game objects, in list order.
    static std::vector<std::string> RootNames(VemroScene& scene);

    RuntimeSceneManager& Scenes() { return GetRuntimeSceneManager(); }
    std::vector<int32_t> m_Made;
    LogCapture m_Log;
};
