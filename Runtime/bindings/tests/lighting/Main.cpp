// The managed runtime, the object model with the lighting classes and a scene with its render
// settings start once, on the main thread, before any test.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TypeManager.h"

namespace
{
void RegisterLightingBindingClasses()
{
    RegisterGraphicsSettingsClass();
    RegisterLightClass();
    RegisterRenderSettingsClass();
}
} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(&RegisterLightingBindingClasses);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    CreateRuntimeSceneManager();
    GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
    RegisterAllInternalCalls();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
