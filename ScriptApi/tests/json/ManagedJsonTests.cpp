#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingJsonTransfer.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/math/Gradient.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "ScriptApi/AnimationCurve.h"
#include "ScriptApi/Gradient.h"
#include "ScriptApi/JsonUtility.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/ValueTypes.h"
#include "TestSupport/ScriptedWorld.h"

using morlat::Ref;

// The engine assembly's classes these tests meet that the managed API does not have yet, in their
// least form: the callback interface.
namespace VemroEngine
{
class ISerializationCallbackReceiver
{
    MORLAT_INTERFACE(ISerializationCallbackReceiver, "VemroEngine.dll", "VemroEngine",
                     "ISerializationCallbackReceiver")
    MORLAT_MEMBERS(ISerializationCallbackReceiver);
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;

protected:
    ~ISerializationCallbackReceiver() = default;
};
} // namespace VemroEngine

namespace JsonScripts
{
#define JSON_CLASS(Name, Parent, Flags)                                                                      \
    MORLAT_CLASS(Name, Parent, "Assembly-CSharp.dll", "", #Name)                                             \
    MORLAT_MEMBERS(Name);                                                                                    \
    static constexpr uint32_t kMorlatClassFlags = Flags;

class Inner final : public System::Object
{
    JSON_CLASS(Inner, System::Object, morlat::kClassSerializable)
    Inner() = default;
    int32_t value;
};

class Shape : public System::Object
{
    JSON_CLASS(Shape, System::Object, morlat::kClassSerializable | morlat::kClassAbstract)
    Shape() = default;
    int32_t sides;
};

class Record final : public System::Object, public VemroEngine::ISerializationCallbackReceiver
{
    JSON_CLASS(Record, System::Object, morlat::kClassSerializable)
    MORLAT_INTERFACES(Record, VemroEngine::ISerializationCallbackReceiver);
    Record() = default;
    int32_t number = 9; // what a member missing from the text leaves
    float ratio;
    Ref<System::String> name;
    VemroEngine::Vector3 position;
    Ref<System::Collections::Generic::List<int32_t>> numbers;
    Ref<Inner> inner;
    Ref<VemroEngine::Transform> target;
    int32_t stamp; // set by OnBeforeSerialize, so the text shows it ran first
    int32_t seenAfter;
    int32_t afterCalls;
    void OnBeforeSerialize() override { stamp = 7; }
    void OnAfterDeserialize() override
    {
        seenAfter = number;
        ++afterCalls;
    }
};

class Lenient final : public System::Object
{
    JSON_CLASS(Lenient, System::Object, morlat::kClassSerializable)
    Lenient() = default;
    bool flag;
    char16_t letter;
    Ref<morlat::Array<int32_t>> ints;
    Ref<VemroEngine::GameObject> owner;
    Ref<morlat::Array<Ref<Inner>>> inners;
};

class Curves final : public System::Object
{
    JSON_CLASS(Curves, System::Object, morlat::kClassSerializable)
    Curves() = default;
    Ref<VemroEngine::AnimationCurve> curve;
    Ref<VemroEngine::Gradient> gradient;
    Ref<morlat::Array<Ref<VemroEngine::AnimationCurve>>> curves;
    Ref<morlat::Array<Ref<VemroEngine::Gradient>>> gradients;
    Ref<VemroEngine::RectOffset> padding;
};

class Speed final : public VemroEngine::MonoBehaviour
{
    JSON_CLASS(Speed, VemroEngine::MonoBehaviour, 0)
    Speed() = default;
    int32_t metres;
};
} // namespace JsonScripts

MORLAT_DESCRIBE(VemroEngine::ISerializationCallbackReceiver, r)
{
    r.method("OnBeforeSerialize", &VemroEngine::ISerializationCallbackReceiver::OnBeforeSerialize);
    r.method("OnAfterDeserialize", &VemroEngine::ISerializationCallbackReceiver::OnAfterDeserialize);
}

using namespace JsonScripts;
using morlat::kFieldPrivate;
using morlat::kFieldPublic;

MORLAT_DESCRIBE(Inner, r)
{
    r.field("value", &Inner::value, kFieldPublic);
}
MORLAT_DESCRIBE(Shape, r)
{
    r.field("sides", &Shape::sides, kFieldPublic);
}
MORLAT_DESCRIBE(Record, r)
{
    r.field("number", &Record::number, kFieldPublic);
    r.field("ratio", &Record::ratio, kFieldPublic);
    r.field("name", &Record::name, kFieldPublic);
    r.field("position", &Record::position, kFieldPublic);
    r.field("numbers", &Record::numbers, kFieldPublic);
    r.field("inner", &Record::inner, kFieldPublic);
    r.field("target", &Record::target, kFieldPublic);
    r.field("stamp", &Record::stamp, kFieldPublic);
    r.field("seenAfter", &Record::seenAfter, kFieldPrivate);
    r.field("afterCalls", &Record::afterCalls, kFieldPrivate);
    r.method("OnBeforeSerialize", &Record::OnBeforeSerialize);
    r.method("OnAfterDeserialize", &Record::OnAfterDeserialize);
}
MORLAT_DESCRIBE(Lenient, r)
{
    r.field("flag", &Lenient::flag, kFieldPublic);
    r.field("letter", &Lenient::letter, kFieldPublic);
    r.field("ints", &Lenient::ints, kFieldPublic);
    r.field("owner", &Lenient::owner, kFieldPublic);
    r.field("inners", &Lenient::inners, kFieldPublic);
}
MORLAT_DESCRIBE(Curves, r)
{
    r.field("curve", &Curves::curve, kFieldPublic);
    r.field("gradient", &Curves::gradient, kFieldPublic);
    r.field("curves", &Curves::curves, kFieldPublic);
    r.field("gradients", &Curves::gradients, kFieldPublic);
    r.field("padding", &Curves::padding, kFieldPublic);
}
MORLAT_DESCRIBE(Speed, r)
{
    r.field("metres", &Speed::metres, kFieldPublic);
}

void ScriptedWorld::TouchScriptClasses()
{
    VemroEngine::ISerializationCallbackReceiver::StaticClass();
    VemroEngine::Gradient::StaticClass();
    VemroEngine::RectOffset::StaticClass();
    for (MorlatClass* klass : {Inner::StaticClass(), Shape::StaticClass(), Record::StaticClass(),
                               Lenient::StaticClass(), Curves::StaticClass(), Speed::StaticClass()})
        (void)klass;
}

namespace
{
using ScriptedWorld::RaisedBy;
using VemroEngine::JsonUtility;

Ref<System::String> Text(const char* utf8)
{
    return System::String::FromUtf8(utf8);
}

std::string Utf8(const Ref<System::String>& text)
{
    return text.IsNull() ? std::string("(null)") : text->ToUtf8();
}

Ref<System::Type> ManagedType(MorlatClass* klass)
{
    return Ref<System::Type>(reinterpret_cast<System::Type*>(morlat_class_get_type_object(klass)));
}

template <class T>
Ref<T> FromJson(const char* text)
{
    return morlat::Cast<T>(JsonUtility::FromJson(Text(text), ManagedType(T::StaticClass())));
}

class ManagedJson : public ScriptedWorld::ScriptedWorldTest
{
protected:
    void SetUp() override
    {
        ScriptedWorldTest::SetUp();
        RegisterAllInternalCalls();
    }

    Ref<VemroEngine::GameObject> Root(const char* name)
    {
        auto gameObject = morlat::New<VemroEngine::GameObject>(Text(name));
        m_Roots.push_back(gameObject->GetInstanceID());
        return gameObject;
    }
};

TEST_F(ManagedJson, ARecordGoesToTextAndBackWithItsCallbacksAroundTheFields)
{
    Ref<VemroEngine::Transform> transform = Root("Pitcher")->get_transform();
    auto record = morlat::New<Record>();
    record->number = 42;
    record->ratio = 0.5f;
    record->name = Text("Vemro \"9\"");
    record->position = {1.f, 2.f, -3.5f};
    record->numbers = morlat::New<System::Collections::Generic::List<int32_t>>(8);
    record->numbers->Add(4);
    record->numbers->Add(5);
    record->target = transform;

    const std::string text = Utf8(JsonUtility::ToJson(record));
    const std::string id = std::to_string(transform->GetInstanceID());
    // Only the list's count is written; the null nested class is written as a new instance, which
    // the field keeps; OnBeforeSerialize ran before the fields were taken.
    EXPECT_EQ(text,
              "{\"number\":42,\"ratio\":0.5,\"name\":\"Vemro \\\"9\\\"\",\"position\":{\"x\":1.0,\"y\":2.0,"
              "\"z\":-3.5},\"numbers\":[4,5],\"inner\":{\"value\":0},\"target\":{\"m_FileID\":" +
                  id + ",\"m_PathID\":0},\"stamp\":7}");
    EXPECT_FALSE(record->inner.IsNull());
    EXPECT_EQ(record->afterCalls, 0);

    Ref<Record> read = FromJson<Record>(text.c_str());
    ASSERT_FALSE(read.IsNull());
    EXPECT_EQ(read->number, 42);
    EXPECT_EQ(read->ratio, 0.5f);
    EXPECT_EQ(Utf8(read->name), "Vemro \"9\"");
    EXPECT_EQ(read->position.z, -3.5f);
    ASSERT_FALSE(read->numbers.IsNull());
    ASSERT_EQ(read->numbers->get_Count(), 2);
    EXPECT_EQ(read->numbers->get_Item(1), 5);
    ASSERT_FALSE(read->inner.IsNull());
    EXPECT_EQ(static_cast<System::Object*>(read->target.Get()),
              static_cast<System::Object*>(transform.Get()));
    EXPECT_EQ(read->afterCalls, 1);
    EXPECT_EQ(read->seenAfter, 42) << "OnAfterDeserialize runs after the fields are read";

    // Pretty text reads back the same.
    Ref<Record> again = FromJson<Record>(Utf8(JsonUtility::ToJson(record, true)).c_str());
    EXPECT_EQ(again->number, 42);
    EXPECT_EQ(again->numbers->get_Count(), 2);

    // A member the text lacks keeps what the constructor set; a null nested class gets an instance.
    Ref<Record> sparse = FromJson<Record>("{}");
    EXPECT_EQ(sparse->number, 9);
    EXPECT_FALSE(sparse->inner.IsNull());
    EXPECT_EQ(sparse->afterCalls, 1);
}

TEST_F(ManagedJson, RefusalsAndParseErrorsRaiseTheirExactTexts)
{
    struct Case
    {
        const char* json;
        MorlatClass* klass;
        const char* raised;
    };
    const Case cases[] = {
        {"{}", Shape::StaticClass(),
         "ArgumentException: Cannot deserialize JSON to new instances of type 'Shape.'"},
        {"{}", VemroEngine::Transform::StaticClass(),
         "ArgumentException: Cannot deserialize JSON to new instances of type 'Transform.'"},
        {"[]", Record::StaticClass(), "ArgumentException: JSON must represent an object type."},
        {"{", Record::StaticClass(),
         "ArgumentException: JSON parse error: Missing a name for object member."},
        {"{\"number\":}", Record::StaticClass(), "ArgumentException: JSON parse error: Invalid value."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(RaisedBy([&] { JsonUtility::FromJson(Text(c.json), ManagedType(c.klass)); }), c.raised);
    }
    // Empty text answers null before the type is looked at; a missing type is named.
    EXPECT_TRUE(JsonUtility::FromJson(Text(""), nullptr).IsNull());
    EXPECT_TRUE(JsonUtility::FromJson(nullptr, ManagedType(Shape::StaticClass())).IsNull());
    EXPECT_EQ(RaisedBy([&] { JsonUtility::FromJson(Text("{}"), nullptr); }).rfind("ArgumentNullException", 0),
              0u);

    EXPECT_EQ(Utf8(JsonUtility::ToJson(nullptr)), "");
    Ref<VemroEngine::GameObject> owner = Root("Catcher");
    EXPECT_EQ(RaisedBy([&] { JsonUtility::ToJson(owner->get_transform()); }),
              "ArgumentException: JsonUtility.ToJson does not support engine types.");
    EXPECT_EQ(RaisedBy([&] { JsonUtility::ToJson(owner); }),
              "ArgumentException: JsonUtility.ToJson does not support engine types.");
    // A script behaviour is an engine object whose fields are JSON.
    Ref<System::Object> speed = owner->AddComponent(ManagedType(Speed::StaticClass()));
    ASSERT_FALSE(speed.IsNull());
    morlat::Cast<Speed>(speed)->metres = 18;
    EXPECT_EQ(Utf8(JsonUtility::ToJson(speed)), "{\"metres\":18}");
}

TEST_F(ManagedJson, ValuesOfAnotherKindReadLenientlyAndArraysFollowTheText)
{
    // Bool and char read numbers; text reads as a decimal number, which "true" and "A" are not.
    struct Case
    {
        const char* json;
        uint8_t flagByte;
        char16_t letter;
    };
    for (const Case& c :
         {Case{"{\"flag\":true,\"letter\":65}", 1, u'A'}, Case{"{\"flag\":2,\"letter\":\"A\"}", 2, 0},
          Case{"{\"flag\":\"true\",\"letter\":66.9}", 0, u'B'}})
    {
        SCOPED_TRACE(c.json);
        Ref<Lenient> read = FromJson<Lenient>(c.json);
        uint8_t flagByte;
        std::memcpy(&flagByte, &read->flag, 1);
        EXPECT_EQ(flagByte, c.flagByte);
        EXPECT_EQ(read->letter, c.letter);
    }

    // Into an existing object: the same length keeps the array, another length replaces it, and
    // a member of another kind is reported and leaves an empty array.
    auto lenient = morlat::New<Lenient>();
    lenient->ints = morlat::Array<int32_t>::New(3);
    morlat::Array<int32_t>* kept = lenient->ints.Get();
    core::string error;
    char same[] = "{\"ints\":[7,8,9]}";
    ASSERT_TRUE(ReadJsonIntoObject(same, lenient.Get(), error, 0));
    EXPECT_EQ(lenient->ints.Get(), kept);
    EXPECT_EQ((*lenient->ints)[2], 9);
    lenient->ints = morlat::Array<int32_t>::New(2);
    char longer[] = "{\"ints\":[1,2,3]}";
    ReadJsonIntoObject(longer, lenient.Get(), error, 0);
    EXPECT_EQ(lenient->ints->get_Length(), 3);
    kept = lenient->ints.Get();
    char number[] = "{\"ints\":5,\"inners\":5}";
    lenient->inners = morlat::Array<Ref<Inner>>::New(2);
    ReadJsonIntoObject(number, lenient.Get(), error, 0);
    const std::string log = m_Log.Take();
    const size_t first = log.find("Unexpected node type.");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(log.find("Unexpected node type.", first + 1), std::string::npos) << "once per array member";
    ASSERT_FALSE(lenient->ints.IsNull());
    EXPECT_EQ(lenient->ints->get_Length(), 0);
    EXPECT_EQ(lenient->inners->get_Length(), 0);

    // Nested elements: null elements get instances; each element reads its own object.
    char nested[] = "{\"inners\":[{\"value\":3},{},{\"value\":5}]}";
    ReadJsonIntoObject(nested, lenient.Get(), error, 0);
    ASSERT_EQ(lenient->inners->get_Length(), 3);
    EXPECT_EQ((*lenient->inners)[0]->value, 3);
    EXPECT_EQ((*lenient->inners)[1]->value, 0);
    EXPECT_EQ((*lenient->inners)[2]->value, 5);

    // A reference to an object of another class than the field's reads as null.
    Ref<VemroEngine::GameObject> owner = Root("Batter");
    const std::string wrongClass =
        "{\"owner\":{\"m_FileID\":" + std::to_string(owner->get_transform()->GetInstanceID()) + "}}";
    const std::string rightClass =
        "{\"owner\":{\"m_FileID\":" + std::to_string(owner->GetInstanceID()) + "}}";
    EXPECT_EQ(static_cast<System::Object*>(FromJson<Lenient>(rightClass.c_str())->owner.Get()),
              static_cast<System::Object*>(owner.Get()));
    EXPECT_TRUE(FromJson<Lenient>(wrongClass.c_str())->owner.IsNull());
}

TEST_F(ManagedJson, CurvesAreReplacedWholeAndANullCurveIsWrittenAsANewOne)
{
    auto curves = morlat::New<Curves>();
    const std::string written = Utf8(JsonUtility::ToJson(curves));
    EXPECT_NE(written.find("\"curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2,"
                           "\"m_PostInfinity\":2,\"m_RotationOrder\":4}"),
              std::string::npos)
        << written;
    EXPECT_TRUE(curves->curve.IsNull()) << "writing leaves a null field null";
    EXPECT_NE(written.find("\"ctime1\":65535"), std::string::npos);
    EXPECT_NE(written.find("\"padding\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0}"),
              std::string::npos);
    Ref<Curves> padded = FromJson<Curves>("{\"padding\":{\"m_Left\":3,\"m_Bottom\":-2}}");
    ASSERT_FALSE(padded->padding.IsNull());
    const auto* sides = reinterpret_cast<const int32_t*>(padded->padding->m_Ptr);
    EXPECT_EQ(sides[0], 3);
    EXPECT_EQ(sides[3], -2);

    Ref<Curves> read = FromJson<Curves>(
        "{\"curve\":{\"m_Curve\":[{\"time\":0.5,\"value\":3.0},{\"time\":1.0,\"value\":4.0}]},"
        "\"curves\":[{},{\"m_Curve\":[{\"time\":2.0,\"value\":1.0}]}]}");
    ASSERT_FALSE(read->curve.IsNull());
    EXPECT_EQ(read->curve->get_length(), 2);
    EXPECT_EQ(read->curve->get_Item(1).value, 4.f);
    EXPECT_TRUE(read->gradient.IsNull()) << "absent: the field is left alone";
    ASSERT_FALSE(read->curves.IsNull());
    ASSERT_EQ(read->curves->get_Length(), 2);
    EXPECT_EQ((*read->curves)[0]->get_length(), 0);
    EXPECT_EQ((*read->curves)[1]->get_length(), 1);

    // The same curve object is kept and refilled.
    VemroEngine::AnimationCurve* first = read->curve.Get();
    core::string error;
    char again[] = "{\"curve\":{\"m_Curve\":[]}}";
    ReadJsonIntoObject(again, read.Get(), error, 0);
    EXPECT_EQ(read->curve.Get(), first);
    EXPECT_EQ(read->curve->get_length(), 0);
}

// A gradient as an older writer stored it: only its first colour key and time.
struct PartialGradient
{
    ColorRGBAf key0{0.25f, 0.5f, 0.75f, 1.f};
    uint16_t ctime0 = 100;
    static const char* GetTypeString() noexcept { return "Gradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        ColorRGBAfField key{key0};
        transfer.Transfer(key, "key0", kInternalField);
        transfer.Transfer(ctime0, "ctime0", kInternalField);
        transfer.Align();
    }
};
struct StoredCurves
{
    PartialGradient gradient;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(gradient, "gradient");
    }
};

TEST_F(ManagedJson, StoredCurveAndGradientFieldsReadIntoNewInstancesOverDefaults)
{
    // Written by our writers: a script's curve and gradient, and a partial gradient.
    auto source = morlat::New<Curves>();
    source->curve = morlat::New<VemroEngine::AnimationCurve>();
    source->curve->AddKey(VemroEngine::Keyframe{1.f, 6.f, 0.f, 0.f});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        TransferScriptInstance(writer, source.Get(), Curves::StaticClass(), nullptr);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    EXPECT_TRUE(source->gradient.IsNull()) << "writing leaves a null field null";
    auto copy = morlat::New<Curves>();
    {
        MemoryCacheReader input(bytes);
        BinaryStreamReader reader(0, input, 0, bytes.size());
        TransferScriptInstance(reader, copy.Get(), Curves::StaticClass(), nullptr);
        EXPECT_FALSE(reader.GetCachedReader().IsOutOfBounds());
    }
    ASSERT_FALSE(copy->curve.IsNull()) << "a curve read into a null field gets a new instance";
    EXPECT_EQ(copy->curve->get_Item(0).value, 6.f);
    EXPECT_FALSE(copy->gradient.IsNull());

    StoredCurves stored;
    dynamic_array<uint8_t> partial(kMemTempAlloc);
    TypeTree tree;
    {
        MemoryCacheWriter sink(partial);
        BinaryStreamWriter writer(0, sink);
        stored.Transfer(writer);
        ASSERT_TRUE(writer.CompleteWriting());
        TypeTreeGenerator generator(0, tree, nullptr, 0);
        generator.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
        stored.Transfer(generator);
        generator.EndTransfer();
    }
    // Arrays: a null element is written as the default value and read back as a new instance
    // in the same array.
    source->curves = morlat::Array<Ref<VemroEngine::AnimationCurve>>::New(3);
    (*source->curves)[0] = morlat::New<VemroEngine::AnimationCurve>();
    (*source->curves)[2] = source->curve;
    source->gradients = morlat::Array<Ref<VemroEngine::Gradient>>::New(2);
    (*source->gradients)[1] = morlat::New<VemroEngine::Gradient>();
    reinterpret_cast<Gradient*>((*source->gradients)[1]->m_Ptr)->m_ColorTimes[1] = 500;
    bytes.clear_dealloc();
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        TransferScriptInstance(writer, source.Get(), Curves::StaticClass(), nullptr);
        ASSERT_TRUE(writer.CompleteWriting());
    }
    EXPECT_TRUE((*source->gradients)[0].IsNull());
    copy->curves = morlat::Array<Ref<VemroEngine::AnimationCurve>>::New(3);
    auto* sameArray = copy->curves.Get();
    (*copy->curves)[0] = morlat::New<VemroEngine::AnimationCurve>();
    {
        MemoryCacheReader input(bytes);
        BinaryStreamReader reader(0, input, 0, bytes.size());
        TransferScriptInstance(reader, copy.Get(), Curves::StaticClass(), nullptr);
        EXPECT_FALSE(reader.GetCachedReader().IsOutOfBounds());
    }
    EXPECT_EQ(copy->curves.Get(), sameArray);
    ASSERT_FALSE((*copy->curves)[1].IsNull());
    EXPECT_EQ((*copy->curves)[1]->get_length(), 0);
    EXPECT_EQ((*copy->curves)[2]->get_Item(0).value, 6.f);
    ASSERT_EQ(copy->gradients->get_Length(), 2);
    EXPECT_EQ(reinterpret_cast<const Gradient*>((*copy->gradients)[0]->m_Ptr)->m_ColorTimes[1], 65535);
    EXPECT_EQ(reinterpret_cast<const Gradient*>((*copy->gradients)[1]->m_Ptr)->m_ColorTimes[1], 500);

    // The same bytes described by the generator and read by the converting reader.
    TypeTree ownTree;
    {
        TypeTreeGenerator generator(0, ownTree, nullptr, 0);
        generator.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
        TransferScriptInstance(generator, source.Get(), Curves::StaticClass(), nullptr);
        generator.EndTransfer();
    }
    auto checked = morlat::New<Curves>();
    {
        MemoryCacheReader input(bytes);
        TypeCheckedReader reader(input);
        reader.SetStoredType(ownTree.Root(), 0, bytes.size(), 0, kMemBaseObject);
        ConversionFunction conversion = nullptr;
        reader.BeginTransfer("Base", "MonoBehaviour", &conversion, 0);
        TransferScriptInstance(reader, checked.Get(), Curves::StaticClass(), nullptr);
        reader.EndTransfer();
    }
    ASSERT_FALSE(checked->curves.IsNull());
    ASSERT_EQ(checked->curves->get_Length(), 3);
    EXPECT_EQ((*checked->curves)[2]->get_Item(0).value, 6.f);
    EXPECT_EQ(checked->curve->get_Item(0).time, 1.f);
    ASSERT_EQ(checked->gradients->get_Length(), 2);
    EXPECT_EQ(reinterpret_cast<const Gradient*>((*checked->gradients)[1]->m_Ptr)->m_ColorTimes[1], 500);

    auto converted = morlat::New<Curves>();
    {
        MemoryCacheReader input(partial);
        TypeCheckedReader reader(input);
        reader.SetStoredType(tree.Root(), 0, partial.size(), 0, kMemBaseObject);
        ConversionFunction conversion = nullptr;
        reader.BeginTransfer("Base", "MonoBehaviour", &conversion, 0);
        TransferScriptInstance(reader, converted.Get(), Curves::StaticClass(), nullptr);
        reader.EndTransfer();
    }
    EXPECT_TRUE(converted->curve.IsNull()) << "a field the data lacks keeps its null";
    ASSERT_FALSE(converted->gradient.IsNull());
    const Gradient& gradient = *reinterpret_cast<const Gradient*>(converted->gradient->m_Ptr);
    EXPECT_EQ(gradient.m_Keys[0].g, 0.5f);
    EXPECT_EQ(gradient.m_ColorTimes[0], 100);
    EXPECT_EQ(gradient.m_ColorTimes[1], 65535);
    EXPECT_EQ(gradient.m_Keys[1].r, 1.f);
    EXPECT_EQ(gradient.m_Keys[1].a, 1.f);
    EXPECT_EQ(gradient.GetNumColorKeys(), 2);
    EXPECT_EQ(gradient.GetNumAlphaKeys(), 2);
}

} // namespace
