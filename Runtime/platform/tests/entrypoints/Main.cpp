#include <gtest/gtest.h>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/platform/EngineStartup.h"
#include "Runtime/platform/tests/MessageChannelTestSupport.h"
#include "Runtime/platform/tests/entrypoints/EntryPointTestSupport.h"

// The managed runtime starts first, on the main thread, before any test touches managed memory;
// then the process start-up (which records the main thread) and the classes the tests use.
int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    RuntimePreInitialize();
    SetRegisterModuleClasses(&RegisterEntryPointTestClasses);
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    MessageHandler::Get().ResolveCallbacks();
    InitializeManagerTypeTable();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
