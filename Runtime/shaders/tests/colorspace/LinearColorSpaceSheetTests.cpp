// Gamma colours in a linear colour space. The player settings that choose it are process-wide,
// so these cases have a process of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"
#include "Runtime/shaders/tests/MaterialTestShader.h"

namespace
{
PlayerSettings* gLinearSettings = nullptr;

class LinearColorSpaceEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                RegisterPlayerSettingsClass();
                RegisterShaderClass();
                RegisterMaterialClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        gLinearSettings = static_cast<PlayerSettings*>(
            Object::Produce(PlayerSettings::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kPlayerSettings, gLinearSettings);
    }
    void TearDown() override { ExecuteRuntimeCleanups(); }
};
const testing::Environment* const gLinearEnvironment =
    testing::AddGlobalTestEnvironment(new LinearColorSpaceEnvironment);

float StoredFloat(const ShaderPropertySheet& sheet, int index)
{
    float value;
    std::memcpy(&value, sheet.GetValueAt(index), sizeof(value));
    return value;
}

TEST(LinearColorSpaceSheets, GammaColoursAreStoredLinearAndReadBackInGamma)
{
    struct Case
    {
        int colorSpace;
        float written;
        float stored;
    };
    const Case cases[] = {
        {1, 0.5f, 0.21404114f},     {1, 1.f, 1.f},   {1, 2.f, std::pow(2.f, 2.2f)},
        {1, 0.02f, 0.02f / 12.92f}, {0, 0.5f, 0.5f},
    };
    const int32_t name = ShaderPropertyName::GetID("_GammaFloat");
    for (const Case& c : cases)
    {
        gLinearSettings->SetActiveColorSpace(c.colorSpace);
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
        sheet->SetFloat(name, c.written, kShaderPropFlagGamma);
        const int index = sheet->FindPropertyIndex(name, kShaderPropFloat);
        EXPECT_FLOAT_EQ(StoredFloat(*sheet, index), c.stored) << c.written << " in space " << c.colorSpace;
        EXPECT_NEAR(sheet->GetFloat(index), c.written, 1e-5f * std::max(1.f, c.written));
        sheet->Release();
    }
    gLinearSettings->SetActiveColorSpace(1);
    ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTest);
    const int32_t color = ShaderPropertyName::GetID("_GammaColor");
    sheet->SetVector(color, Vector4f(0.5f, 1.f, 0.f, 0.5f), kShaderPropFlagGamma);
    sheet->SetVector(color, Vector4f(0.5f, 0.5f, 0.5f, 0.5f)); // the mark stays without the flag
    const int index = sheet->FindPropertyIndex(color, kShaderPropVector);
    Vector4f stored;
    std::memcpy(&stored, sheet->GetValueAt(index), sizeof(stored));
    EXPECT_FLOAT_EQ(stored.x, 0.21404114f);
    EXPECT_FLOAT_EQ(stored.w, 0.5f) << "alpha is never converted";
    sheet->SetFloat(ShaderPropertyName::GetID("_PlainFloat"), 0.5f);
    EXPECT_FLOAT_EQ(StoredFloat(*sheet, sheet->FindPropertyIndex(ShaderPropertyName::GetID("_PlainFloat"),
                                                                 kShaderPropFloat)),
                    0.5f);
    sheet->Release();
    gLinearSettings->SetActiveColorSpace(0);
}
TEST(LinearColorSpaceSheets, CopiedVectorsKeepTheirStoredValueAndMarks)
{
    gLinearSettings->SetActiveColorSpace(1);
    ShaderPropertySheet* source = ShaderPropertySheet::Create(kMemTest);
    const int32_t color = ShaderPropertyName::GetID("_CopyGamma");
    const int32_t mainTex = ShaderPropertyName::GetID("_CopyTex");
    source->SetVector(color, Vector4f(0.5f, 0.5f, 0.5f, 0.5f), kShaderPropFlagGamma);
    source->AddTextureProperty(mainTex);
    source->SetTextureScaleOffset(mainTex, 2.f, 3.f, 0.5f, 0.25f);
    const int gammaIndex = source->FindPropertyIndex(color, kShaderPropVector);
    const int companionIndex =
        source->FindPropertyIndex(ShaderPropertyName::GetID("_CopyTex_ST"), kShaderPropVector);
    ASSERT_GE(companionIndex, 0);

    ShaderPropertySheet* target = ShaderPropertySheet::Create(kMemTest);
    target->SetVector(color, Vector4f(9.f, 9.f, 9.f, 9.f)); // an existing plain vector is overwritten
    for (int index : {gammaIndex, companionIndex})
    {
        target->CopyVectorProperty(*source, index);
        const int copied = target->FindPropertyIndex(source->GetNameAt(index), kShaderPropVector);
        ASSERT_GE(copied, 0);
        EXPECT_EQ(std::memcmp(target->GetValueAt(copied), source->GetValueAt(index), sizeof(Vector4f)), 0)
            << "stored as the source holds it, not converted again";
        const uint32_t marks = kShaderPropGammaBit | kShaderPropCompanionBit;
        EXPECT_EQ(target->GetDescAt(copied) & marks, source->GetDescAt(index) & marks);
    }
    Vector4f read = target->GetVector(target->FindPropertyIndex(color, kShaderPropVector));
    EXPECT_NEAR(read.x, 0.5f, 1e-5f) << "reads back in gamma like the source";

    // An index that is no vector of the source copies nothing.
    source->SetFloat(ShaderPropertyName::GetID("_CopyFloat"), 1.f);
    const int before = target->GetPropertyCount();
    target->CopyVectorProperty(
        *source, source->FindPropertyIndex(ShaderPropertyName::GetID("_CopyFloat"), kShaderPropFloat));
    target->CopyVectorProperty(*source, source->GetPropertyCount());
    target->CopyVectorProperty(*source, -1);
    EXPECT_EQ(target->GetPropertyCount(), before);
    source->Release();
    target->Release();
    gLinearSettings->SetActiveColorSpace(0);
}

// A material's saved colours are what the user chose: in a linear space the sheet holds them linear,
// while defaults the saved values gain and values read back stay as chosen.
TEST(LinearColorSpaceSheets, MaterialsSaveGammaColoursAndDrawThemLinear)
{
    gLinearSettings->SetActiveColorSpace(1);
    Shader* shader =
        material_test::MakePropShader("Test/Linear", {{"_Color", 0, {0.5f, 1.f, 0.f, 0.5f}},
                                                      {"_Tint", 0, {0.5f, 0.5f, 0.5f, 1.f}},
                                                      {"_Offsets", 1, {0.5f, 0.5f, 0.5f, 0.5f}}});
    Material* material = static_cast<Material*>(
        Object::Produce(Material::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    material->GetSavedPropertiesForEdit().m_Colors[ShaderPropertyName::GetID("_Tint")] =
        ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    material->SetShader(shader);

    const ShaderPropertySheet& sheet = material->GetProperties();
    struct Case
    {
        const char* name;
        float savedRed;  // what the saved colour holds
        float storedRed; // what the sheet hands the device
    };
    const Case cases[] = {
        {"_Color", 0.5f, 0.21404114f}, // the shader's default, saved as authored
        {"_Tint", 0.5f, 0.21404114f},  // a saved value
        {"_Offsets", 0.5f, 0.5f},      // a plain vector is never converted
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t id = ShaderPropertyName::GetID(c.name);
        EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Colors.at(id).r, c.savedRed);
        const int index = sheet.FindPropertyIndex(id, kShaderPropVector);
        ASSERT_GE(index, 0);
        EXPECT_FLOAT_EQ(StoredFloat(sheet, index), c.storedRed);
        EXPECT_NEAR(material->GetVector(id).x, c.savedRed, 1e-6f);
    }
    EXPECT_FLOAT_EQ(material->GetVector(ShaderPropertyName::GetID("_Tint")).w, 0.5f) << "alpha stays linear";

    material->SetColor(ShaderPropertyName::GetID("_Tint"), ColorRGBAf(1.f, 0.5f, 0.5f, 1.f));
    EXPECT_FLOAT_EQ(material->GetSavedProperties().m_Colors.at(ShaderPropertyName::GetID("_Tint")).g, 0.5f);
    EXPECT_NEAR(material->GetVector(ShaderPropertyName::GetID("_Tint")).y, 0.5f, 1e-6f);

    DeleteObjectInternal(material);
    DeleteObjectInternal(shader);
    gLinearSettings->SetActiveColorSpace(0);
}
} // namespace
