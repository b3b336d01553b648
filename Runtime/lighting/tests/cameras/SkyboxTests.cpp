#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/tests/CameraTestSupport.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/Skybox.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderTags.h"

namespace
{
class SkyboxTest : public CameraFixture
{
};

TEST_F(SkyboxTest, SphereHasFifteenThirtySixVerticesBeforeTheHorizonSplits)
{
    dynamic_array<Vector3f> plain(kMemTempAlloc);
    BuildSkySphereVertices(plain, false);
    EXPECT_EQ(plain.size(), 1536u);

    dynamic_array<Vector3f> split(kMemTempAlloc);
    BuildSkySphereVertices(split, true);
    ASSERT_EQ(split.size() % 3, 0u);
    EXPECT_GT(split.size(), plain.size());
    float area = 0.f;
    for (size_t i = 0; i < split.size(); i += 3)
    {
        for (size_t k = 0; k < 3; ++k)
            ASSERT_NEAR(Magnitude(split[i + k]), 1.f, 1e-5f) << i + k;
        area += 0.5f * Magnitude(Cross(split[i + 1] - split[i], split[i + 2] - split[i]));
    }
    // The splits cover the same surface: the flat triangles' area stays just below the sphere's.
    float plainArea = 0.f;
    for (size_t i = 0; i < plain.size(); i += 3)
        plainArea += 0.5f * Magnitude(Cross(plain[i + 1] - plain[i], plain[i + 2] - plain[i]));
    EXPECT_GE(area, plainArea - 1e-3f);
    EXPECT_LT(area, 4.f * 3.14159265f);
}

// Every point of the sky the camera shows lands at the far end of the depth range.
TEST_F(SkyboxTest, TheSkyLandsAtTheFarDepth)
{
    Camera& camera = MakeCamera("Sky");
    camera.SetFar(1000.f);
    dynamic_array<Vector3f> sphere(kMemTempAlloc);
    BuildSkySphereVertices(sphere, true);
    for (bool orthographic : {false, true})
    {
        camera.SetOrthographic(orthographic);
        const Matrix4x4f projection = CalculateSkyboxProjection(camera, 0.f);
        const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
        int inFront = 0;
        for (const Vector3f& direction : sphere)
        {
            const Vector3f world = direction * (camera.GetFar() * 10.f);
            const Vector3f eye = view.MultiplyPoint3(world);
            // Only what the camera's own projection shows.
            const Matrix4x4f& own = camera.GetProjectionMatrix();
            const float ownW =
                own.Get(3, 0) * eye.x + own.Get(3, 1) * eye.y + own.Get(3, 2) * eye.z + own.Get(3, 3);
            const float ownX =
                own.Get(0, 0) * eye.x + own.Get(0, 1) * eye.y + own.Get(0, 2) * eye.z + own.Get(0, 3);
            const float ownY =
                own.Get(1, 0) * eye.x + own.Get(1, 1) * eye.y + own.Get(1, 2) * eye.z + own.Get(1, 3);
            if (eye.z >= 0.f || ownW <= 0.f || std::fabs(ownX) > ownW || std::fabs(ownY) > ownW)
                continue;
            const float z = projection.Get(2, 0) * eye.x + projection.Get(2, 1) * eye.y +
                            projection.Get(2, 2) * eye.z + projection.Get(2, 3);
            const float w = projection.Get(3, 0) * eye.x + projection.Get(3, 1) * eye.y +
                            projection.Get(3, 2) * eye.z + projection.Get(3, 3);
            ASSERT_GT(w, 0.f);
            ASSERT_NEAR(z / w, 1.f, 1e-3f) << orthographic;
            ++inFront;
        }
        EXPECT_GT(inFront, 0);
    }
}

TEST_F(SkyboxTest, OnlyAnEnabledComponentWithAMaterialOverridesTheSky)
{
    Camera& camera = MakeCamera("Sky");
    EXPECT_EQ(GetCameraSkyboxMaterial(camera), nullptr);
    auto* skybox = static_cast<Skybox*>(AddComponentByType(camera.GetGameObject(), Skybox::GetTypeStatic()));
    ASSERT_NE(skybox, nullptr);
    EXPECT_EQ(GetCameraSkyboxMaterial(camera), nullptr) << "no material";
    Material* material = static_cast<Material*>(
        Object::Produce(Material::GetTypeStatic(), 0, kMemMaterial, kCreateOnMainThread));
    material->Reset();
    skybox->SetMaterial(material->GetInstanceID());
    EXPECT_EQ(GetCameraSkyboxMaterial(camera), material);
    skybox->SetEnabled(false);
    EXPECT_EQ(GetCameraSkyboxMaterial(camera), nullptr) << "disabled";
    skybox->SetMaterial(camera.GetInstanceID());
    skybox->SetEnabled(true);
    EXPECT_EQ(GetCameraSkyboxMaterial(camera), nullptr) << "a reference to something that is not a material";
    DeleteObjectInternal(material);
}

// Cube shaders have six passes and no lit ones; anything else is drawn as a sphere.
TEST_F(SkyboxTest, SixPassesWithoutLitPassesDrawCubeFaces)
{
    struct Case
    {
        std::vector<std::vector<const char*>> subShaders; // light modes per pass, null for none
        bool sixFaces;
    };
    const Case cases[] = {
        {{{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}}, true},
        {{{nullptr, nullptr, nullptr, nullptr, nullptr}}, false},
        {{{nullptr, nullptr, nullptr, nullptr, nullptr, "FORWARDBASE"}}, false},
        {{{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr}, {"VERTEX"}}, false},
    };
    for (const Case& c : cases)
    {
        IntShader shader;
        for (const auto& modes : c.subShaders)
        {
            SubShader* sub = VEMRO_NEW(SubShader, kMemShader)();
            for (const char* mode : modes)
            {
                Pass* pass = Pass::Create(kPassKindNormal);
                if (mode != nullptr)
                    pass->GetTags()[kShaderTagLightMode] = GetShaderTagID(mode);
                pass->ComputeTypeAndFlags();
                sub->AddPass(pass);
            }
            shader.AddSubShader(sub);
        }
        EXPECT_EQ(SkyboxDrawsSixFaces(shader, 0), c.sixFaces) << c.subShaders[0].size();
    }
}
} // namespace

namespace
{
// The stored layout (version 1): the behaviour's fields, then the material reference.
TEST_F(SkyboxTest, StoredLayoutIsTheBehavioursThenTheMaterial)
{
    Camera& camera = MakeCamera("Sky");
    auto* skybox = static_cast<Skybox*>(AddComponentByType(camera.GetGameObject(), Skybox::GetTypeStatic()));
    std::string fields;
    for (const sfbuild::TreeNode& node : GeneratedTree(*skybox))
        fields += std::string(node.depth * 2u, ' ') + node.type + " " + node.name + "\n";
    EXPECT_EQ(fields, "Skybox Base\n"
                      "  PPtr<GameObject> m_GameObject\n    int m_FileID\n    SInt64 m_PathID\n"
                      "  UInt8 m_Enabled\n"
                      "  PPtr<Material> m_CustomSkybox\n    int m_FileID\n    SInt64 m_PathID\n");
    EXPECT_EQ(GeneratedTree(*skybox)[0].version, 1);
}
} // namespace
