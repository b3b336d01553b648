#pragma once
// The world the lighting tests run in: the object model with lights and the managers they read
// (player settings for the colour space, graphics settings), a scene, the light list, and a
// 1000 x 500 screen for cameras.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/lighting/Light.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/player/PlayerSettings.h"
#include "TestSupport/StoredForms.h"
#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

class Camera;

class LightingFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    GameObject& MakeGameObject(const char* name);
    // An active game object with a transform and a light of the given type.
    Light& MakeLight(const char* name, int32_t type = kLightPoint);
    Camera& MakeCamera(const char* name);
    // 0 gamma, 1 linear.
    void SetColorSpace(int32_t colorSpace);

    std::vector<int32_t> m_Roots;
    PlayerSettings* m_PlayerSettings = nullptr;
};

// Writes the object with the engine's writer and reads it into `target` with the plain reader.
void CopyThroughStoredForm(Object& source, Object& target);
