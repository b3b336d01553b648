#include <cstring>
#include <gtest/gtest.h>
#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

using namespace morlat;

namespace Meta
{

struct Vec3
{
    float x, y, z;
};

class Tag : public System::Attribute
{
    MORLAT_CLASS(Tag, System::Attribute, "MetaTests", "Meta", "Tag")
    Tag() = default;
    explicit Tag(int32_t v) : value(v) {}
    int32_t value;
};

class Shape : public System::Object
{
    MORLAT_CLASS(Shape, System::Object, "MetaTests", "Meta", "Shape")
    MORLAT_MEMBERS(Shape);
    Shape() = default;

    virtual Ref<System::String> Name() { return MORLAT_LITERAL(u"shape"); }
    int32_t Scale(int32_t by) { return size * by; }
    // Two overloads of one name: the first registered is the one found by name.
    int32_t Pick(int32_t a) { return a; }
    int32_t Pick(int32_t a, int32_t b) { return a + b; }

    int32_t size;
    bool visible;
    Ref<System::String> label;
};

class Circle : public Shape
{
    MORLAT_CLASS(Circle, Shape, "MetaTests", "Meta", "Circle")
    MORLAT_MEMBERS(Circle);
    Circle() = default;

    Ref<System::String> Name() override { return MORLAT_LITERAL(u"circle"); }
    // The call-protocol workhorse: every argument kind at once.
    float Mix(bool flag, int32_t count, float weight, Ref<System::String> text, Vec3 v,
              Ref<System::Object>& out)
    {
        out = text;
        return (flag ? 1.0f : -1.0f) * (static_cast<float>(count) * weight + v.x + v.y + v.z) +
               static_cast<float>(text->get_Length());
    }
    void Move(Vec3& position) { position.x += 1.0f; }
    void Fail() { RaiseNew<System::InvalidOperationException>(MORLAT_LITERAL(u"broken")); }
    void NativeFail() { throw 42; }
    static int32_t Twice(int32_t v) { return v * 2; }
    int32_t get_Radius() { return radius; }
    void set_Radius(int32_t r) { radius = r; }

    // Engine messages: found without a line in the registration block.
    void Update() { ++updates; }
    void OnEnable() {}

    int32_t radius;
    int32_t updates;
    double area;
};

// Inherits Update: registers no Update of its own.
class Ring final : public Circle
{
    MORLAT_CLASS(Ring, Circle, "MetaTests", "Meta", "Ring")
    Ring() = default;

private:
    void Start() { started = true; }

public:
    bool started;
};

class Outer : public System::Object
{
    MORLAT_CLASS(Outer, System::Object, "MetaTests", "Meta", "Outer")
    Outer() = default;

    class Inner : public System::Object
    {
        MORLAT_NESTED_CLASS(Inner, System::Object, Outer, "Inner")
        Inner() = default;
    };
};

template <class T>
class Bag : public System::Object
{
    MORLAT_GENERIC_CLASS(Bag, System::Object, "MetaTests", "Meta", "Bag`1", T)
    Bag() = default;
    T item;
};

enum class Suit : int32_t
{
    Hearts = 1,
    Spades = 4,
};

// A static field listed before the instance fields, as managed metadata may list it.
class Counted : public System::Object
{
    MORLAT_CLASS(Counted, System::Object, "MetaTests", "Meta", "Counted")
    MORLAT_MEMBERS(Counted);
    Counted() = default;
    static constexpr int32_t kStart = 4;
    int64_t value;
};

template <class T>
class IHolder
{
    MORLAT_GENERIC_INTERFACE(IHolder, "MetaTests", "Meta", "IHolder`1", T)
    virtual T Held() = 0;

protected:
    ~IHolder() = default;
};

// Implements an interface over itself, as comparable records do.
class Chip final : public System::Object, public IHolder<Ref<Chip>>
{
    MORLAT_CLASS(Chip, System::Object, "MetaTests", "Meta", "Chip")
    MORLAT_INTERFACES(Chip, IHolder<Ref<Chip>>);
    Chip() = default;
    Ref<Chip> Held() override { return Ref<Chip>(this); }
};

// A registration block that forgot a field.
class Holey : public System::Object
{
    MORLAT_CLASS(Holey, System::Object, "MetaTests", "Meta", "Holey")
    MORLAT_MEMBERS(Holey);
    Holey() = default;
    int64_t first;
    int64_t forgotten;
    int64_t last;
};

} // namespace Meta

namespace Meta
{

// A value struct whose methods are called by name.
struct Tally
{
    MORLAT_MEMBERS(Tally);
    int32_t count;
    void Start(int32_t first) { count = first; }
    int32_t Twice() const noexcept { return count * 2; }
    // Value equality over boxes of the same type, as a value type's own Equals.
    bool Equals(Ref<System::Object> other) const;
    int32_t GetHashCode() const noexcept { return count; }
    Ref<System::String> ToString() const { return MORLAT_LITERAL(u"tally"); }
};

} // namespace Meta

MORLAT_VALUE_TYPE(Meta::Vec3, "MetaTests", "Meta", "Vec3", true);
MORLAT_VALUE_TYPE_WITH_MEMBERS(Meta::Tally, "MetaTests", "Meta", "Tally", true);

bool Meta::Tally::Equals(Ref<System::Object> other) const
{
    return other.Get() != nullptr && other->GetClass() == ValueClass<Tally>::Get() &&
           Unbox<Tally>(other).count == count;
}

MORLAT_DESCRIBE(Meta::Tally, r)
{
    r.method(".ctor", &Tally::Start);
    r.method("Twice", &Tally::Twice);
}
MORLAT_ENUM(Meta::Suit, "MetaTests", "Meta", "Suit");

MORLAT_DESCRIBE(Meta::Shape, r)
{
    r.field("size", &Shape::size, kFieldPublic).attribute<Tag>(5);
    r.field("visible", &Shape::visible);
    r.field("label", &Shape::label);
    r.method("Name", &Shape::Name);
    r.method("Scale", &Shape::Scale);
    r.method("Pick", static_cast<int32_t (Shape::*)(int32_t)>(&Shape::Pick));
    r.method("Pick", static_cast<int32_t (Shape::*)(int32_t, int32_t)>(&Shape::Pick));
    r.attribute<Tag>(1);
}

MORLAT_DESCRIBE(Meta::Circle, r)
{
    r.field("radius", &Circle::radius);
    r.field("updates", &Circle::updates);
    r.field("area", &Circle::area);
    r.method("Name", &Circle::Name);
    r.method("Mix", &Circle::Mix);
    r.method("Move", &Circle::Move);
    r.method("Fail", &Circle::Fail);
    r.method("NativeFail", &Circle::NativeFail);
    r.method("Twice", &Circle::Twice);
    r.property("Radius", &Circle::get_Radius, &Circle::set_Radius);
}

MORLAT_DESCRIBE(Meta::Counted, r)
{
    r.staticField("kStart", &Counted::kStart);
    r.field("value", &Counted::value);
}

MORLAT_DESCRIBE(Meta::Holey, r)
{
    r.field("first", &Holey::first);
    r.field("last", &Holey::last);
}

namespace
{

using Meta::Circle;
using Meta::Shape;

MorlatImage* TestImage()
{
    Meta::Outer::Inner::StaticClass();
    Meta::Ring::StaticClass();
    return morlat_assembly_get_image(morlat_domain_assembly_open(nullptr, "MetaTests.dll"));
}

std::string Utf8(System::Object* s)
{
    return static_cast<System::String*>(s)->ToUtf8();
}

TEST(Metadata, ClassesAreFoundByNameWithSlashForNestedClasses)
{
    MorlatImage* image = TestImage();
    ASSERT_NE(image, nullptr);
    MorlatClass* inner = morlat_class_from_name(image, "Meta", "Outer/Inner");
    ASSERT_EQ(inner, Meta::Outer::Inner::StaticClass());
    EXPECT_STREQ(morlat_class_get_name(inner), "Inner");
    EXPECT_EQ(morlat_class_get_nesting_type(inner), Meta::Outer::StaticClass());
    void* iter = nullptr;
    EXPECT_EQ(morlat_class_get_nested_types(Meta::Outer::StaticClass(), &iter), inner);
    EXPECT_EQ(morlat_class_get_nested_types(Meta::Outer::StaticClass(), &iter), nullptr);
    EXPECT_EQ(morlat_class_from_name(image, "Meta", "Inner"), nullptr);
    EXPECT_EQ(morlat_class_from_name(image, "Meta", "Outer/Missing"), nullptr);
    EXPECT_EQ(morlat_class_from_name(image, "Meta", "Nowhere"), nullptr);
}

TEST(Metadata, AValueStructsMembersAlsoServeItsBoxedForm)
{
    MorlatClass* klass = ValueClass<Meta::Tally>::Get();
    Ref<System::Object> box = BoxValue(Meta::Tally{4});
    // Calls that take their target as an object work on the boxed fields in place.
    Ref<System::Object> first = BoxValue(int32_t{21});
    System::Object* arguments[] = {first.Get()};
    InvokeReflection(morlat_class_get_method_from_name(klass, ".ctor", 1), box, arguments, 1);
    EXPECT_EQ(Unbox<Meta::Tally>(box).count, 21);
    MorlatException* error = nullptr;
    MorlatObject* twice = morlat_runtime_invoke_convert_args(
        morlat_class_get_method_from_name(klass, "Twice", 0), box.Get(), nullptr, 0, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(twice)), 42);
    // A box of another type is no target for them.
    morlat_runtime_invoke_convert_args(morlat_class_get_method_from_name(klass, "Twice", 0), first.Get(),
                                       nullptr, 0, &error);
    ASSERT_NE(error, nullptr);
    EXPECT_STREQ(morlat_class_get_name(morlat_object_get_class(error)), "TargetException");

    // The virtual members of the box reach the value's own.
    EXPECT_EQ(box->ToString()->ToUtf8(), "tally");
    EXPECT_EQ(box->GetHashCode(), 21);
    EXPECT_TRUE(box->Equals(BoxValue(Meta::Tally{21})));
    EXPECT_FALSE(box->Equals(BoxValue(Meta::Tally{22})));
    EXPECT_FALSE(box->Equals(first));
}

TEST(Metadata, ValueStructMethodsRunOnTheUnboxedValue)
{
    MorlatClass* klass = ValueClass<Meta::Tally>::Get();
    MorlatMethod* start = morlat_class_get_method_from_name(klass, ".ctor", 1);
    MorlatMethod* twice = morlat_class_get_method_from_name(klass, "Twice", 0);
    ASSERT_NE(start, nullptr);
    ASSERT_NE(twice, nullptr);
    EXPECT_FALSE(morlat_method_get_flags(twice) & kMethodStatic);

    MorlatObject* box = morlat_object_new(klass);
    int32_t first = 21;
    void* args[] = {&first};
    MorlatException* error = nullptr;
    morlat_runtime_invoke(start, morlat_object_unbox(box), args, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(Unbox<Meta::Tally>(Ref<System::Object>(box)).count, 21);
    MorlatObject* result = morlat_runtime_invoke(twice, morlat_object_unbox(box), nullptr, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(result)), 42);
    // No target is a null reference, as for a class.
    morlat_runtime_invoke(twice, nullptr, nullptr, &error);
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(Is<System::NullReferenceException>(Ref<System::Object>(error)));
}

TEST(Metadata, MethodLookupWalksBasesAndTheOverrideWins)
{
    TestImage();
    MorlatMethod* name = morlat_class_get_method_from_name(Meta::Ring::StaticClass(), "Name", -1);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(morlat_method_get_class(name), Circle::StaticClass());
    MorlatMethod* scale = morlat_class_get_method_from_name(Meta::Ring::StaticClass(), "Scale", 1);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(morlat_method_get_class(scale), Shape::StaticClass());
    // Of two overloads the first registered wins; a count picks the other.
    EXPECT_EQ(
        morlat_method_get_param_count(morlat_class_get_method_from_name(Shape::StaticClass(), "Pick", -1)),
        1u);
    EXPECT_EQ(
        morlat_method_get_param_count(morlat_class_get_method_from_name(Shape::StaticClass(), "Pick", 2)),
        2u);
    EXPECT_EQ(morlat_class_get_method_from_name(Shape::StaticClass(), "Pick", 3), nullptr);
    EXPECT_EQ(morlat_class_get_method_from_name(Shape::StaticClass(), "Mix", -1), nullptr);
    // Distinct names never share a cache entry.
    EXPECT_NE(FindMethod(Circle::StaticClass(), "Fail"), FindMethod(Circle::StaticClass(), "NativeFail"));
}

TEST(Metadata, OwnMethodsComeInRegistrationOrderWithMessagesAfter)
{
    std::vector<std::string> names;
    void* iter = nullptr;
    while (MorlatMethod* m = morlat_class_get_methods(Circle::StaticClass(), &iter))
        names.push_back(morlat_method_get_name(m));
    std::vector<std::string> expected = {"Name",  "Mix",        "Move",       "Fail",   "NativeFail",
                                         "Twice", "get_Radius", "set_Radius", "Update", "OnEnable"};
    EXPECT_EQ(names, expected);
    EXPECT_FALSE(morlat_method_is_instance(FindMethod(Circle::StaticClass(), "Twice")));
    EXPECT_TRUE(morlat_method_is_instance(FindMethod(Circle::StaticClass(), "Mix")));
}

TEST(Metadata, EngineMessagesAreRegisteredFromTheClassesOwnMembersOnly)
{
    // Ring declares a private Start and inherits Update.
    ClassView ring = GetClassView(Meta::Ring::StaticClass());
    ASSERT_EQ(ring.methodCount, 1u);
    EXPECT_STREQ(ring.methods[0]->name, "Start");
    EXPECT_EQ(FindMethod(Meta::Ring::StaticClass(), "Update")->klass, Circle::StaticClass());

    Ref<Meta::Ring> r = New<Meta::Ring>();
    System::Exception* e = nullptr;
    RuntimeInvoke(FindMethod(Meta::Ring::StaticClass(), "Start"), r.Get(), nullptr, &e);
    RuntimeInvoke(FindMethod(Meta::Ring::StaticClass(), "Update"), r.Get(), nullptr, &e);
    EXPECT_EQ(e, nullptr);
    EXPECT_TRUE(r->started);
    EXPECT_EQ(r->updates, 1);
}

TEST(Metadata, ParameterAndFieldTypesCarryClassesAndElementCodes)
{
    MorlatMethod* mix = FindMethod(Circle::StaticClass(), "Mix");
    ASSERT_EQ(morlat_method_get_param_count(mix), 6u);
    const struct
    {
        MorlatClass* klass;
        bool byRef;
        int code;
    } expected[] = {
        {ValueClass<bool>::Get(), false, kTypeBoolean},
        {ValueClass<int32_t>::Get(), false, kTypeI4},
        {ValueClass<float>::Get(), false, kTypeR4},
        {System::String::StaticClass(), false, kTypeString},
        {ValueClass<Meta::Vec3>::Get(), false, kTypeValueType},
        {System::Object::StaticClass(), true, kTypeObject},
    };
    for (uint32_t i = 0; i < 6; ++i)
    {
        const MorlatType* t = morlat_method_get_param(mix, i);
        EXPECT_EQ(morlat_type_get_class(t), expected[i].klass) << i;
        EXPECT_EQ(morlat_type_is_byref(t), expected[i].byRef) << i;
        EXPECT_EQ(morlat_type_get_type(t), expected[i].code) << i;
    }
    EXPECT_EQ(morlat_type_get_type(morlat_method_get_return_type(mix)), kTypeR4);
    EXPECT_EQ(morlat_type_get_type(morlat_method_get_return_type(FindMethod(Circle::StaticClass(), "Fail"))),
              kTypeVoid);

    MorlatClassField* label = morlat_class_get_field_from_name(Shape::StaticClass(), "label");
    ASSERT_NE(label, nullptr);
    Ref<Shape> shape = New<Shape>();
    EXPECT_EQ(reinterpret_cast<char*>(shape.Get()) + morlat_field_get_offset(label),
              reinterpret_cast<char*>(&shape->label));
    EXPECT_EQ(morlat_type_get_type(morlat_field_get_type(label)), kTypeString);
    EXPECT_EQ(morlat_field_get_flags(morlat_class_get_field_from_name(Shape::StaticClass(), "size")) &
                  kFieldAccessMask,
              kFieldPublic);
    EXPECT_EQ(morlat_class_get_field_from_name(Circle::StaticClass(), "size"), nullptr); // own fields only
}

TEST(Metadata, GenericInterfaceInstancesAreClassesOfTheirOwnFoundByTheirDefinition)
{
    Class* ofInt = Meta::IHolder<int32_t>::StaticClass();
    Class* ofString = Meta::IHolder<Ref<System::String>>::StaticClass();
    EXPECT_NE(ofInt, ofString);
    EXPECT_TRUE(ofInt->IsInterface());
    EXPECT_EQ(ofInt->genericDefinition, ofString->genericDefinition);
    EXPECT_EQ(FindClass(GetImage("MetaTests"), "Meta", "IHolder`1"), ofInt->genericDefinition);
    EXPECT_EQ(GetGenericArguments(ofString)[0], System::String::StaticClass());
    EXPECT_TRUE(ClassRegistryConsistent()); // two instances of one name are no duplicate
}

TEST(Metadata, AClassImplementingAnInterfaceOverItselfIsDefined)
{
    Class* chip = Meta::Chip::StaticClass(); // named its interface while being built
    Class* holder = Meta::IHolder<Ref<Meta::Chip>>::StaticClass();
    EXPECT_TRUE(ClassIsSubclassOf(chip, holder));
    ASSERT_NE(GetGenericArguments(holder), nullptr);
    EXPECT_EQ(GetGenericArguments(holder)[0], chip);
    EXPECT_EQ(GetClassFullName(holder), "Meta.IHolder`1[Meta.Chip]");
}

TEST(Metadata, RegisteredFieldsCoverEachObject)
{
    void* iter = nullptr;
    MorlatClassField* first = morlat_class_get_fields(Meta::Counted::StaticClass(), &iter);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(morlat_field_get_flags(first) & kFieldStatic);
    EXPECT_EQ(morlat_type_get_class(morlat_field_get_type(first)), ValueClass<int32_t>::Get());
    for (Class* k : {Shape::StaticClass(), Circle::StaticClass(), Meta::Counted::StaticClass()})
        EXPECT_TRUE(FieldLayoutCoversObject(k)) << k->name;
    EXPECT_FALSE(FieldLayoutCoversObject(Meta::Holey::StaticClass()));
}

TEST(Metadata, AttributesArePerClassAndPerMember)
{
    EXPECT_TRUE(morlat_class_has_attribute(Shape::StaticClass(), Meta::Tag::StaticClass()));
    EXPECT_TRUE(morlat_class_has_attribute(Shape::StaticClass(), System::Attribute::StaticClass()));
    EXPECT_FALSE(morlat_class_has_attribute(Circle::StaticClass(), Meta::Tag::StaticClass()));
    MorlatClassField* size = morlat_class_get_field_from_name(Shape::StaticClass(), "size");
    EXPECT_TRUE(morlat_field_has_attribute(size, Meta::Tag::StaticClass()));
    EXPECT_FALSE(morlat_field_has_attribute(morlat_class_get_field_from_name(Shape::StaticClass(), "visible"),
                                            Meta::Tag::StaticClass()));
    auto* tag = static_cast<Meta::Tag*>(GetAttribute(size->attributes, Meta::Tag::StaticClass()));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->value, 5);
}

TEST(Metadata, TypeObjectsMapBackToTheirClass)
{
    MorlatObject* type = morlat_class_get_type_object(Circle::StaticClass());
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(morlat_class_get_type_object(Circle::StaticClass()), type);
    EXPECT_EQ(morlat_class_from_system_type(type), Circle::StaticClass());
    EXPECT_EQ(morlat_class_from_system_type(New<Circle>().Get()), nullptr);
}

TEST(Metadata, GenericInstancesAreBuiltOnFirstUseUnderTheGenericName)
{
    Class* ints = Meta::Bag<int32_t>::StaticClass();
    Class* strings = Meta::Bag<Ref<System::String>>::StaticClass();
    ASSERT_NE(ints, strings);
    EXPECT_STREQ(ints->name, "Bag`1");
    EXPECT_EQ(ints->genericDefinition, strings->genericDefinition);
    EXPECT_EQ(morlat_class_from_name(TestImage(), "Meta", "Bag`1"), ints->genericDefinition);
    ASSERT_EQ(strings->genericArgumentCount, 1u);
    EXPECT_EQ(strings->genericArguments[0], System::String::StaticClass());
    EXPECT_EQ(ints->genericArguments[0], ValueClass<int32_t>::Get());
    EXPECT_EQ(ints->elementTypeCode, kTypeGenericInstance);
    EXPECT_TRUE(ClassRegistryConsistent());
    EXPECT_EQ(New<Meta::Bag<int32_t>>()->GetClass(), ints);
}

TEST(Metadata, AnObjectsTextIsItsTypesFullName)
{
    struct Case
    {
        Ref<System::Object> object;
        const char* text;
    } cases[] = {
        {New<Meta::Outer>(), "Meta.Outer"},
        {New<Meta::Outer::Inner>(), "Meta.Outer+Inner"},
        {New<Meta::Bag<Ref<System::String>>>(), "Meta.Bag`1[System.String]"},
        {Array<Ref<Meta::Bag<int32_t>>>::New(0), "Meta.Bag`1[System.Int32][]"},
        // Without the class library's hook a box cannot write its value, only its type.
        {BoxValue<int32_t>(5), "System.Int32"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.object->ToString()->ToUtf8(), c.text);
}

TEST(Metadata, EnumsCarryTheirMemberNames)
{
    const EnumMember members[] = {{"Hearts", 1}, {"Spades", 4}};
    Class* suit = ValueClass<Meta::Suit>::Get();
    RegisterEnumMembers(suit, members, 2);
    EXPECT_STREQ(GetEnumName(suit, 4), "Spades");
    EXPECT_EQ(GetEnumName(suit, 2), nullptr);
    int64_t value = 0;
    EXPECT_TRUE(GetEnumValue(suit, "Hearts", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(GetEnumValue(suit, "hearts", &value));
    // Only enums take member names.
    RegisterEnumMembers(ValueClass<int32_t>::Get(), members, 2);
    EXPECT_EQ(GetEnumName(ValueClass<int32_t>::Get(), 1), nullptr);
}

TEST(Invoke, ArgumentProtocolGivesTheSameResultsAsDirectCalls)
{
    Ref<Circle> c = New<Circle>();
    bool flag = true;
    int32_t count = 3;
    float weight = 0.5f;
    Ref<System::String> text = System::String::FromUtf8("four");
    Meta::Vec3 v{1.0f, 2.0f, 3.0f};
    System::Object* out = nullptr;
    void* args[] = {&flag, &count, &weight, text.Get(), &v, &out};
    System::Exception* e = nullptr;
    System::Object* result = RuntimeInvoke(FindMethod(Circle::StaticClass(), "Mix"), c.Get(), args, &e);
    ASSERT_EQ(e, nullptr);
    Ref<System::Object> directOut;
    float direct = c->Mix(flag, count, weight, text, v, directOut);
    EXPECT_EQ(Unbox<float>(Ref<System::Object>(result)), direct);
    EXPECT_EQ(out, text.Get());

    // A by-reference struct is changed in the caller's variable.
    void* moveArgs[] = {&v};
    RuntimeInvoke(FindMethod(Circle::StaticClass(), "Move"), c.Get(), moveArgs, &e);
    EXPECT_EQ(v.x, 2.0f);

    int32_t seven = 7;
    void* staticArgs[] = {&seven};
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(
                  RuntimeInvoke(FindMethod(Circle::StaticClass(), "Twice"), nullptr, staticArgs, &e))),
              14);
    // A virtual method registered on the base dispatches to the override.
    EXPECT_EQ(Utf8(RuntimeInvoke(FindMethod(Shape::StaticClass(), "Name"), c.Get(), nullptr, &e)), "circle");
}

TEST(Invoke, ExceptionsComeBackThroughTheOutParameter)
{
    Ref<Circle> c = New<Circle>();
    const struct
    {
        const char* method;
        void* target;
        Class* expected;
    } cases[] = {
        {"Fail", c.Get(), System::InvalidOperationException::StaticClass()},
        {"NativeFail", c.Get(), System::ExecutionEngineException::StaticClass()},
        {"Fail", nullptr, System::NullReferenceException::StaticClass()},
    };
    for (const auto& tc : cases)
    {
        System::Exception* e = nullptr;
        EXPECT_EQ(RuntimeInvoke(FindMethod(Circle::StaticClass(), tc.method), tc.target, nullptr, &e),
                  nullptr);
        ASSERT_NE(e, nullptr) << tc.method;
        EXPECT_EQ(e->GetClass(), tc.expected) << tc.method;
    }
}

TEST(Invoke, ArgumentCountMustMatchTheMethod)
{
    Ref<Circle> c = New<Circle>();
    int32_t a = 2;
    void* args[] = {&a, &a};
    System::Exception* e = nullptr;
    RuntimeInvoke(FindMethod(Shape::StaticClass(), "Scale"), c.Get(), args, 2, &e);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetClass(), System::Reflection::TargetParameterCountException::StaticClass());

    c->size = 5;
    Ref<System::Object> boxed = BoxValue<int32_t>(3);
    System::Object* objects[] = {boxed.Get()};
    System::Object* r = morlat_runtime_invoke_convert_args(FindMethod(Shape::StaticClass(), "Scale"), c.Get(),
                                                           objects, 1, &e);
    ASSERT_EQ(e, nullptr);
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(r)), 15);
    morlat_runtime_invoke_convert_args(FindMethod(Shape::StaticClass(), "Scale"), c.Get(), objects, 13, &e);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetClass(), System::Reflection::TargetParameterCountException::StaticClass());
}

TEST(Invoke, ReflectionWrapsTheTargetsException)
{
    Ref<Circle> c = New<Circle>();
    try
    {
        InvokeReflection(FindMethod(Circle::StaticClass(), "Fail"), c, nullptr, 0);
        FAIL() << "no exception";
    }
    catch (const Thrown<System::Reflection::TargetInvocationException>& t)
    {
        Ref<System::Exception> inner = t.Get()->get_InnerException();
        ASSERT_FALSE(inner.IsNull());
        EXPECT_EQ(inner->GetClass(), System::InvalidOperationException::StaticClass());
    }
}

TEST(Invoke, PropertiesRegisterTheirAccessors)
{
    const Property* p = FindProperty(Circle::StaticClass(), "Radius");
    ASSERT_NE(p, nullptr);
    EXPECT_STREQ(p->getter->name, "get_Radius");
    Ref<Circle> c = New<Circle>();
    int32_t r = 9;
    void* args[] = {&r};
    System::Exception* e = nullptr;
    RuntimeInvoke(p->setter, c.Get(), args, &e);
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(RuntimeInvoke(p->getter, c.Get(), nullptr, &e))), 9);
}

TEST(Invoke, VirtualMethodLookupFindsTheObjectsOverride)
{
    Ref<Meta::Ring> ring = New<Meta::Ring>();
    MorlatMethod* base = FindMethod(Shape::StaticClass(), "Name");
    EXPECT_EQ(morlat_object_get_virtual_method(ring.Get(), base), FindMethod(Circle::StaticClass(), "Name"));
    MorlatMethod* scale = FindMethod(Shape::StaticClass(), "Scale");
    EXPECT_EQ(morlat_object_get_virtual_method(ring.Get(), scale), scale);
}

} // namespace
