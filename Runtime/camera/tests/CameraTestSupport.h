#pragma once
// The world the camera tests run in: the object model with the camera and graphics-settings
// classes (whose set-up makes the render manager), a scene, and a 1000 x 500 screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/objects/GameObject.h"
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

// Reads object bytes laid out along `tree` into `object` as a load does: through the serialized
// file reader (plain when the tree is the class's own, converting otherwise), then the
// consistency check the persistent manager runs.
void LoadStored(Object& object, int32_t classID, const sfbuild::TreeNodes& tree, const sfbuild::Value& value,
                bool bigEndian = false);
// The class's own type tree in the builder's form.
sfbuild::TreeNodes GeneratedTree(Object& object);
std::string DescribeTree(const sfbuild::TreeNodes& nodes);
