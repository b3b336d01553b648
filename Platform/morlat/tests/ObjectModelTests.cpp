#include <climits>
#include <cstring>
#include <gtest/gtest.h>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

using namespace morlat;

namespace Zoo
{

class Animal : public System::Object
{
    MORLAT_CLASS(Animal, System::Object, "MorlatTests", "Zoo", "Animal")
    Animal() : seenClass(GetClass()) {}
    explicit Animal(Ref<Animal> companion) : seenClass(GetClass()), companion(companion) {}

    Class* seenClass;
    Ref<Animal> companion;
    int32_t legs;
};

class Dog : public Animal
{
    MORLAT_CLASS(Dog, Animal, "MorlatTests", "Zoo", "Dog")
    Dog() : legs(4) {}
    int32_t legs;
};

// Its base constructor's argument makes another object before the base constructor runs.
class Cat final : public Animal
{
    MORLAT_CLASS(Cat, Animal, "MorlatTests", "Zoo", "Cat")
    Cat() : Animal(New<Dog>()) {}
};

class Counter : public System::Object
{
    MORLAT_CLASS(Counter, System::Object, "MorlatTests", "Zoo", "Counter")
    Counter() : value(7) {}
    int32_t value;
};

class Grumpy : public System::Object
{
    MORLAT_CLASS(Grumpy, System::Object, "MorlatTests", "Zoo", "Grumpy")
    Grumpy() { RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"no")); }
};

// Stands in for an engine twin: the native pointer is the first field.
class Twin : public System::Object
{
    MORLAT_CLASS(Twin, System::Object, "MorlatTests", "Zoo", "Twin")
    static constexpr bool kMorlatEngineTwin = true;
    Twin() = default;
    void* cachedPtr;
};

enum class Mood : int32_t
{
    Calm = 1,
    Angry = 2,
};

} // namespace Zoo

MORLAT_ENUM(Zoo::Mood, "MorlatTests", "Zoo", "Mood");

namespace
{

struct DestructorFlag
{
    bool* ran;
    ~DestructorFlag() { *ran = true; }
};

TEST(ObjectModel, ClassPointerIsSetBeforeBaseConstructorsRun)
{
    Ref<Zoo::Dog> dog = New<Zoo::Dog>();
    EXPECT_EQ(dog->seenClass, Zoo::Dog::StaticClass());
    EXPECT_EQ(dog->GetClass(), Zoo::Dog::StaticClass());
    // An object made while evaluating the base constructor's arguments does not steal the class.
    Ref<Zoo::Cat> cat = New<Zoo::Cat>();
    EXPECT_EQ(cat->seenClass, Zoo::Cat::StaticClass());
    EXPECT_EQ(cat->companion->GetClass(), Zoo::Dog::StaticClass());
}

TEST(ObjectModel, FieldsStartZeroed)
{
    Ref<Zoo::Dog> dog = New<Zoo::Dog>();
    EXPECT_TRUE(dog->companion.IsNull());
    EXPECT_EQ(dog->Zoo::Animal::legs, 0);
    EXPECT_EQ(dog->legs, 4);
}

TEST(ObjectModel, ClassesAreFoundByImageNamespaceAndName)
{
    Zoo::Dog::StaticClass();
    MorlatImage* image =
        morlat_assembly_get_image(morlat_domain_assembly_open(nullptr, "Managed/MorlatTests.dll"));
    ASSERT_NE(image, nullptr);
    MorlatClass* dog = morlat_class_from_name(image, "Zoo", "Dog");
    ASSERT_EQ(dog, Zoo::Dog::StaticClass());
    EXPECT_STREQ(morlat_class_get_name(morlat_class_get_parent(dog)), "Animal");
    EXPECT_TRUE(morlat_class_is_subclass_of(dog, System::Object::StaticClass(), false));
    EXPECT_FALSE(morlat_class_is_subclass_of(Zoo::Animal::StaticClass(), dog, false));
    EXPECT_EQ(morlat_class_from_name(image, "Zoo", "Wolf"), nullptr);
    EXPECT_EQ(morlat_class_from_name(morlat_get_corlib(), "System", "NullReferenceException"),
              System::NullReferenceException::StaticClass());
    EXPECT_EQ(morlat_class_from_name(morlat_get_corlib(), "System", "Int32"), ValueClass<int32_t>::Get());
}

TEST(ObjectModel, ObjectNewSkipsTheConstructorAndObjectInitRunsIt)
{
    MorlatObject* raw = morlat_object_new(Zoo::Counter::StaticClass());
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(static_cast<Zoo::Counter*>(raw)->value, 0);
    MorlatException* exception = nullptr;
    morlat_runtime_object_init_exception(raw, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<Zoo::Counter*>(raw)->value, 7);
    EXPECT_EQ(raw->GetClass(), Zoo::Counter::StaticClass());

    MorlatObject* grumpy = morlat_object_new(Zoo::Grumpy::StaticClass());
    morlat_runtime_object_init_exception(grumpy, &exception);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(exception->GetClass(), System::InvalidOperationException::StaticClass());
}

TEST(ObjectModel, NullDereferenceRaisesNullReferenceCatchableAsEachBase)
{
    Ref<Zoo::Dog> none;
    bool destroyed = false;
    try
    {
        DestructorFlag guard{&destroyed};
        (void)none->legs;
        FAIL() << "no exception";
    }
    catch (const Thrown<System::NullReferenceException>& e)
    {
        EXPECT_EQ(e.Get()->GetClass(), System::NullReferenceException::StaticClass());
    }
    EXPECT_TRUE(destroyed);
    EXPECT_THROW((void)none->legs, Thrown<System::SystemException>);
    EXPECT_THROW((void)none->legs, Thrown<System::Exception>);
    EXPECT_THROW((void)*none, Thrown<System::NullReferenceException>);
}

TEST(ObjectModel, RaiseThrowsTheDynamicClassSoRethrowKeepsIt)
{
    Ref<System::Exception> asBase = New<System::DivideByZeroException>(MORLAT_LITERAL(u"held as base"));
    try
    {
        try
        {
            Raise(asBase);
        }
        catch (const Thrown<System::Exception>& e)
        {
            Raise(e.Get());
        }
        FAIL() << "no exception";
    }
    catch (const Thrown<System::ArithmeticException>& e)
    {
        EXPECT_EQ(e.Get().Get(), asBase.Get());
    }
    EXPECT_THROW(Raise(nullptr), Thrown<System::NullReferenceException>);
}

TEST(ObjectModel, NativeCodeRaisesByName)
{
    MorlatException* e =
        morlat_exception_from_name_msg(morlat_get_corlib(), "System", "ArgumentException", "bad");
    ASSERT_NE(e, nullptr);
    try
    {
        morlat_raise_exception(e);
    }
    catch (const Thrown<System::ArgumentException>& thrown)
    {
        EXPECT_EQ(thrown.Get()->get_Message()->ToUtf8(), "bad");
    }
    EXPECT_EQ(morlat_exception_from_name_msg(morlat_get_corlib(), "System", "NoSuchException", "x"), nullptr);
    // A class that is not an exception cannot be raised.
    EXPECT_EQ(morlat_exception_from_name_msg(morlat_get_corlib(), "System", "String", "x"), nullptr);
}

TEST(ObjectModel, ExceptionWithoutMessageNamesItsClass)
{
    Ref<System::Exception> e = New<System::InvalidCastException>();
    EXPECT_EQ(e->get_Message()->ToUtf8(), "Exception of type 'System.InvalidCastException' was thrown.");
}

TEST(ObjectModel, ExceptionTextNamesTheChainAndArgumentsTheirParameter)
{
    Ref<System::Exception> inner = New<System::ArgumentNullException>(System::String::FromUtf8("target"));
    EXPECT_EQ(inner->get_Message()->ToUtf8(), "Value cannot be null.\nParameter name: target");
    Ref<System::Exception> outer =
        New<System::InvalidOperationException>(System::String::FromUtf8("outer"), inner);
    EXPECT_EQ(outer->ToString()->ToUtf8(), "System.InvalidOperationException: outer ---> "
                                           "System.ArgumentNullException: Value cannot be null.\n"
                                           "Parameter name: target\n"
                                           "   --- End of inner exception stack trace ---");
    EXPECT_EQ(New<System::ArgumentException>()->ToString()->ToUtf8(),
              "System.ArgumentException: Value does not fall within the expected range.");
    // The one-argument constructor takes the parameter's name, not a message.
    EXPECT_EQ(New<System::ArgumentOutOfRangeException>(System::String::FromUtf8("index"))
                  ->get_ParamName()
                  ->ToUtf8(),
              "index");
}

TEST(ObjectModel, ThrownExceptionSurvivesCollectionsWhileInFlight)
{
    try
    {
        RaiseNew<System::InvalidOperationException>(System::String::FromUtf8("still here"));
    }
    catch (const Thrown<System::InvalidOperationException>& e)
    {
        for (int i = 0; i < 3; ++i)
        {
            morlat_gc_collect(0);
            for (int j = 0; j < 20000; ++j)
                System::String::FromUtf8("churn churn churn");
        }
        EXPECT_EQ(e.Get()->get_Message()->ToUtf8(), "still here");
    }
}

TEST(ObjectModel, EngineTwinComparesEqualToNullOnceItsNativeObjectIsGone)
{
    Ref<Zoo::Twin> twin = New<Zoo::Twin>();
    int native = 0;
    twin->cachedPtr = &native;
    EXPECT_FALSE(twin == nullptr);
    twin->cachedPtr = nullptr;
    EXPECT_TRUE(twin == nullptr);
    EXPECT_FALSE(twin.IsNull());
    Ref<Zoo::Twin> other = New<Zoo::Twin>();
    // Both destroyed, each equal to null, yet two different twins.
    EXPECT_FALSE(twin == other);
    EXPECT_TRUE(twin == Ref<Zoo::Twin>());
    EXPECT_TRUE(Ref<Zoo::Twin>() == other);
    // Seen as a plain object, the reference is not null.
    Ref<System::Object> plain = twin;
    EXPECT_FALSE(plain == nullptr);
    // Ordinary classes compare references.
    Ref<Zoo::Dog> dog = New<Zoo::Dog>();
    EXPECT_FALSE(dog == nullptr);
    EXPECT_TRUE(dog == Ref<Zoo::Animal>(dog));
}

TEST(Arrays, IndexOutsideTheBoundsRaises)
{
    Ref<Array<int32_t>> numbers = Array<int32_t>::New(4);
    numbers[0] = 10;
    numbers[3] = 13;
    EXPECT_EQ(numbers[3], 13);
    for (int64_t index : {int64_t(-1), int64_t(4), int64_t(INT64_MIN), int64_t(1) << 32})
        EXPECT_THROW(numbers[index], Thrown<System::IndexOutOfRangeException>) << index;
    EXPECT_THROW(Array<int32_t>::New(-1), Thrown<System::OverflowException>);
    Ref<Array<int32_t>> none;
    EXPECT_THROW(none[0], Thrown<System::NullReferenceException>);
}

TEST(Arrays, ElementsStart32BytesIntoTheArray)
{
    Ref<Array<double>> values = Array<double>::New(3);
    EXPECT_EQ(reinterpret_cast<char*>(&values[0]) - reinterpret_cast<char*>(values.Get()), 32);
    EXPECT_EQ(morlat_array_addr_with_size(values.Get(), sizeof(double), 2),
              reinterpret_cast<char*>(&values[2]));
    EXPECT_EQ(morlat_array_length(values.Get()), 3u);
    EXPECT_EQ(values->GetClass()->elementClass, ValueClass<double>::Get());
    EXPECT_EQ(values->GetClass()->parent, System::Array::StaticClass());
    // The by-class interface and the C++ type agree on the class.
    MorlatArray* same = morlat_array_new(ValueClass<double>::Get(), 5);
    EXPECT_EQ(same->GetClass(), values->GetClass());
    EXPECT_EQ(same->get_Length(), 5);
}

TEST(Arrays, UnclearedArraysStillHaveTheirClassAndLength)
{
    // Leave used memory behind for the uncleared array to land on.
    for (int i = 0; i < 64; ++i)
        std::memset(Array<uint8_t>::New(4096)->Elements(), 0xA5, 4096);
    Ref<Array<uint8_t>> bytes = Array<uint8_t>::NewUncleared(4096);
    EXPECT_EQ(bytes->GetClass(), Array<uint8_t>::StaticClass());
    EXPECT_EQ(morlat_array_length(bytes.Get()), 4096u);
    bytes[4095] = 7;
    EXPECT_EQ(bytes[4095], 7);
    EXPECT_THROW(bytes[4096], Thrown<System::IndexOutOfRangeException>);
    EXPECT_THROW(Array<uint8_t>::NewUncleared(-1), Thrown<System::OverflowException>);
}

TEST(Arrays, ReferenceArraysHoldReferences)
{
    Ref<Array<Ref<Zoo::Dog>>> dogs = Array<Ref<Zoo::Dog>>::New(2);
    EXPECT_TRUE(dogs[0].IsNull());
    dogs[1] = New<Zoo::Dog>();
    EXPECT_EQ(dogs[1]->legs, 4);
    EXPECT_EQ(dogs->GetClass()->elementClass, Zoo::Dog::StaticClass());
    EXPECT_EQ(dogs->GetClass()->flags & kClassPointerFree, 0u);
}

TEST(Casts, CastsAndUnboxingFollowTheManagedRules)
{
    Ref<System::Object> boxed = BoxValue<int32_t>(42);
    EXPECT_EQ(boxed->GetClass(), ValueClass<int32_t>::Get());
    EXPECT_EQ(Unbox<int32_t>(boxed), 42);
    EXPECT_THROW(Cast<System::String>(boxed), Thrown<System::InvalidCastException>);
    EXPECT_TRUE(As<System::String>(boxed).IsNull());
    EXPECT_THROW(Unbox<int64_t>(boxed), Thrown<System::InvalidCastException>);
    EXPECT_THROW(Unbox<int32_t>(nullptr), Thrown<System::NullReferenceException>);
    EXPECT_TRUE(Cast<System::String>(Ref<System::Object>()).IsNull());

    Ref<System::Object> animal = New<Zoo::Dog>();
    EXPECT_FALSE(Cast<Zoo::Animal>(animal).IsNull());
    EXPECT_TRUE(Is<Zoo::Dog>(animal));
    EXPECT_FALSE(Is<Zoo::Cat>(animal));
    EXPECT_THROW(Unbox<int32_t>(animal), Thrown<System::InvalidCastException>);
}

TEST(Casts, EnumsBoxWithTheirOwnClassAndUnboxAsTheirUnderlyingType)
{
    Ref<System::Object> boxed = BoxValue(Zoo::Mood::Angry);
    EXPECT_EQ(boxed->GetClass(), ValueClass<Zoo::Mood>::Get());
    EXPECT_TRUE(morlat_class_is_enum(boxed->GetClass()));
    EXPECT_EQ(Unbox<Zoo::Mood>(boxed), Zoo::Mood::Angry);
    EXPECT_EQ(Unbox<int32_t>(boxed), 2);
    EXPECT_EQ(Unbox<Zoo::Mood>(BoxValue<int32_t>(1)), Zoo::Mood::Calm);
}

TEST(Casts, BoxingByClassMatchesTheTypedBox)
{
    int64_t value = -5;
    MorlatObject* box = morlat_value_box(ValueClass<int64_t>::Get(), &value);
    EXPECT_EQ(Unbox<int64_t>(Ref<System::Object>(box)), -5);
    EXPECT_EQ(*static_cast<int64_t*>(morlat_object_unbox(box)), -5);
    EXPECT_EQ(morlat_object_unbox(New<Zoo::Dog>().Get()), nullptr);
}

} // namespace
