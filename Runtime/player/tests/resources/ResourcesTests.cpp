// The engine's built-in resources by class and name, and the game's Resources container by path.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/GameObjectUtility.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/TransferKinds.h"
#include "Runtime/player/BuiltinResourceManager.h"
#include "Runtime/player/ResourceManager.h"
#include "Runtime/serialize/PersistentManager.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/TempFolder.h"
#include "tools/sfbuild/FileWriter.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace
{
// Named assets registered under the class IDs of the classes the resources name, which live in
// modules above this one.
template <int32_t ClassID>
class StandInAsset : public NamedObject
{
public:
    explicit StandInAsset(MemLabelIdentifier label) noexcept : NamedObject(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }
    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(StandInAsset, label)(label);
    }
    static void Register(const char* name)
    {
        GetTypeManager().RegisterType(TypeRegistrationDesc{{NamedObject::GetTypeStorage(), &Factory, name, "",
                                                            ClassID, int32_t(sizeof(StandInAsset)),
                                                            kRuntimeTypeIndexUnassigned, 0, false, false},
                                                           ClassTypeStorage<StandInAsset>(&ms_Type),
                                                           {}});
    }
    static TypeRTTI ms_Type;
};
template <int32_t ClassID>
TypeRTTI StandInAsset<ClassID>::ms_Type = TYPE_RTTI_UNREGISTERED;

typedef StandInAsset<28> StandInTexture2D;
typedef StandInAsset<128> StandInFont;
typedef StandInAsset<21> StandInMaterial;

class ResourcesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []
            {
                StandInTexture2D::Register("Texture2D");
                StandInFont::Register("Font");
                StandInMaterial::Register("Material");
                RegisterResourceManagerClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAsyncReadManager();
    }
};
const testing::Environment* const gResourcesEnvironment =
    testing::AddGlobalTestEnvironment(new ResourcesEnvironment);

// A named object's bytes without type trees: the name as a length, its characters and padding.
std::vector<uint8_t> NamedData(const std::string& name)
{
    sfbuild::ByteWriter writer(false);
    writer.U32(uint32_t(name.size()));
    writer.Bytes(name.data(), name.size());
    writer.AlignTo(4);
    return writer.Data();
}

TEST(BuiltinResources, ClassesAreMatchedExactlyAndNothingIsReadBeforeItIsAskedFor)
{
    // The resources file: the font, its texture and its material under their fixed identifiers.
    sfbuild::SerializedFileBuilder file;
    file.hasTypeTrees = false;
    const std::pair<int64_t, int32_t> objects[] = {{10100, 21}, {10102, 128}, {10103, 28}};
    for (const auto& [pathID, classID] : objects)
    {
        sfbuild::TypeRecord type;
        type.classID = classID;
        file.types.push_back(type);
        sfbuild::ObjectRecord object;
        object.pathID = pathID;
        object.type = uint32_t(file.types.size() - 1);
        object.data = NamedData("Arial " + std::to_string(classID));
        file.objects.push_back(object);
    }
    vemro_test::TempFolder folder;
    ASSERT_TRUE(sfbuild::WriteFileBytes(folder.Path("vemro default resources"), file.Build()));
    GetPersistentManager().SetPathRemap(core::string("library/vemro default resources"),
                                        core::string(folder.Path("vemro default resources").c_str()));

    BuiltinResourceManager& builtin = GetBuiltinResourceManager();
    LogCapture log;
    EXPECT_EQ(builtin.GetResource(StandInFont::GetTypeStorage(), "Arial.ttf"), nullptr)
        << "nothing but the render settings' texture before the first initialisation";
    EXPECT_EQ(log.Take(), "");

    builtin.InitializeResources();
    const int32_t fontID = builtin.GetResourceInstanceID(StandInFont::GetTypeStorage(), "Arial.ttf");
    ASSERT_NE(fontID, 0);
    EXPECT_EQ(Object::GetInstanceIDMap()->find(fontID), Object::GetInstanceIDMap()->end()) << "not read yet";

    Object* font = builtin.GetResource(StandInFont::GetTypeStorage(), "Arial.ttf");
    Object* texture = builtin.GetResource(StandInTexture2D::GetTypeStorage(), "Arial.ttf");
    ASSERT_NE(font, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(font, texture);
    EXPECT_STREQ(font->GetName(), "Arial 128");
    EXPECT_STREQ(texture->GetName(), "Arial 28");
    EXPECT_EQ(log.Take(), "");

    EXPECT_EQ(builtin.GetResource(Object::GetTypeStatic(), "Arial.ttf"), nullptr);
    EXPECT_THAT(log.Take(), HasSubstr("The resource Arial.ttf could not be loaded from the resource file!"));
    // Listed but not in the file.
    EXPECT_EQ(builtin.GetResource(StandInTexture2D::GetTypeStorage(), "Soft.psd"), nullptr);
    EXPECT_THAT(log.Take(), HasSubstr("The resource Soft.psd could not be loaded from the resource file!"));

    builtin.DestroyAllResources();
    EXPECT_EQ(Object::GetInstanceIDMap()->find(fontID), Object::GetInstanceIDMap()->end());
    EXPECT_TRUE(builtin.GetResources().empty());
    EXPECT_TRUE(builtin.IsInitialized());
}

class ResourcesContainer : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Manager = static_cast<ResourceManager*>(
            Object::Produce(ResourceManager::GetTypeStatic(), 0, kMemManager, kCreateOnMainThread));
        SetManagerInTable(ManagerContext::kResourceManager, m_Manager);
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Manager);
        for (int32_t id : m_Made)
            if (Object::GetInstanceIDMap()->find(id) != Object::GetInstanceIDMap()->end())
                DeleteObjectInternal(Object::ResolveInstanceID(id));
    }
    template <class T>
    T& Make(const char* name, const char* path)
    {
        auto* object =
            static_cast<T*>(Object::Produce(T::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        object->SetName(name);
        m_Made.push_back(object->GetInstanceID());
        if (path != nullptr)
            m_Manager->AddEntry(core::string(path), object->GetInstanceID());
        return *object;
    }
    static std::vector<std::string> Names(const dynamic_array<int32_t>& ids)
    {
        std::vector<std::string> names;
        for (int32_t id : ids)
            names.push_back(id != 0 ? Object::ResolveInstanceID(id)->GetName() : "<none>");
        return names;
    }

    ResourceManager* m_Manager = nullptr;
    std::vector<int32_t> m_Made;
};

TEST_F(ResourcesContainer, LoadMatchesThePathIgnoringCaseAndSeparatorButNothingElse)
{
    Make<StandInTexture2D>("hero", "textures/hero");
    Make<StandInTexture2D>("Upper", "Textures/Upper");
    const TypeRTTI* texture = StandInTexture2D::GetTypeStorage();
    struct Case
    {
        const char* path;
        const char* found;
    };
    const Case cases[] = {
        {"Textures\\Hero", "hero"}, {"textures/hero", "hero"},   {"textures/hero.png", nullptr},
        {"hero", nullptr},          {"Textures/Upper", nullptr}, // only keys stored in lower case can be
                                                                 // found
    };
    for (const Case& c : cases)
    {
        Object* object = ResourcesLoad(core::string(c.path), texture);
        if (c.found == nullptr)
            EXPECT_EQ(object, nullptr) << c.path;
        else
        {
            ASSERT_NE(object, nullptr) << c.path;
            EXPECT_STREQ(object->GetName(), c.found) << c.path;
        }
    }
}

TEST_F(ResourcesContainer, OnePathServesEachTypeStoredUnderIt)
{
    StandInTexture2D& texture = Make<StandInTexture2D>("mitt texture", "gear/mitt");
    StandInFont& font = Make<StandInFont>("mitt font", "gear/mitt");
    EXPECT_EQ(ResourcesLoad(core::string("gear/mitt"), StandInFont::GetTypeStorage()), &font);
    EXPECT_EQ(ResourcesLoad(core::string("gear/mitt"), StandInTexture2D::GetTypeStorage()), &texture);
    EXPECT_EQ(ResourcesLoad(core::string("gear/mitt"), NamedObject::GetTypeStatic()), &texture)
        << "the first in stored order that matches";
    EXPECT_EQ(ResourcesLoad(core::string("gear/mitt"), StandInMaterial::GetTypeStorage()), nullptr);
}

TEST_F(ResourcesContainer, LoadAllTakesEveryKeyAtOrBelowAFolderInKeyOrder)
{
    Make<StandInTexture2D>("ui", "ui");
    Make<StandInTexture2D>("button", "ui/button");
    Make<StandInTexture2D>("arrow", "ui/arrow");
    Make<StandInTexture2D>("uix", "uix/panel");
    Make<StandInFont>("font", "ui/font");
    const TypeRTTI* texture = StandInTexture2D::GetTypeStorage();
    struct Case
    {
        const char* path;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"", {"ui", "arrow", "button", "uix"}},
        {"ui/", {"arrow", "button"}},
        {"UI", {"ui", "arrow", "button"}},
        {"ui\\arrow", {"arrow"}},
        {"u", {}},
    };
    for (const Case& c : cases)
    {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        ResourcesLoadAll(core::string(c.path), texture, ids);
        EXPECT_EQ(Names(ids), c.names) << c.path;
    }
}

TEST_F(ResourcesContainer, DependenciesLoadThroughCyclesOncePerPass)
{
    StandInTexture2D& a = Make<StandInTexture2D>("a", "a");
    StandInTexture2D& b = Make<StandInTexture2D>("b", nullptr);
    dynamic_array<int32_t> toB(kMemTempAlloc);
    toB.push_back(b.GetInstanceID());
    dynamic_array<int32_t> toA(kMemTempAlloc);
    toA.push_back(a.GetInstanceID());
    m_Manager->AddDependencies(a.GetInstanceID(), toB);
    m_Manager->AddDependencies(b.GetInstanceID(), toA);
    EXPECT_EQ(ResourcesLoad(core::string("a"), StandInTexture2D::GetTypeStorage()), &a);
}
} // namespace
