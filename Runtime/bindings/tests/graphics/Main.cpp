// The managed runtime, the shader-name registry and the object model with Texture2D, Shader, Material and a
// renderer start once, on the main thread, before any test.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"

// The concrete renderer the tests put on game objects.
void RegisterBindingTestRenderer() noexcept;

namespace
{
void RegisterGraphicsBindingClasses() noexcept
{
    RegisterRendererClass();
    RegisterTexture2DClass();
    RegisterRenderTextureClass();
    RegisterTexture3DClass();
    RegisterShaderClass();
    RegisterMaterialClass();
}
} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    ExecuteRuntimeInitializers();
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(&RegisterGraphicsBindingClasses);
    RegisterAllClasses();
    RegisterBindingTestRenderer();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    RegisterAllInternalCalls();
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    MessageHandler::Get().Cleanup();
    GetTypeManager().CallCleanupTypes();
    ObjectModelRuntimeCleanup();
    ExecuteRuntimeCleanups();
    return result;
}
