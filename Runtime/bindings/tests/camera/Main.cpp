// The managed runtime, the object model with the camera classes, a scene and a 1000 x 500 screen
// start once, on the main thread, before any test.
#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/content/RuntimeSceneManager.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/platform/ScreenManager.h"

namespace
{
void RegisterCameraBindingClasses()
{
    RegisterGraphicsSettingsClass();
    RegisterCameraClass();
}
} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses(&RegisterCameraBindingClasses);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    GetTypeManager().CallPostInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    CreateRuntimeSceneManager();
    GetRuntimeSceneManager().SetActiveScene(GetRuntimeSceneManager().CreateScene());
    InitScreenManager();
    SetScreenSize(1000, 500);
    RegisterAllInternalCalls();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
