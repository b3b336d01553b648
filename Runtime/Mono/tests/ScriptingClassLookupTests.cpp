#include <gtest/gtest.h>
#include <string>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingClassLookup.h"
#include "TestSupport/LogCapture.h"

namespace LookupFixture
{

class Animal : public System::Object
{
    MORLAT_CLASS(Animal, System::Object, "LookupScripts.dll", "Zoo", "Animal")
    MORLAT_MEMBERS(Animal);
    Animal() = default;

    int32_t Speak(int32_t times) { return times; }
    void Feed() {}
    static void Census() {}
    void Walk() {}
    void Walk(int32_t steps) { (void)steps; }
    void Clone() {}

    class Leg : public System::Object
    {
        MORLAT_NESTED_CLASS(Leg, System::Object, Animal, "Leg")
        Leg() = default;

        class Toe : public System::Object
        {
            MORLAT_NESTED_CLASS(Toe, System::Object, Leg, "Toe")
            Toe() = default;
        };
    };
};

class Dog : public Animal
{
    MORLAT_CLASS(Dog, Animal, "LookupScripts.dll", "Zoo", "Dog")
    MORLAT_MEMBERS(Dog);
    Dog() = default;

    int32_t Speak(int32_t times) { return times * 2; }
    static void Feed(int32_t portions) { (void)portions; }
    void Clone() {}
};

} // namespace LookupFixture

MORLAT_DESCRIBE(LookupFixture::Animal, r)
{
    r.method("Speak", &Animal::Speak);
    r.method("Feed", &Animal::Feed);
    r.method("Census", &Animal::Census);
    r.method("Walk", static_cast<void (Animal::*)(int32_t)>(&Animal::Walk));
    r.method("Walk", static_cast<void (Animal::*)()>(&Animal::Walk));
    r.method("Clone", &Animal::Clone);
}

MORLAT_DESCRIBE(LookupFixture::Dog, r)
{
    r.method("Speak", &Dog::Speak);
    r.method("Feed", &Dog::Feed);
    // An open generic method is never a match: it cannot be called as it stands.
    r.method("Clone", &Dog::Clone, morlat::kMethodGenericDefinition);
}

namespace
{

using LookupFixture::Animal;
using LookupFixture::Dog;

class ScriptingLookup : public testing::Test
{
protected:
    void SetUp() override
    {
        images[0] = nullptr; // a missing assembly
        images[1] = Dog::StaticClass()->image;
        Animal::Leg::Toe::StaticClass();
    }

    MorlatClass* Parent(MorlatMethod* method) { return morlat_method_get_class(method); }

    ScriptingImage* images[2] = {};
};

TEST_F(ScriptingLookup, AssemblyNameMatchesWholeNameOrFileStem)
{
    struct Case
    {
        const char* requested;
        const char* image;
        bool matches;
    };
    const Case cases[] = {
        {"LookupScripts", "LookupScripts", true},
        {"LookupScripts", "Managed/LookupScripts.dll", true},
        {"Managed/LookupScripts.dll", "Managed/LookupScripts.dll", true},
        {"LookupScripts.dll", "Managed/LookupScripts.dll", false},
        {"Lookup", "LookupScripts.dll", false},
        {"", "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.requested) + " vs " + c.image);
        EXPECT_EQ(ScriptingAssemblyNameMatches(c.requested, c.image), c.matches);
    }
}

TEST_F(ScriptingLookup, FindsClassesInImagesAndTheCoreLibrary)
{
    EXPECT_EQ(FindScriptingClass(images, "LookupScripts.dll", "Zoo", "Dog"), Dog::StaticClass());
    EXPECT_EQ(FindScriptingClass(images, "LookupScripts", "Zoo", "Animal/Leg"), Animal::Leg::StaticClass());
    EXPECT_EQ(FindScriptingClass(images, "LookupScripts", "Zoo", "Animal/Leg/Toe"),
              Animal::Leg::Toe::StaticClass());
    EXPECT_EQ(FindScriptingClass(images, "mscorlib.dll", "System", "Object"), System::Object::StaticClass());
    EXPECT_EQ(FindScriptingClass(images, "mscorlib", "System", "Object"), System::Object::StaticClass());
    EXPECT_EQ(FindScriptingClass(images, "Other.dll", "Zoo", "Dog"), nullptr);
    EXPECT_EQ(FindScriptingClass({}, "LookupScripts", "Zoo", "Dog"), nullptr);
}

TEST_F(ScriptingLookup, MissingInnerPartLogsTheWholeName)
{
    LogCapture log;
    EXPECT_EQ(FindScriptingClassOrLog(images, "LookupScripts.dll", "Zoo", "Animal/Tail"), nullptr);
    EXPECT_EQ(FindScriptingClassOrLog(images, "LookupScripts.dll", "Zoo", "Animal/Leg/Claw"), nullptr);
    EXPECT_EQ(FindScriptingClassOrLog(images, "LookupScripts.dll", "Zoo", "Animal/Le"), nullptr);
    const std::string text = log.Take();
    EXPECT_NE(text.find("Unable to find type [LookupScripts.dll]Zoo.Animal/Tail"), std::string::npos) << text;
    EXPECT_NE(text.find("Unable to find type [LookupScripts.dll]Zoo.Animal/Leg/Claw"), std::string::npos)
        << text;
    EXPECT_NE(text.find("Unable to find type [LookupScripts.dll]Zoo.Animal/Le"), std::string::npos) << text;
}

TEST_F(ScriptingLookup, NamesThatLookLikeFormatsAreLoggedAsText)
{
    LogCapture log;
    EXPECT_EQ(FindScriptingClassOrLog(images, "%s%n", "%s", "%d/%s"), nullptr);
    EXPECT_NE(log.Take().find("Unable to find type [%s%n]%s.%d/%s"), std::string::npos);
}

TEST_F(ScriptingLookup, MethodSearchTakesTheOwnClassFirstAndHonoursFlags)
{
    MorlatClass* dog = Dog::StaticClass();
    MorlatClass* animal = Animal::StaticClass();
    struct Case
    {
        const char* name;
        int32_t argCount;
        int32_t flags;
        MorlatClass* foundIn; // null: no match
    };
    const Case cases[] = {
        {"Speak", -1, 0, dog},
        {"Speak", 1, 0, dog},
        {"Speak", 0, 0, nullptr},
        {"Speak", -1, kSearchOwnClassOnly, dog},
        {"Feed", -1, 0, dog},                      // static, with a parameter
        {"Feed", -1, kSearchRejectStatic, animal}, // the base's instance one
        {"Feed", -1, kSearchRejectStatic | kSearchOwnClassOnly, nullptr},
        {"Feed", -1, kSearchRejectParameters, animal},
        {"Feed", -1, kSearchRejectInstance, dog},
        {"Census", -1, kSearchRejectInstance, animal},
        {"Census", -1, kSearchRejectStatic, nullptr},
        {"Census", -1, kSearchOwnClassOnly, nullptr},
        {"Clone", -1, 0, animal}, // Dog's own is an open generic method
        {"Missing", -1, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " count " + std::to_string(c.argCount) + " flags " +
                     std::to_string(c.flags));
        MorlatMethod* method = FindMethodInClassHierarchy(dog, c.name, c.argCount, c.flags);
        if (c.foundIn == nullptr)
        {
            EXPECT_EQ(method, nullptr);
            continue;
        }
        ASSERT_NE(method, nullptr);
        EXPECT_EQ(Parent(method), c.foundIn);
    }
}

TEST_F(ScriptingLookup, ParameterCountPicksAmongOverloads)
{
    MorlatMethod* none = FindMethodInClassHierarchy(Animal::StaticClass(), "Walk", 0, 0);
    MorlatMethod* one = FindMethodInClassHierarchy(Animal::StaticClass(), "Walk", 1, 0);
    ASSERT_NE(none, nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(morlat_method_get_param_count(none), 0u);
    EXPECT_EQ(morlat_method_get_param_count(one), 1u);
    // Any count takes the first declared.
    EXPECT_EQ(FindMethodInClassHierarchy(Animal::StaticClass(), "Walk", -1, 0), one);
    EXPECT_EQ(FindMethodInClassHierarchy(Animal::StaticClass(), "Walk", -1, kSearchRejectParameters), none);
}

TEST_F(ScriptingLookup, MethodsByAssemblyAndBelowAStopClass)
{
    EXPECT_EQ(Parent(FindScriptingMethod(images, "LookupScripts", "Zoo", "Dog", "Census").method),
              Animal::StaticClass());
    EXPECT_EQ(FindMethodBelowClass("Census", Dog::StaticClass(), Animal::StaticClass()), nullptr);
    EXPECT_EQ(Parent(FindMethodBelowClass("Census", Dog::StaticClass(), nullptr)), Animal::StaticClass());
    EXPECT_EQ(FirstNonGenericClass(Dog::StaticClass(), nullptr), Dog::StaticClass());
    EXPECT_EQ(FirstNonGenericClass(Dog::StaticClass(), Dog::StaticClass()), nullptr);

    LogCapture log;
    EXPECT_TRUE(FindScriptingMethodOrLog(images, "LookupScripts", "Zoo", "Dog", "Bark").IsNull());
    EXPECT_TRUE(GetCoreLibraryMethodOrLog("System", "Object", "Bark").IsNull());
    EXPECT_EQ(GetCoreLibraryClassOrLog("System", "Dog"), nullptr);
    EXPECT_NE(GetCoreLibraryClassOrLog("System", "Object"), nullptr);
    const std::string text = log.Take();
    EXPECT_NE(text.find("Unable to find method Bark in [LookupScripts]Zoo.Dog"), std::string::npos) << text;
    EXPECT_NE(text.find("Unable to find method Bark in corlib System.Object"), std::string::npos) << text;
    EXPECT_NE(text.find("Unable to find corlib type System.Dog"), std::string::npos) << text;
}

} // namespace
