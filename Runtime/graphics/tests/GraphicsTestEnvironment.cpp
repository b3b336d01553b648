// The runtime the texture tests need: the initialise pass (the capability record), the object model
// with Texture2D and Mesh registered over its class-table stand-in, and the runtime type indices.
#include <gtest/gtest.h>

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/CubemapArray.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"

namespace
{
void RegisterGraphicsTestClasses() noexcept
{
    RegisterTexture2DClass();
    RegisterCubemapClass();
    RegisterTexture3DClass();
    RegisterTexture2DArrayClass();
    RegisterCubemapArrayClass();
    RegisterMeshClass();
    RegisterMeshUserRecorderClass();
}

class GraphicsEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        ExecuteRuntimeInitializers();
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(&RegisterGraphicsTestClasses);
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        // Mesh users receive the mesh's messages through the handler.
        MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
        GetTypeManager().CallInitializeTypes();
        GetTypeManager().CallPostInitializeTypes();
        MessageHandler::Get().ResolveCallbacks();
    }
    void TearDown() override
    {
        ObjectModelRuntimeCleanup();
        ExecuteRuntimeCleanups();
    }
};
const testing::Environment* const gEnvironment = testing::AddGlobalTestEnvironment(new GraphicsEnvironment);
} // namespace
