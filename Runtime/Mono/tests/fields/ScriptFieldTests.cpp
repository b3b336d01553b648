#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/Dictionary.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingJsonTransfer.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "ScriptApi/ValueTypes.h"
#include "TestSupport/LogCapture.h"
#include "TestSupport/ScriptBaseStandIns.h"

using morlat::Ref;

// The engine assembly's classes these fields meet, in their least form.
namespace VemroEngine
{
class Transform : public Object
{
    MORLAT_CLASS(Transform, Object, "VemroEngine.dll", "VemroEngine", "Transform")
    Transform() = default;
};
class SerializeField final : public System::Attribute
{
    MORLAT_CLASS(SerializeField, System::Attribute, "VemroEngine.dll", "VemroEngine", "SerializeField")
    SerializeField() = default;
};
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
class Camera : public Object
{
    MORLAT_CLASS(Camera, Object, "VemroEngine.dll", "VemroEngine", "Camera")
    Camera() = default;
};
struct LayerMask
{
    uint32_t m_Mask;
};

struct Color32
{
    uint8_t r, g, b, a;
};
// The GUI module's managed style in its least form: the native style behind its first field, and
// a count of the rebuilds its stored data asked for.
class GUIStyle final : public System::Object
{
    MORLAT_CLASS(GUIStyle, System::Object, "VemroEngine.dll", "VemroEngine", "GUIStyle")
    MORLAT_MEMBERS(GUIStyle);
    GUIStyle() : m_Ptr(VEMRO_NEW(::GUIStyle, kMemDefault)()) {}
    void InternalOnAfterDeserialize() { ++rebuilds; }
    void Finalize() override
    {
        VEMRO_DELETE(m_Ptr, kMemDefault);
        m_Ptr = nullptr;
        System::Object::Finalize();
    }
    ::GUIStyle* m_Ptr;
    int32_t rebuilds;
};
} // namespace VemroEngine
MORLAT_VALUE_TYPE(VemroEngine::LayerMask, "VemroEngine.dll", "VemroEngine", "LayerMask", true);
MORLAT_VALUE_TYPE(VemroEngine::Color32, "VemroEngine.dll", "VemroEngine", "Color32", true);

namespace FieldScripts
{
#define FIELD_SCRIPT(Name, Parent)                                                                           \
    MORLAT_CLASS(Name, Parent, "Assembly-CSharp.dll", "", #Name)                                             \
    MORLAT_MEMBERS(Name);                                                                                    \
    Name() = default;
#define SERIALIZABLE_CLASS(Name)                                                                             \
    FIELD_SCRIPT(Name, System::Object)                                                                       \
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassSerializable;

enum class SmallKind : uint8_t
{
    A,
    B,
};
enum class WideKind : int64_t
{
    A,
};

struct Point
{
    MORLAT_MEMBERS(Point);
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassSerializable;
    int32_t x;
    float y;
};

class Node final : public System::Object
{
    SERIALIZABLE_CLASS(Node)
    Ref<Node> next; // a class field of its own class: never serialized
    int32_t value;
};

class Parent : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(Parent, VemroEngine::MonoBehaviour)
    int32_t inherited;
};

class Selection final : public Parent
{
    FIELD_SCRIPT(Selection, Parent)
    int32_t hidden;
    int32_t shown;
    static int32_t shared;
    int32_t constant;
    int32_t transient;
    int32_t dotted;
    Ref<System::Action> callback;
    Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> table;
    Ref<Node> node;
    SmallKind small;
    WideKind wide;
    int32_t plain;
};
int32_t Selection::shared = 0;

class Values final : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(Values, VemroEngine::MonoBehaviour)
    bool flag;
    uint8_t byte;
    VemroEngine::Matrix4x4 matrix;
    VemroEngine::LayerMask mask;
    Ref<System::String> text;
    Ref<morlat::Array<VemroEngine::Vector3>> points;
    Ref<morlat::Array<int32_t>> ints;
    Ref<System::Collections::Generic::List<int32_t>> numbers;
    Ref<morlat::Array<Point>> structs;
    Ref<VemroEngine::Transform> target;
    Ref<morlat::Array<Ref<Node>>> nodes;
    Ref<Node> node;
    Ref<morlat::Array<Ref<System::String>>> names;
};

// GUI styles, alone and in an array.
class Styled final : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(Styled, VemroEngine::MonoBehaviour)
    Ref<VemroEngine::GUIStyle> style;
    Ref<morlat::Array<Ref<VemroEngine::GUIStyle>>> styles;
};

// Rectangle offsets, alone and in an array.
class Offsets final : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(Offsets, VemroEngine::MonoBehaviour)
    Ref<VemroEngine::RectOffset> padding;
    Ref<morlat::Array<Ref<VemroEngine::RectOffset>>> borders;
};

// Stored by a machine of the other byte order.
class Colored final : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(Colored, VemroEngine::MonoBehaviour)
    int32_t number;
    VemroEngine::Color32 color;
};

// A composition cycle through two classes: only the depth limit stops it.
class Ring;
class Link final : public System::Object
{
    SERIALIZABLE_CLASS(Link)
    Ref<Ring> ring;
};
class Ring final : public System::Object
{
    SERIALIZABLE_CLASS(Ring)
    Ref<Link> link;
};
class Cycle final : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(Cycle, VemroEngine::MonoBehaviour)
    Ref<Link> start;
};

// One reference field each, of two unrelated engine classes, stored the same way.
class AimsAtTransform final : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(AimsAtTransform, VemroEngine::MonoBehaviour)
    Ref<VemroEngine::Transform> target;
    Ref<morlat::Array<Ref<VemroEngine::Transform>>> targets;
};
class AimsAtCamera final : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(AimsAtCamera, VemroEngine::MonoBehaviour)
    Ref<VemroEngine::Camera> target;
    Ref<morlat::Array<Ref<VemroEngine::Camera>>> targets;
};

// An engine class whose name is longer than any fixed name buffer would hold.
class
    AVeryLongEngineClassNameThatKeepsGoingWellPastTheUsualLengthOfAClassNameBecauseItDescribesEverythingTheClassDoesInDetailX
        final : public VemroEngine::Object
{
    MORLAT_CLASS(
        AVeryLongEngineClassNameThatKeepsGoingWellPastTheUsualLengthOfAClassNameBecauseItDescribesEverythingTheClassDoesInDetailX,
        VemroEngine::Object, "Assembly-CSharp.dll", "",
        "AVeryLongEngineClassNameThatKeepsGoingWellPastTheUsualLengthOfAClassNameBecauseItDescribesEverything"
        "TheClassDoesInDetailAndMoreStill")
    AVeryLongEngineClassNameThatKeepsGoingWellPastTheUsualLengthOfAClassNameBecauseItDescribesEverythingTheClassDoesInDetailX() =
        default;
};
using LongNamed =
    AVeryLongEngineClassNameThatKeepsGoingWellPastTheUsualLengthOfAClassNameBecauseItDescribesEverythingTheClassDoesInDetailX;
class AimsAtLongName final : public VemroEngine::MonoBehaviour
{
    FIELD_SCRIPT(AimsAtLongName, VemroEngine::MonoBehaviour)
    Ref<LongNamed> target;
    Ref<morlat::Array<Ref<LongNamed>>> targets;
};

class Callbacks final : public VemroEngine::MonoBehaviour, public VemroEngine::ISerializationCallbackReceiver
{
    FIELD_SCRIPT(Callbacks, VemroEngine::MonoBehaviour)
    MORLAT_INTERFACES(Callbacks, VemroEngine::ISerializationCallbackReceiver);
    int32_t value;
    int32_t seenAfter; // not serialized: what value held when OnAfterDeserialize ran
    int32_t afterCalls;
    int32_t beforeCalls;
    void OnBeforeSerialize() override { ++beforeCalls; }
    void OnAfterDeserialize() override
    {
        seenAfter = value;
        ++afterCalls;
    }
};
} // namespace FieldScripts

MORLAT_ENUM(FieldScripts::SmallKind, "Assembly-CSharp.dll", "", "SmallKind");
MORLAT_ENUM(FieldScripts::WideKind, "Assembly-CSharp.dll", "", "WideKind");
MORLAT_VALUE_TYPE_WITH_MEMBERS(FieldScripts::Point, "Assembly-CSharp.dll", "", "Point", true);

MORLAT_DESCRIBE(VemroEngine::ISerializationCallbackReceiver, r)
{
    r.method("OnBeforeSerialize", &VemroEngine::ISerializationCallbackReceiver::OnBeforeSerialize);
    r.method("OnAfterDeserialize", &VemroEngine::ISerializationCallbackReceiver::OnAfterDeserialize);
}

using namespace FieldScripts;
using morlat::kFieldInitOnly;
using morlat::kFieldNotSerialized;
using morlat::kFieldPrivate;
using morlat::kFieldPublic;

MORLAT_DESCRIBE(Point, r)
{
    r.field("x", &Point::x, kFieldPublic);
    r.field("y", &Point::y, kFieldPublic);
}
MORLAT_DESCRIBE(Node, r)
{
    r.field("next", &Node::next, kFieldPublic);
    r.field("value", &Node::value, kFieldPublic);
}
MORLAT_DESCRIBE(Parent, r)
{
    r.field("inherited", &Parent::inherited, kFieldPublic);
}
MORLAT_DESCRIBE(Selection, r)
{
    r.field("hidden", &Selection::hidden, kFieldPrivate).attribute<VemroEngine::SerializeField>();
    r.field("shown", &Selection::shown, kFieldPublic);
    r.staticField("shared", &Selection::shared, kFieldPublic);
    r.field("constant", &Selection::constant, kFieldPublic | kFieldInitOnly);
    r.field("transient", &Selection::transient, kFieldPublic | kFieldNotSerialized);
    r.field("k.dotted", &Selection::dotted, kFieldPublic);
    r.field("callback", &Selection::callback, kFieldPublic);
    r.field("table", &Selection::table, kFieldPublic);
    r.field("node", &Selection::node, kFieldPublic);
    r.field("small", &Selection::small, kFieldPublic);
    r.field("wide", &Selection::wide, kFieldPublic);
    r.field("plain", &Selection::plain, kFieldPrivate);
}
MORLAT_DESCRIBE(Values, r)
{
    r.field("flag", &Values::flag, kFieldPublic);
    r.field("byte", &Values::byte, kFieldPublic);
    r.field("matrix", &Values::matrix, kFieldPublic);
    r.field("mask", &Values::mask, kFieldPublic);
    r.field("text", &Values::text, kFieldPublic);
    r.field("points", &Values::points, kFieldPublic);
    r.field("ints", &Values::ints, kFieldPublic);
    r.field("numbers", &Values::numbers, kFieldPublic);
    r.field("structs", &Values::structs, kFieldPublic);
    r.field("target", &Values::target, kFieldPublic);
    r.field("nodes", &Values::nodes, kFieldPublic);
    r.field("node", &Values::node, kFieldPublic);
    r.field("names", &Values::names, kFieldPublic);
}
MORLAT_DESCRIBE(VemroEngine::GUIStyle, r)
{
    r.method("InternalOnAfterDeserialize", &VemroEngine::GUIStyle::InternalOnAfterDeserialize);
}
MORLAT_DESCRIBE(Styled, r)
{
    r.field("style", &Styled::style, morlat::kFieldPublic);
    r.field("styles", &Styled::styles, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(Offsets, r)
{
    r.field("padding", &Offsets::padding, morlat::kFieldPublic);
    r.field("borders", &Offsets::borders, morlat::kFieldPublic);
}
MORLAT_DESCRIBE(Colored, r)
{
    r.field("number", &Colored::number, kFieldPublic);
    r.field("color", &Colored::color, kFieldPublic);
}
MORLAT_DESCRIBE(Link, r)
{
    r.field("ring", &Link::ring, kFieldPublic);
}
MORLAT_DESCRIBE(Ring, r)
{
    r.field("link", &Ring::link, kFieldPublic);
}
MORLAT_DESCRIBE(Cycle, r)
{
    r.field("start", &Cycle::start, kFieldPublic);
}
MORLAT_DESCRIBE(AimsAtTransform, r)
{
    r.field("target", &AimsAtTransform::target, kFieldPublic);
    r.field("targets", &AimsAtTransform::targets, kFieldPublic);
}
MORLAT_DESCRIBE(AimsAtCamera, r)
{
    r.field("target", &AimsAtCamera::target, kFieldPublic);
    r.field("targets", &AimsAtCamera::targets, kFieldPublic);
}
MORLAT_DESCRIBE(AimsAtLongName, r)
{
    r.field("target", &AimsAtLongName::target, kFieldPublic);
    r.field("targets", &AimsAtLongName::targets, kFieldPublic);
}
MORLAT_DESCRIBE(Callbacks, r)
{
    r.field("value", &Callbacks::value, kFieldPublic);
    r.field("seenAfter", &Callbacks::seenAfter, kFieldPrivate);
    r.field("afterCalls", &Callbacks::afterCalls, kFieldPrivate);
    r.field("beforeCalls", &Callbacks::beforeCalls, kFieldPrivate);
    r.method("OnBeforeSerialize", &Callbacks::OnBeforeSerialize);
    r.method("OnAfterDeserialize", &Callbacks::OnAfterDeserialize);
}

namespace
{

template <class S>
Ref<S> Make()
{
    return morlat::New<S>();
}

MorlatObject* AsObject(System::Object* object)
{
    return object;
}

// One script object's stored fields: bytes and their type tree, as our writer and generator make them.
struct Stored
{
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
    TypeTree tree;
};

void Describe(MorlatObject* instance, TypeTree& tree)
{
    TypeTreeGenerator generator(0, tree, nullptr, 0);
    generator.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptInstance(generator, instance, morlat_object_get_class(instance), nullptr);
    generator.EndTransfer();
}

void Store(MorlatObject* instance, Stored& stored, uint32_t options = 0)
{
    MemoryCacheWriter sink(stored.bytes);
    BinaryStreamWriter writer(options, sink);
    TransferScriptInstance(writer, instance, morlat_object_get_class(instance), nullptr);
    ASSERT_TRUE(writer.CompleteWriting());
    Describe(instance, stored.tree);
}

// Returns whether the reader stayed inside the data.
bool ReadBinary(Stored& stored, MorlatObject* instance, uint32_t options = 0)
{
    MemoryCacheReader source(stored.bytes);
    BinaryStreamReader reader(options, source, 0, stored.bytes.size());
    TransferScriptInstance(reader, instance, morlat_object_get_class(instance), nullptr);
    return !reader.GetCachedReader().IsOutOfBounds();
}

void ReadChecked(Stored& stored, MorlatObject* instance, uint32_t options = 0)
{
    MemoryCacheReader source(stored.bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(stored.tree.Root(), 0, stored.bytes.size(), options, kMemBaseObject);
    ConversionFunction conversion = nullptr;
    reader.BeginTransfer("Base", "MonoBehaviour", &conversion, 0);
    TransferScriptInstance(reader, instance, morlat_object_get_class(instance), nullptr);
    reader.EndTransfer();
}

// "name:type" of a node's children, nested children in braces.
std::string Outline(TypeTreeIterator node)
{
    std::string text;
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        if (!text.empty())
            text += " ";
        text += std::string(child.Name()) + ":" + child.Type();
        if (!child.FirstChild().IsNull())
            text += "{" + Outline(child) + "}";
    }
    return text;
}

TypeTreeIterator Child(TypeTreeIterator node, const char* name)
{
    for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        if (std::strcmp(child.Name(), name) == 0)
            return child;
    return TypeTreeIterator();
}

TEST(ScriptFieldSelection, KeepsOnlySerializableFieldsBaseClassFirst)
{
    Ref<Selection> script = Make<Selection>();
    TypeTree tree;
    LogCapture log;
    Describe(AsObject(script.Get()), tree);
    // In: the base's field, a private field marked SerializeField, a public one, a serializable
    // class (without its field of its own class) and a byte enum as a byte. Out: static,
    // readonly, not-serialized, dotted, delegate, dictionary, 64-bit enum and plain private.
    EXPECT_EQ(Outline(tree.Root()), "inherited:int hidden:int shown:int node:Node{value:int} small:UInt8");
    EXPECT_NE(log.Take().find("Unsupported enum type 'Int64' used for field 'wide' in class 'Selection'"),
              std::string::npos);
}

TEST(ScriptFieldValues, BooleanAndByteDifferOnlyByTheOnOffFlag)
{
    Ref<Values> script = Make<Values>();
    TypeTree tree;
    Describe(AsObject(script.Get()), tree);
    const TypeTreeIterator flag = Child(tree.Root(), "flag");
    const TypeTreeIterator byte = Child(tree.Root(), "byte");
    ASSERT_FALSE(flag.IsNull());
    ASSERT_FALSE(byte.IsNull());
    EXPECT_STREQ(flag.Type(), "UInt8");
    EXPECT_STREQ(byte.Type(), "UInt8");
    EXPECT_EQ(flag.ByteSize(), 1);
    EXPECT_EQ(flag.MetaFlags() ^ byte.MetaFlags(), uint32_t(kOnOffValue));
}

TEST(ScriptFieldValues, MatrixColumnIsStoredRowByRow)
{
    Ref<Values> script = Make<Values>();
    script->matrix.m00 = 1;
    script->matrix.m10 = 2;
    script->matrix.m20 = 3;
    script->matrix.m30 = 4;
    Stored stored;
    Store(AsObject(script.Get()), stored);
    // flag and byte, each padded to 4: the matrix starts at byte 8.
    float floats[16];
    ASSERT_GE(stored.bytes.size(), 8u + sizeof(floats));
    std::memcpy(floats, stored.bytes.data() + 8, sizeof(floats));
    EXPECT_EQ(floats[0], 1.0f);
    EXPECT_EQ(floats[4], 2.0f);
    EXPECT_EQ(floats[8], 3.0f);
    EXPECT_EQ(floats[12], 4.0f);

    Ref<Values> read = Make<Values>();
    ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get())));
    EXPECT_EQ(std::memcmp(&read->matrix, &script->matrix, sizeof(script->matrix)), 0);
}

TEST(ScriptFieldValues, VersionOneBitFieldWidensBitFive)
{
    struct Case
    {
        int16_t version;
        uint32_t stored;
        uint32_t read;
    };
    const Case cases[] = {
        {1, 0x20u, 0xffff0020u},
        {1, 0x10u, 0x10u},
        {2, 0x20u, 0x20u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        SCOPED_TRACE(c.stored);
        Ref<Values> script = Make<Values>();
        script->mask.m_Mask = c.stored;
        Stored stored;
        Store(AsObject(script.Get()), stored);
        const TypeTreeIterator mask = Child(stored.tree.Root(), "mask");
        ASSERT_STREQ(mask.Type(), "BitField");
        stored.tree.GetNode(mask.GetPosition()).m_Version = c.version;
        Ref<Values> read = Make<Values>();
        ReadChecked(stored, AsObject(read.Get()));
        EXPECT_EQ(read->mask.m_Mask, c.read);
    }
}

TEST(ScriptFieldValues, NullStringAndNullListReadBackEmpty)
{
    Ref<Values> script = Make<Values>();
    Stored stored;
    Store(AsObject(script.Get()), stored);
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked);
        Ref<Values> read = Make<Values>();
        if (checked)
            ReadChecked(stored, AsObject(read.Get()));
        else
            ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get())));
        ASSERT_FALSE(read->text.IsNull());
        EXPECT_EQ(read->text->get_Length(), 0);
        ASSERT_FALSE(read->numbers.IsNull());
        EXPECT_EQ(read->numbers->get_Count(), 0);
        ASSERT_FALSE(read->ints.IsNull());
        EXPECT_EQ(read->ints->get_Length(), 0);
    }
}

TEST(ScriptFieldValues, StoredArrayOfOtherLengthReplacesTheManagedArray)
{
    struct Case
    {
        int32_t storedLength;
        bool sameArray;
    };
    for (const Case c : {Case{3, true}, Case{5, false}})
    {
        SCOPED_TRACE(c.storedLength);
        Ref<Values> script = Make<Values>();
        script->points = morlat::Array<VemroEngine::Vector3>::New(c.storedLength);
        for (int32_t i = 0; i < c.storedLength; ++i)
            script->points->Elements()[i] = {float(i), float(i * 2), float(i * 3)};
        Stored stored;
        Store(AsObject(script.Get()), stored);
        for (bool checked : {false, true})
        {
            SCOPED_TRACE(checked);
            Ref<Values> read = Make<Values>();
            Ref<morlat::Array<VemroEngine::Vector3>> before = morlat::Array<VemroEngine::Vector3>::New(3);
            read->points = before;
            if (checked)
                ReadChecked(stored, AsObject(read.Get()));
            else
                ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get())));
            EXPECT_EQ(read->points.Get() == before.Get(), c.sameArray);
            ASSERT_EQ(read->points->get_Length(), c.storedLength);
            EXPECT_EQ(read->points->Elements()[c.storedLength - 1].z, float((c.storedLength - 1) * 3));
        }
    }
}

TEST(ScriptFieldRoundTrip, ArraysListsStructsAndReferencesKeepTheirShape)
{
    Ref<Values> script = Make<Values>();
    script->text = System::String::New(u"pitcher");
    script->ints = morlat::Array<int32_t>::New(3);
    for (int32_t i = 0; i < 3; ++i)
        script->ints->Elements()[i] = 10 + i;
    // A list whose backing array is longer than its count: only the counted elements are stored.
    script->numbers = morlat::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t value : {7, 8, 9})
        script->numbers->Add(value);
    script->numbers->RemoveAt(2);
    script->structs = morlat::Array<Point>::New(2);
    script->structs->Elements()[0] = {1, 1.5f};
    script->structs->Elements()[1] = {2, 2.5f};
    script->names = morlat::Array<Ref<System::String>>::New(2);
    script->names->Elements()[1] = System::String::New(u"fielder");
    Stored stored;
    Store(AsObject(script.Get()), stored);

    EXPECT_EQ(Outline(Child(stored.tree.Root(), "numbers")), "Array:Array{size:int data:int}");
    EXPECT_EQ(Outline(Child(stored.tree.Root(), "structs")),
              "Array:Array{size:int data:Point{x:int y:float}}");
    EXPECT_STREQ(Child(stored.tree.Root(), "target").Type(), "PPtr<$Transform>");
    EXPECT_EQ(Outline(Child(stored.tree.Root(), "target")), "m_FileID:int m_PathID:SInt64");

    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked);
        Ref<Values> read = Make<Values>();
        if (checked)
            ReadChecked(stored, AsObject(read.Get()));
        else
            ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get())));
        EXPECT_EQ(ScriptingStringToCoreString(read->text.Get()), "pitcher");
        ASSERT_EQ(read->ints->get_Length(), 3);
        EXPECT_EQ(read->ints->Elements()[2], 12);
        ASSERT_EQ(read->numbers->get_Count(), 2);
        EXPECT_EQ(read->numbers->get_Item(0), 7);
        EXPECT_EQ(read->numbers->get_Item(1), 8);
        ASSERT_EQ(read->structs->get_Length(), 2);
        EXPECT_EQ(read->structs->Elements()[1].x, 2);
        EXPECT_EQ(read->structs->Elements()[1].y, 2.5f);
        EXPECT_TRUE(read->target.IsNull());
        ASSERT_EQ(read->names->get_Length(), 2);
        EXPECT_EQ(ScriptingStringToCoreString(read->names->Elements()[0].Get()), "");
        EXPECT_EQ(ScriptingStringToCoreString(read->names->Elements()[1].Get()), "fielder");
    }
}

TEST(ScriptFieldRoundTrip, FieldsTheDataLacksKeepTheirValuesNullIncluded)
{
    Ref<Values> script = Make<Values>();
    script->numbers = morlat::New<System::Collections::Generic::List<int32_t>>();
    script->numbers->Add(3);
    script->ints = morlat::Array<int32_t>::New(1);
    script->byte = 9;
    Stored stored;
    Store(AsObject(script.Get()), stored);
    // An older layout: these fields had other names.
    for (const char* name : {"numbers", "ints", "byte", "names", "nodes"})
        stored.tree.SetName(Child(stored.tree.Root(), name), "retired");
    Ref<Values> read = Make<Values>();
    read->byte = 4;
    ReadChecked(stored, AsObject(read.Get()));
    EXPECT_TRUE(read->numbers.IsNull());
    EXPECT_TRUE(read->ints.IsNull());
    EXPECT_TRUE(read->names.IsNull());
    EXPECT_TRUE(read->nodes.IsNull());
    EXPECT_EQ(read->byte, 4);
}

Ref<VemroEngine::RectOffset> Offset(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    Ref<VemroEngine::RectOffset> offset = morlat::New<VemroEngine::RectOffset>();
    *static_cast<::RectOffset*>(offset->m_Ptr) = ::RectOffset{left, right, top, bottom};
    return offset;
}

std::string Sides(const Ref<VemroEngine::RectOffset>& offset)
{
    if (offset.IsNull())
        return "null";
    const ::RectOffset& sides = *static_cast<const ::RectOffset*>(offset->m_Ptr);
    return std::to_string(sides.left) + " " + std::to_string(sides.right) + " " + std::to_string(sides.top) +
           " " + std::to_string(sides.bottom);
}

TEST(ScriptFieldRoundTrip, RectOffsetsAreFourSidesBehindTheirManagedObjects)
{
    Ref<Offsets> script = Make<Offsets>();
    script->borders = morlat::Array<Ref<VemroEngine::RectOffset>>::New(2);
    script->borders->Elements()[0] = Offset(1, 2, 3, 4);
    Stored stored;
    Store(AsObject(script.Get()), stored);
    EXPECT_EQ(Outline(stored.tree.Root()),
              "padding:RectOffset{m_Left:int m_Right:int m_Top:int m_Bottom:int} "
              "borders:vector{Array:Array{size:int data:RectOffset{m_Left:int m_Right:int m_Top:int "
              "m_Bottom:int}}}");
    // A null field writes sixteen zero bytes and stays null; so does a null element.
    ASSERT_EQ(stored.bytes.size(), 16u + 4u + 32u);
    EXPECT_TRUE(
        std::all_of(stored.bytes.begin(), stored.bytes.begin() + 16, [](uint8_t b) { return b == 0; }));
    EXPECT_TRUE(script->padding.IsNull());
    EXPECT_TRUE(script->borders->Elements()[1].IsNull());

    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked);
        Ref<Offsets> read = Make<Offsets>();
        if (checked)
            ReadChecked(stored, AsObject(read.Get()));
        else
            ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get())));
        EXPECT_EQ(Sides(read->padding), "0 0 0 0") << "a null field reads into a new instance";
        ASSERT_EQ(read->borders->get_Length(), 2);
        EXPECT_EQ(Sides(read->borders->Elements()[0]), "1 2 3 4");
        EXPECT_EQ(Sides(read->borders->Elements()[1]), "0 0 0 0");
    }

    // A stored offset that holds only its left side: the others read as 0, not as they were.
    script->padding = Offset(5, 6, 7, 8);
    Stored leftOnly;
    Store(AsObject(script.Get()), leftOnly);
    TypeTreeIterator padding = Child(leftOnly.tree.Root(), "padding");
    for (const char* side : {"m_Right", "m_Top", "m_Bottom"})
        leftOnly.tree.SetName(Child(padding, side), "retired");
    Ref<Offsets> read = Make<Offsets>();
    read->padding = Offset(1, 2, 3, 4);
    ReadChecked(leftOnly, AsObject(read.Get()));
    EXPECT_EQ(Sides(read->padding), "5 0 0 0");
}

Ref<VemroEngine::GUIStyle> Style(const char* name, int32_t reference)
{
    Ref<VemroEngine::GUIStyle> style = morlat::New<VemroEngine::GUIStyle>();
    ::GUIStyle& native = *style->m_Ptr;
    native.m_Name = name;
    native.m_States[::GUIStyle::kNormal].background = reference;
    native.m_States[::GUIStyle::kOnFocused].background = 3;
    native.m_Font = reference;
    native.m_FontSize = 12;
    native.m_WordWrap = true;
    native.m_Padding = ::RectOffset{1, 2, 3, 4};
    native.m_ContentOffset = Vector2f(1.5f, -2.0f);
    native.m_StretchHeight = true;
    return style;
}

// "name size padding offset wrap stretch-height", "null" for none.
std::string StyleText(const Ref<VemroEngine::GUIStyle>& style)
{
    if (style.IsNull())
        return "null";
    const ::GUIStyle& native = *style->m_Ptr;
    return std::string(native.m_Name.c_str()) + " " + std::to_string(native.m_FontSize) + " " +
           std::to_string(native.m_Padding.left) + std::to_string(native.m_Padding.bottom) + " " +
           std::to_string(native.m_ContentOffset.x) + " " + (native.m_WordWrap ? "wrap" : "nowrap") + " " +
           (native.m_StretchHeight ? "tall" : "flat");
}

TEST(ScriptFieldStyles, StylesRoundTripAndRebuildOnceAfterEachRead)
{
    Ref<Styled> script = Make<Styled>();
    script->style = Style("abc", 0);
    script->styles = morlat::Array<Ref<VemroEngine::GUIStyle>>::New(2);
    script->styles->Elements()[0] = Style("de", 0);
    Stored stored;
    Store(AsObject(script.Get()), stored);
    TypeTreeIterator style = Child(stored.tree.Root(), "style");
    ASSERT_FALSE(style.IsNull());
    EXPECT_STREQ(style.Type(), "GUIStyle");
    EXPECT_EQ(
        Outline(Child(style, "m_Normal")),
        "m_Background:PPtr<Texture2D>{m_FileID:int m_PathID:SInt64} m_TextColor:ColorRGBA{r:float g:float "
        "b:float a:float}");
    EXPECT_STREQ(Child(style, "m_Font").Type(), "PPtr<Font>");
    // A three-letter name, its padding, then the fixed part; then the array: its count, a style
    // with a two-letter name and the default style that stands for the null element.
    EXPECT_EQ(stored.bytes.size(), (4 + 3 + 1 + 344) + 4 + (4 + 2 + 2 + 344) + (4 + 344));

    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked);
        Ref<Styled> read = Make<Styled>();
        if (checked)
            ReadChecked(stored, AsObject(read.Get()));
        else
            ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get())));
        EXPECT_EQ(StyleText(read->style), "abc 12 14 1.500000 wrap tall");
        ASSERT_FALSE(read->style.IsNull());
        EXPECT_EQ(read->style->rebuilds, 1);
        ASSERT_FALSE(read->styles.IsNull());
        ASSERT_EQ(read->styles->get_Length(), 2);
        EXPECT_EQ(StyleText(read->styles->Elements()[0]), "de 12 14 1.500000 wrap tall");
        EXPECT_EQ(StyleText(read->styles->Elements()[1]), " 0 00 0.000000 nowrap flat");
        for (int32_t i = 0; i < 2; ++i)
            EXPECT_EQ(read->styles->Elements()[i]->rebuilds, 1) << i;
    }

    // A style the data lacks keeps the field as it was and rebuilds nothing.
    stored.tree.SetName(Child(stored.tree.Root(), "style"), "retired");
    Ref<Styled> read = Make<Styled>();
    ReadChecked(stored, AsObject(read.Get()));
    EXPECT_TRUE(read->style.IsNull());
}

TEST(ScriptFieldStyles, JsonCarriesAStyleWholeAndRebuildsItOnce)
{
    RegisterScriptingJsonTransfer();
    Ref<Styled> script = Make<Styled>();
    script->style = Style("abc", 5);
    core::string text;
    WriteManagedObjectToJson(AsObject(script.Get()), text, false, 0);
    EXPECT_NE(text.find("\"m_Name\":\"abc\""), core::string::npos) << text.c_str();
    EXPECT_NE(text.find("\"m_Font\":{\"instanceID\":5}"), core::string::npos) << text.c_str();

    Ref<Styled> read = Make<Styled>();
    core::string error;
    ASSERT_TRUE(ReadJsonIntoObject(text.data(), AsObject(read.Get()), error, 0)) << error.c_str();
    EXPECT_EQ(StyleText(read->style), "abc 12 14 1.500000 wrap tall");
    ASSERT_FALSE(read->style.IsNull());
    EXPECT_EQ(read->style->m_Ptr->m_Font, 5);
    EXPECT_EQ(read->style->rebuilds, 1);
    UnregisterScriptingJsonTransfer();
}

class SevenToNine final : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        return instanceID == 7 ? 9 : instanceID;
    }
};

TEST(ScriptFieldStyles, RemapTurnsBackgroundsAndTheFontAndGivesANullFieldAStyle)
{
    for (bool writeBack : {true, false})
    {
        SCOPED_TRACE(writeBack);
        Ref<Styled> script = Make<Styled>();
        script->styles = morlat::Array<Ref<VemroEngine::GUIStyle>>::New(1);
        script->styles->Elements()[0] = Style("ab", 7);
        SevenToNine functor;
        PPtrRemapTransfer remap(0, functor, writeBack);
        TransferScriptInstance(remap, AsObject(script.Get()), morlat_object_get_class(script.Get()), nullptr);
        ASSERT_FALSE(script->style.IsNull()) << "a remap pass leaves a style in a null field";
        const ::GUIStyle& native = *script->styles->Elements()[0]->m_Ptr;
        const int32_t expected = writeBack ? 9 : 7;
        EXPECT_EQ(native.m_States[::GUIStyle::kNormal].background, expected);
        EXPECT_EQ(native.m_Font, expected);
        EXPECT_EQ(native.m_States[::GUIStyle::kOnFocused].background, 3);
    }
}

TEST(ScriptFieldRoundTrip, ReadingTheSameCountKeepsTheListsBackingArray)
{
    Ref<Values> script = Make<Values>();
    script->numbers = morlat::New<System::Collections::Generic::List<int32_t>>();
    script->numbers->Add(4);
    Stored stored;
    Store(AsObject(script.Get()), stored);
    Ref<Values> read = Make<Values>();
    read->numbers = morlat::New<System::Collections::Generic::List<int32_t>>();
    for (int32_t value : {1, 2})
        read->numbers->Add(value);
    read->numbers->RemoveAt(1);
    const int32_t capacity = read->numbers->get_Capacity();
    ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get())));
    EXPECT_EQ(read->numbers->get_Capacity(), capacity);
    EXPECT_EQ(read->numbers->get_Item(0), 4);
}

TEST(ScriptFieldRoundTrip, RefusesStoredCountsTheDataCannotHold)
{
    Ref<Values> script = Make<Values>();
    script->ints = morlat::Array<int32_t>::New(2);
    Stored stored;
    Store(AsObject(script.Get()), stored);
    // The "ints" count follows flag, byte (each padded to 4), matrix, mask, text and the empty points.
    const size_t countAt = 4 + 4 + 64 + 4 + 4 + 4;
    int32_t storedCount = 0;
    std::memcpy(&storedCount, stored.bytes.data() + countAt, sizeof(storedCount));
    ASSERT_EQ(storedCount, 2);
    for (int32_t count : {-1, 0x7fffffff, 16})
    {
        SCOPED_TRACE(count);
        Stored bad;
        bad.bytes = stored.bytes;
        std::memcpy(bad.bytes.data() + countAt, &count, sizeof(count));
        Ref<Values> read = Make<Values>();
        Ref<morlat::Array<int32_t>> kept = morlat::Array<int32_t>::New(1);
        read->ints = kept;
        LogCapture log; // the reader reports the damaged data
        EXPECT_FALSE(ReadBinary(bad, AsObject(read.Get())));
        EXPECT_NE(log.Take().find("Position out of bounds!"), std::string::npos);
        EXPECT_EQ(read->ints.Get(), kept.Get());
    }
}

TEST(ScriptFieldRoundTrip, NullNestedClassGainsAnInstanceWhenWrittenOrDescribed)
{
    for (bool write : {true, false})
    {
        SCOPED_TRACE(write);
        Ref<Values> script = Make<Values>();
        if (write)
        {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            MemoryCacheWriter sink(bytes);
            BinaryStreamWriter writer(0, sink);
            TransferScriptInstance(writer, AsObject(script.Get()), Values::StaticClass(), nullptr);
        }
        else
        {
            TypeTree tree;
            Describe(AsObject(script.Get()), tree);
        }
        EXPECT_FALSE(script->node.IsNull());
    }
}

TEST(ScriptFieldRoundTrip, FewerStoredNestedElementsGiveAFreshArray)
{
    Ref<Values> script = Make<Values>();
    script->nodes = morlat::Array<Ref<Node>>::New(1);
    script->nodes->Elements()[0] = Make<Node>();
    script->nodes->Elements()[0]->value = 5;
    Stored stored;
    Store(AsObject(script.Get()), stored);
    EXPECT_EQ(Outline(Child(stored.tree.Root(), "nodes")), "Array:Array{size:int data:Node{value:int}}");
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked);
        Ref<Values> read = Make<Values>();
        read->nodes = morlat::Array<Ref<Node>>::New(3);
        Ref<Node> old = Make<Node>();
        old->value = 9;
        for (int i = 0; i < 3; ++i)
            read->nodes->Elements()[i] = old;
        if (checked)
            ReadChecked(stored, AsObject(read.Get()));
        else
            ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get())));
        ASSERT_EQ(read->nodes->get_Length(), 1);
        EXPECT_NE(read->nodes->Elements()[0].Get(), old.Get());
        EXPECT_EQ(read->nodes->Elements()[0]->value, 5);
    }
}

TEST(ScriptFieldValues, SwappedReaderKeepsColourBytesInStreamOrder)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    for (uint8_t byte : {0x01, 0x02, 0x03, 0x04, 10, 20, 30, 40})
        bytes.push_back(byte);
    Ref<Colored> read = Make<Colored>();
    MemoryCacheReader source(bytes);
    SwappedBinaryStreamReader reader(0, source, 0, bytes.size());
    TransferScriptInstance(reader, AsObject(read.Get()), Colored::StaticClass(), nullptr);
    EXPECT_EQ(read->number, 0x01020304);
    EXPECT_EQ(read->color.r, 10);
    EXPECT_EQ(read->color.g, 20);
    EXPECT_EQ(read->color.b, 30);
    EXPECT_EQ(read->color.a, 40);
}

TEST(ScriptFieldDepth, CycleIsCutAtDepthEightWithOneWarning)
{
    Ref<Cycle> script = Make<Cycle>();
    TypeTree tree;
    LogCapture log;
    Describe(AsObject(script.Get()), tree);
    const std::string text = log.Take();
    const std::string head = "Serialization depth limit 7 exceeded at 'Ring.link'";
    ASSERT_EQ(text.find(head), text.rfind(head));
    ASSERT_NE(text.find(head), std::string::npos);
    EXPECT_NE(text.find("Serialization hierarchy:\n8: Ring.link\n7: Link.ring\n6: Ring.link\n5: Link.ring\n"
                        "4: Ring.link\n3: Link.ring\n2: Ring.link\n1: Link.ring\n0: Cycle.start\n"),
              std::string::npos);
    // Eight nested class levels below the script, the last one empty.
    int32_t depth = 0;
    for (TypeTreeIterator node = Child(tree.Root(), "start"); !node.IsNull(); node = node.FirstChild())
        ++depth;
    EXPECT_EQ(depth, 8);
}

// The behaviour component carries its script's fields behind its own, in every transfer kind, and
// only while a script instance is bound to it.
class ScriptedBehaviourTransfer : public testing::Test
{
protected:
    void TearDown() override
    {
        for (MonoBehaviour* behaviour : m_Made)
            DeleteObjectInternal(behaviour);
    }
    MonoBehaviour& Behaviour(MorlatClass* klass)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            Object::Produce(MonoBehaviour::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        m_Made.push_back(behaviour);
        if (klass != nullptr)
            behaviour->SetClass(klass);
        return *behaviour;
    }
    static Colored& Twin(MonoBehaviour& behaviour) { return *static_cast<Colored*>(behaviour.GetInstance()); }
    static void Write(MonoBehaviour& behaviour, dynamic_array<uint8_t>& bytes)
    {
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        behaviour.TransferVirtual(writer);
        ASSERT_TRUE(writer.CompleteWriting());
    }

    std::vector<MonoBehaviour*> m_Made;
};

TEST_F(ScriptedBehaviourTransfer, ScriptFieldsFollowTheFixedFieldsOnlyWhileBound)
{
    MonoBehaviour& unbound = Behaviour(nullptr);
    TypeTree fixedTree;
    GenerateTypeTree(unbound, fixedTree, 0);
    dynamic_array<uint8_t> fixedBytes(kMemTempAlloc);
    Write(unbound, fixedBytes);

    MonoBehaviour& source = Behaviour(Colored::StaticClass());
    ASSERT_TRUE(source.IsBound());
    Twin(source).number = 0x01020304;
    Twin(source).color = VemroEngine::Color32{10, 20, 30, 40};
    TypeTree tree;
    GenerateTypeTree(source, tree, 0);
    EXPECT_EQ(Outline(tree.Root()),
              Outline(fixedTree.Root()) + " number:int color:ColorRGBA{rgba:unsigned int}");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    Write(source, bytes);
    ASSERT_EQ(bytes.size(), fixedBytes.size() + 8);
    EXPECT_EQ(0, std::memcmp(bytes.data(), fixedBytes.data(), fixedBytes.size()));

    // Plain and converting reads both land in the twin of a behaviour bound to the same class.
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked ? "type-checked reader" : "plain reader");
        MonoBehaviour& target = Behaviour(Colored::StaticClass());
        MemoryCacheReader input(bytes);
        if (checked)
        {
            TypeCheckedReader reader(input);
            reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemBaseObject);
            target.TransferVirtual(reader);
        }
        else
        {
            BinaryStreamReader reader(0, input, 0, bytes.size());
            target.TransferVirtual(reader);
            EXPECT_EQ(reader.EndReading(), bytes.size());
        }
        EXPECT_EQ(Twin(target).number, 0x01020304);
        EXPECT_EQ(Twin(target).color.b, 30);
    }
}

TEST(ScriptFieldCallbacks, AfterDeserializeRunsLastAndNotInMemoryCopies)
{
    Ref<Callbacks> script = Make<Callbacks>();
    script->value = 42;
    Stored stored;
    Store(AsObject(script.Get()), stored);
    EXPECT_EQ(script->beforeCalls, 1); // the writer's; type trees run no callbacks
    struct Case
    {
        uint32_t options;
        int32_t calls;
        int32_t seen;
    };
    for (const Case c : {Case{0, 1, 42}, Case{kCloneTransfer, 0, 0}})
    {
        SCOPED_TRACE(c.options);
        Ref<Callbacks> read = Make<Callbacks>();
        ASSERT_TRUE(ReadBinary(stored, AsObject(read.Get()), c.options));
        EXPECT_EQ(read->afterCalls, c.calls);
        EXPECT_EQ(read->seenAfter, c.seen);
    }
}

TEST(ScriptFieldReferences, ResolveOnlyToObjectsOfTheFieldsClass)
{
    Object* native = Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    MorlatObject* twin = CreateManagedWrapperForClass(VemroEngine::Transform::StaticClass(), native);
    ASSERT_NE(twin, nullptr);
    Ref<AimsAtTransform> script = Make<AimsAtTransform>();
    script->target = Ref<VemroEngine::Transform>(static_cast<VemroEngine::Transform*>(twin));
    script->targets = morlat::Array<Ref<VemroEngine::Transform>>::New(2);
    script->targets->Elements()[0] = script->target;
    Stored stored;
    Store(AsObject(script.Get()), stored);

    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked);
        Ref<AimsAtTransform> same = Make<AimsAtTransform>();
        if (checked)
            ReadChecked(stored, AsObject(same.Get()));
        else
            ASSERT_TRUE(ReadBinary(stored, AsObject(same.Get())));
        EXPECT_EQ(AsObject(same->target.Get()), twin);
        ASSERT_EQ(same->targets->get_Length(), 2);
        EXPECT_EQ(AsObject(same->targets->Elements()[0].Get()), twin);
        EXPECT_TRUE(same->targets->Elements()[1].IsNull());
    }
    // The stored reference names a Transform: a Camera field never holds it.
    for (bool checked : {false, true})
    {
        SCOPED_TRACE(checked);
        Ref<AimsAtCamera> other = Make<AimsAtCamera>();
        if (checked)
            ReadChecked(stored, AsObject(other.Get()));
        else
            ASSERT_TRUE(ReadBinary(stored, AsObject(other.Get())));
        EXPECT_TRUE(other->target.IsNull());
        ASSERT_EQ(other->targets->get_Length(), 2);
        EXPECT_TRUE(other->targets->Elements()[0].IsNull());
    }

    // A twin whose engine object is gone is written as no reference at all.
    DeleteObjectInternal(native);
    Stored gone;
    Store(AsObject(script.Get()), gone);
    int32_t fileID = -1;
    std::memcpy(&fileID, gone.bytes.data(), sizeof(fileID));
    EXPECT_EQ(fileID, 0);
}

TEST(ScriptFieldReferences, TypeNameHoldsClassNamesOfAnyLength)
{
    Ref<AimsAtLongName> script = Make<AimsAtLongName>();
    TypeTree tree;
    Describe(AsObject(script.Get()), tree);
    const std::string expected = std::string("PPtr<$") + LongNamed::StaticClass()->name + ">";
    ASSERT_GT(expected.size(), 128u);
    EXPECT_EQ(Child(tree.Root(), "target").Type(), expected);
    EXPECT_EQ(Outline(Child(tree.Root(), "targets")),
              "Array:Array{size:int data:" + expected + "{m_FileID:int m_PathID:SInt64}}");
}

// Remembers the identifiers it was given and hands back others.
class ShiftIDs : public GenerateIDFunctor
{
public:
    int32_t RemapInstanceID(int32_t instanceID, uint32_t) noexcept override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<int32_t> seen;
};

TEST(ScriptFieldReferences, RemapVisitsOnlyReferencesAndStoresResolvedObjects)
{
    Object* native = Object::Produce(GameObject::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread);
    MorlatObject* twin = CreateManagedWrapperForClass(VemroEngine::Transform::StaticClass(), native);
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        Ref<Values> script = Make<Values>();
        script->target = Ref<VemroEngine::Transform>(static_cast<VemroEngine::Transform*>(twin));
        script->ints = morlat::Array<int32_t>::New(2);
        ShiftIDs functor;
        PPtrRemapTransfer remap(0, functor, writeBack);
        TransferScriptInstance(remap, AsObject(script.Get()), Values::StaticClass(), nullptr);
        // Only the one reference reaches the functor; leaves and leaf arrays are not visited.
        ASSERT_EQ(functor.seen.size(), 1u);
        EXPECT_EQ(functor.seen[0], native->GetInstanceID());
        // Without write-back the identifier stays and resolves to the same twin; with it, the
        // shifted identifier names nothing and the field becomes null.
        EXPECT_EQ(script->target.IsNull(), writeBack);
    }
    DeleteObjectInternal(native);
}

void AddJsonWriteQueue(ScriptingClass* klass, ScriptSerializationCache& cache, uint8_t& warned) noexcept
{
    AddScriptFieldCommandQueueForKey(kTransferKeyJsonWrite, klass, cache, warned);
}

TEST(ScriptFieldCache, OneCachePerClassWarnsOnceAndTakesExtraKeys)
{
    ScriptFieldConverterSet jsonStandIn;
    FillScriptFieldConverterSet(kTransferKeyWrite, jsonStandIn);
    SetScriptFieldConverterSet(kTransferKeyJsonWrite, &jsonStandIn);
    RegisterScriptSerializationCacheBuilder(&AddJsonWriteQueue);

    MonoScriptCache* cache = GetOrCreateScriptCache(Cycle::StaticClass(), 0, 0);
    ASSERT_NE(cache, nullptr);
    Ref<Cycle> script = Make<Cycle>();
    LogCapture log;
    TypeTree tree;
    TypeTreeGenerator generator(0, tree, nullptr, 0);
    generator.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptInstance(generator, AsObject(script.Get()), Cycle::StaticClass(), cache);
    generator.EndTransfer();
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    TransferScriptInstance(writer, AsObject(script.Get()), Cycle::StaticClass(), cache);
    const std::string text = log.Take();
    const std::string head = "Serialization depth limit 7 exceeded";
    EXPECT_NE(text.find(head), std::string::npos);
    EXPECT_EQ(text.find(head), text.rfind(head)); // one class, six queues, one warning

    // Threads loading the first instances of a class at once end up with the one published cache.
    MonoScriptCache* shared = GetOrCreateScriptCache(Values::StaticClass(), 0, 0);
    const ScriptFieldCommandQueue* seen[2] = {};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back(
            [&, t]
            {
                MorlatThread* attached = morlat_thread_attach(morlat_domain_get());
                ++ready;
                while (ready.load() < 2)
                {
                }
                uint8_t warned = 0;
                seen[t] = GetScriptSerializationCache(shared, kTransferKeyRead, warned);
                morlat_thread_detach(attached);
            });
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    ReleaseScriptCache(shared);

    uint8_t warned = 0;
    EXPECT_NE(GetScriptSerializationCache(cache, kTransferKeyJsonWrite, warned), nullptr);
    EXPECT_EQ(GetScriptSerializationCache(cache, kTransferKeyReadSwapped, warned), nullptr);
    EXPECT_EQ(GetScriptSerializationCache(nullptr, kTransferKeyRead, warned), nullptr);
    UnregisterScriptSerializationCacheBuilder(&AddJsonWriteQueue);
    SetScriptFieldConverterSet(kTransferKeyJsonWrite, nullptr);
    ReleaseScriptCache(cache);
}

TEST(ScriptFieldCache, ReferenceQueueOfAClassWithoutReferencesHoldsOnlyItsCallbacks)
{
    struct Case
    {
        ScriptingClass* klass;
        size_t commands;
    };
    for (const Case& c : {Case{Callbacks::StaticClass(), 2u}, Case{Selection::StaticClass(), 0u},
                          Case{AimsAtTransform::StaticClass(), 2u}})
    {
        SCOPED_TRACE(c.klass->name);
        ScriptFieldCommandQueue queue;
        uint8_t warned = 0;
        LogCapture quiet; // Selection's 64-bit enum
        const uint16_t key = kTransferKeyRemap | kTransferKeyOptionReferencesOnly;
        BuildScriptFieldCommands(c.klass, key, *GetScriptFieldConverterSet(key), queue, warned);
        EXPECT_EQ(queue.commands.size(), c.commands);
    }
}

// The immediate-mode GUI module as the converters see it: it names the managed style class.
class StyleModule final : public IIMGUI
{
public:
    morlat::Class* GetGUIStyleClass() noexcept override { return VemroEngine::GUIStyle::StaticClass(); }
    int GetGUITargetDisplays(morlat::Class*) noexcept override { return 1; }
};

class FieldEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        SetIIMGUI(&styles);
        InitializeCommonStringTable();
        ObjectModelRuntimeInitialize();
        SetRegisterModuleClasses(
            []() noexcept
            {
                RegisterMonoManagerClass();
                RegisterMonoScriptClass();
                RegisterMonoBehaviourClass();
            });
        RegisterAllClasses();
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        dynamic_array<core::string> names(kMemTempAlloc);
        names.push_back(core::string("VemroEngine.dll"));
        names.push_back(core::string("Assembly-CSharp.dll"));
        manager.SetAssemblyNames(names);
        SetManagerInTable(ManagerContext::kMonoManager, &manager);
        LogCapture quiet; // the little engine assembly lacks most of what the core record names
        manager.AfterLoad(0);
    }
    void TearDown() override
    {
        SetManagerInTable(ManagerContext::kMonoManager, nullptr);
        SetIIMGUI(nullptr);
    }

    StyleModule styles;
    MonoManager manager{kMemBaseObject};
};

} // namespace

int main(int argc, char** argv)
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        return 1;
    // Classes come into being on first use: the images hold those touched here.
    for (MorlatClass* klass :
         {VemroEngine::Transform::StaticClass(), VemroEngine::SerializeField::StaticClass(),
          VemroEngine::ISerializationCallbackReceiver::StaticClass(),
          morlat::ValueClass<VemroEngine::Vector3>::Get(), morlat::ValueClass<VemroEngine::Matrix4x4>::Get(),
          morlat::ValueClass<VemroEngine::LayerMask>::Get(), Selection::StaticClass(), Values::StaticClass(),
          Cycle::StaticClass(), Callbacks::StaticClass(), Ring::StaticClass(), Link::StaticClass(),
          Node::StaticClass(), Colored::StaticClass(), morlat::ValueClass<VemroEngine::Color32>::Get(),
          VemroEngine::RectOffset::StaticClass(), Offsets::StaticClass(),
          VemroEngine::GUIStyle::StaticClass(), Styled::StaticClass()})
        (void)klass;
    // The engine's offset keeps its sides in a record its internal calls make.
    RegisterAllInternalCalls();
    testing::AddGlobalTestEnvironment(new FieldEnvironment);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
