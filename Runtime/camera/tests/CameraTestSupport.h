#pragma once
// The world the camera tests run in: the object model with the camera and graphics-settings
// classes (whose set-up makes the render manager), a scene, and a 1000 x 500 screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/objects/GameObject.h"
#include "TestSupport/StoredForms.h"
#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

inline constexpr int32_t kTestScreenWidth = 1000;
inline constexpr int32_t kTestScreenHeight = 500;

class CameraFixture : public testing::Test
{
protected:
    void TearDown() override;

    // An active game object with a transform and a camera.
    Camera& MakeCamera(const char* name);
    GameObject& MakeGameObject(const char* name);

    std::vector<int32_t> m_Roots;
};

