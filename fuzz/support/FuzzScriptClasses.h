#pragma once
// The managed script classes the script-field fuzz targets read into, with every kind of stored
// field (leaves, strings, arrays and lists, structs, nested classes, arrays of nested classes,
// engine object references, rectangle offsets and GUI styles), and the script manager they are read
// under. Each target includes this once.
#include <cstdarg>
#include <cstdlib>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/objects/TypeManager.h"
#include "ScriptApi/Hash128.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/Transform.h"
#include "ScriptApi/ValueTypes.h"

using morlat::Ref;

namespace FuzzScripts
{
struct Point
{
    MORLAT_MEMBERS(Point);
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassSerializable;
    int32_t x;
    float y;
};

class Leaf final : public System::Object
{
    MORLAT_CLASS(Leaf, System::Object, "Assembly-CSharp.dll", "", "Leaf")
    MORLAT_MEMBERS(Leaf);
    static constexpr uint32_t kMorlatClassFlags = morlat::kClassSerializable;
    Leaf() = default;
    Ref<System::String> label;
    Ref<morlat::Array<Point>> points;
};

// The GUI module's managed style as these targets see it: a native style behind its first field,
// freed with the object, and the rebuild the converters ask of it after a read.
class Style final : public System::Object
{
    MORLAT_CLASS(Style, System::Object, "Assembly-CSharp.dll", "", "Style")
    MORLAT_MEMBERS(Style);
    Style() : m_Ptr(VEMRO_NEW(::GUIStyle, kMemDefault)()) {}
    void InternalOnAfterDeserialize() {}
    void Finalize() override
    {
        VEMRO_DELETE(m_Ptr, kMemDefault);
        m_Ptr = nullptr;
        System::Object::Finalize();
    }
    ::GUIStyle* m_Ptr;
};

class Stored final : public VemroEngine::MonoBehaviour
{
    MORLAT_CLASS(Stored, VemroEngine::MonoBehaviour, "Assembly-CSharp.dll", "", "Stored")
    MORLAT_MEMBERS(Stored);
    Stored() = default;
    int32_t number;
    bool flag;
    Ref<System::String> text;
    VemroEngine::Vector3 position;
    VemroEngine::Matrix4x4 matrix;
    VemroEngine::LayerMask mask;
    Ref<morlat::Array<int32_t>> ints;
    Ref<System::Collections::Generic::List<float>> floats;
    Ref<morlat::Array<Ref<System::String>>> names;
    Ref<morlat::Array<Point>> points;
    Ref<Leaf> leaf;
    Ref<morlat::Array<Ref<Leaf>>> leaves;
    Ref<VemroEngine::Transform> target;
    Ref<morlat::Array<Ref<VemroEngine::Transform>>> targets;
    Ref<VemroEngine::RectOffset> padding;
    Ref<morlat::Array<Ref<VemroEngine::RectOffset>>> borders;
    Ref<Style> style;
    Ref<morlat::Array<Ref<Style>>> styles;
};
} // namespace FuzzScripts

MORLAT_VALUE_TYPE_WITH_MEMBERS(FuzzScripts::Point, "Assembly-CSharp.dll", "", "Point", true);

using namespace FuzzScripts;
using morlat::kFieldPublic;

MORLAT_DESCRIBE(Point, r)
{
    r.field("x", &Point::x, kFieldPublic);
    r.field("y", &Point::y, kFieldPublic);
}
MORLAT_DESCRIBE(Leaf, r)
{
    r.field("label", &Leaf::label, kFieldPublic);
    r.field("points", &Leaf::points, kFieldPublic);
}
MORLAT_DESCRIBE(Stored, r)
{
    r.field("number", &Stored::number, kFieldPublic);
    r.field("flag", &Stored::flag, kFieldPublic);
    r.field("text", &Stored::text, kFieldPublic);
    r.field("position", &Stored::position, kFieldPublic);
    r.field("matrix", &Stored::matrix, kFieldPublic);
    r.field("mask", &Stored::mask, kFieldPublic);
    r.field("ints", &Stored::ints, kFieldPublic);
    r.field("floats", &Stored::floats, kFieldPublic);
    r.field("names", &Stored::names, kFieldPublic);
    r.field("points", &Stored::points, kFieldPublic);
    r.field("leaf", &Stored::leaf, kFieldPublic);
    r.field("leaves", &Stored::leaves, kFieldPublic);
    r.field("target", &Stored::target, kFieldPublic);
    r.field("targets", &Stored::targets, kFieldPublic);
    r.field("padding", &Stored::padding, kFieldPublic);
    r.field("borders", &Stored::borders, kFieldPublic);
    r.field("style", &Stored::style, kFieldPublic);
    r.field("styles", &Stored::styles, kFieldPublic);
}
MORLAT_DESCRIBE(Style, r)
{
    r.method("InternalOnAfterDeserialize", &Style::InternalOnAfterDeserialize);
}

namespace fuzz_scripts
{
inline MonoManager* gManager = nullptr;

// The immediate-mode GUI module as the converters ask it: it names the style class.
class StyleModule final : public IIMGUI
{
public:
    morlat::Class* GetGUIStyleClass() noexcept override { return Style::StaticClass(); }
    int GetGUITargetDisplays(morlat::Class*) noexcept override { return 1; }
};
inline StyleModule gStyleModule;

inline bool Quiet(int, const char*, va_list)
{
    return false;
}

// Starts the runtime, the object model and the script manager over the two assemblies; the
// target registers the transfers it reads with in between, as the engine does at start-up.
inline bool StartFuzzScriptManager(void (*registerTransfers)())
{
    if (morlat_init("Morlat Root Domain") == nullptr)
        std::abort();
    morlat_thread_attach(morlat_domain_get());
    (void)VemroEngine::Transform::StaticClass();
    (void)morlat::ValueClass<VemroEngine::Vector3>::Get();
    (void)morlat::ValueClass<VemroEngine::Matrix4x4>::Get();
    (void)morlat::ValueClass<VemroEngine::LayerMask>::Get();
    (void)Stored::StaticClass();
    (void)Leaf::StaticClass();
    (void)Style::StaticClass();
    (void)VemroEngine::RectOffset::StaticClass();
    // Offsets keep their sides in records their internal calls make.
    RegisterAllInternalCalls();
    SetIIMGUI(&gStyleModule);
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses([]() noexcept { RegisterMonoManagerClass(); });
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    InitializeManagerTypeTable();
    registerTransfers();
    gManager = new MonoManager(kMemBaseObject);
    dynamic_array<core::string> names(kMemTempAlloc);
    names.push_back(core::string("VemroEngine.dll"));
    names.push_back(core::string("Assembly-CSharp.dll"));
    gManager->SetAssemblyNames(names);
    SetManagerInTable(ManagerContext::kMonoManager, gManager);
    // Damaged data is reported through the log: the reports are expected, not interesting.
    SetConsoleLogHook(&Quiet);
    gManager->AfterLoad(0);
    return true;
}

// The object the seeds are written from: every kind of field holds something.
inline Ref<FuzzScripts::Stored> MakeSeedObject()
{
    using namespace FuzzScripts;
    Ref<Stored> stored = morlat::New<Stored>();
    stored->number = 7;
    stored->flag = true;
    stored->text = System::String::New(u"catcher");
    stored->position = {1, 2, 3};
    stored->matrix.m00 = 1;
    stored->mask.m_Mask = 0x21;
    stored->ints = morlat::Array<int32_t>::New(3);
    stored->floats = morlat::New<System::Collections::Generic::List<float>>();
    stored->floats->Add(0.5f);
    stored->names = morlat::Array<Ref<System::String>>::New(2);
    stored->names->Elements()[0] = System::String::New(u"first");
    stored->points = morlat::Array<Point>::New(2);
    stored->leaf = morlat::New<Leaf>();
    stored->leaf->label = System::String::New(u"leaf");
    stored->leaves = morlat::Array<Ref<Leaf>>::New(2);
    stored->targets = morlat::Array<Ref<VemroEngine::Transform>>::New(1);
    stored->padding = morlat::New<VemroEngine::RectOffset>(1, 2, 3, 4);
    stored->borders = morlat::Array<Ref<VemroEngine::RectOffset>>::New(2);
    stored->style = morlat::New<Style>();
    stored->style->m_Ptr->m_Name = "scoreboard";
    stored->style->m_Ptr->m_FontSize = 14;
    stored->styles = morlat::Array<Ref<Style>>::New(1);
    return stored;
}
} // namespace fuzz_scripts
