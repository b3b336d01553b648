#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "Platform/ios/ClassRegistry.h"

using namespace host;

namespace
{
const char* const kOptionalFrameworks[] = {
    "/System/Library/Frameworks/Metal.framework",
    "/System/Library/Frameworks/GameKit.framework",
    "/System/Library/Frameworks/GameController.framework",
    "/System/Library/Frameworks/AdSupport.framework",
};

// A stand-in for a framework class with a shared manager, as a test installs it.
struct IdentifierManager : HostObject
{
    std::string identifier = "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0";
};

HostObject* SharedIdentifierManager()
{
    static IdentifierManager manager;
    return &manager;
}

int s_DeviceCalls = 0;
void* CreateDevice()
{
    ++s_DeviceCalls;
    static int device = 0;
    return &device;
}

struct Widget : HostObject
{
};
} // namespace

TEST(OptionalFrameworks, AreAbsentByDefault)
{
    for (const char* path : kOptionalFrameworks)
        EXPECT_EQ(Framework::WithPath(path), nullptr) << path;
    EXPECT_EQ(ClassFromName("ASIdentifierManager"), nullptr);
    EXPECT_EQ(ClassFromName("GCController"), nullptr);
    EXPECT_EQ(FunctionFromName("MTLCreateSystemDefaultDevice"), nullptr);
}

TEST(OptionalFrameworks, InstalledFrameworkShowsItsClassesAndFunctionsOnlyWhileLoaded)
{
    const char* adSupport = "/System/Library/Frameworks/AdSupport.framework";
    const char* metal = "/System/Library/Frameworks/Metal.framework";
    InstallFramework({adSupport, {{"ASIdentifierManager", nullptr, &SharedIdentifierManager}}, {}});
    InstallFramework({metal, {}, {{"MTLCreateSystemDefaultDevice", reinterpret_cast<void*>(&CreateDevice)}}});

    Framework* framework = Framework::WithPath(adSupport);
    ASSERT_NE(framework, nullptr);
    EXPECT_EQ(Framework::WithPath(adSupport), framework) << "one object per path";
    EXPECT_EQ(ClassFromName("ASIdentifierManager"), nullptr) << "not visible before the framework loads";

    EXPECT_TRUE(framework->Load());
    const HostClass* cls = ClassFromName("ASIdentifierManager");
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->Framework(), adSupport);
    EXPECT_EQ(cls->CreateInstance(), nullptr) << "a class without a factory makes no instances";
    auto* manager = dynamic_cast<IdentifierManager*>(cls->SharedInstance());
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->identifier, "0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    EXPECT_EQ(FunctionFromName("MTLCreateSystemDefaultDevice"), nullptr) << "Metal is present but not loaded";

    Framework* metalFramework = Framework::WithPath(metal);
    ASSERT_NE(metalFramework, nullptr);
    metalFramework->Load();
    auto create = reinterpret_cast<void* (*)()>(FunctionFromName("MTLCreateSystemDefaultDevice"));
    ASSERT_NE(create, nullptr);
    EXPECT_NE(create(), nullptr);
    EXPECT_EQ(s_DeviceCalls, 1);
    metalFramework->Unload();
    EXPECT_EQ(FunctionFromName("MTLCreateSystemDefaultDevice"), nullptr);

    RemoveFramework(adSupport);
    RemoveFramework(metal);
    EXPECT_EQ(Framework::WithPath(adSupport), nullptr);
    EXPECT_EQ(ClassFromName("ASIdentifierManager"), nullptr);
    EXPECT_FALSE(framework->IsPresent()) << "the object handed out earlier stays valid";
    EXPECT_FALSE(framework->Load()) << "a removed framework cannot load";
}

TEST(ProgramClasses, AreFoundAndInstantiatedByName)
{
    ASSERT_TRUE(
        RegisterClass({"TestWidget", [] { return std::unique_ptr<HostObject>(new Widget); }, nullptr}));
    EXPECT_FALSE(RegisterClass({"TestWidget", nullptr, nullptr})) << "a name is registered once";
    EXPECT_FALSE(RegisterClass({"", nullptr, nullptr}));

    const HostClass* cls = ClassFromName("TestWidget");
    ASSERT_NE(cls, nullptr);
    EXPECT_TRUE(cls->Framework().empty());
    std::unique_ptr<HostObject> widget = CreateInstanceOfClass("TestWidget");
    EXPECT_NE(dynamic_cast<Widget*>(widget.get()), nullptr);
    EXPECT_EQ(CreateInstanceOfClass("NoSuchClass"), nullptr);
    EXPECT_EQ(CreateInstanceOfClass(nullptr), nullptr);

    UnregisterClass("TestWidget");
    EXPECT_EQ(ClassFromName("TestWidget"), nullptr);
}
