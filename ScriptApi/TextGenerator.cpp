#include "ScriptApi/TextGenerator.h"

#include "Platform/morlat/corlib/Format.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Rect.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/MainThreadRelease.h"
#include "ScriptApi/Mathf.h"
#include "ScriptApi/ValueTypes.h"

namespace VemroEngine
{
namespace
{
using GeneratorSelf = System::Object*;
WrapperSlot<void (*)(GeneratorSelf)> gTextGeneratorCallInit("VemroEngine.TextGenerator::Init()");
WrapperSlot<void (*)(GeneratorSelf)> gTextGeneratorCallDispose("VemroEngine.TextGenerator::Dispose_cpp()");
WrapperSlot<bool (*)(GeneratorSelf, System::String*, System::Object*, const ColorRGBAf*, int32_t, float,
                     float, int32_t, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t, float,
                     float, float, float, bool, bool, uint32_t*)>
    gTextGeneratorCallPopulate(
        "VemroEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(VemroEngine.TextGenerator,System."
        "String,"
        "VemroEngine.Font,VemroEngine.Color&,System.Int32,System.Single,System.Single,VemroEngine.FontStyle,"
        "System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
        "VemroEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,"
        "System.Boolean,System.UInt32&)");
WrapperSlot<void (*)(GeneratorSelf, Rectf*)>
    gTextGeneratorCallRectExtents("VemroEngine.TextGenerator::INTERNAL_get_rectExtents(VemroEngine.Rect&)");
WrapperSlot<void (*)(GeneratorSelf, System::Object*)>
    gTextGeneratorCallGetVertices("VemroEngine.TextGenerator::GetVerticesInternal(System.Object)");
WrapperSlot<int32_t (*)(GeneratorSelf)>
    gTextGeneratorCallCharacterCount("VemroEngine.TextGenerator::get_characterCount()");
WrapperSlot<void (*)(GeneratorSelf, System::Object*)>
    gTextGeneratorCallGetCharacters("VemroEngine.TextGenerator::GetCharactersInternal(System.Object)");
WrapperSlot<int32_t (*)(GeneratorSelf)>
    gTextGeneratorCallLineCount("VemroEngine.TextGenerator::get_lineCount()");
WrapperSlot<void (*)(GeneratorSelf, System::Object*)>
    gTextGeneratorCallGetLines("VemroEngine.TextGenerator::GetLinesInternal(System.Object)");

bool CompareColors(Color left, Color right) noexcept
{
    return Mathf::Approximately(left.r, right.r) && Mathf::Approximately(left.g, right.g) &&
           Mathf::Approximately(left.b, right.b) && Mathf::Approximately(left.a, right.a);
}

bool CompareVector2(Vector2 left, Vector2 right) noexcept
{
    return Mathf::Approximately(left.x, right.x) && Mathf::Approximately(left.y, right.y);
}

template <class T>
using ResultList = morlat::Ref<System::Collections::Generic::List<T>>;
} // namespace

bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
{
    return CompareColors(color, other.color) && fontSize == other.fontSize &&
           Mathf::Approximately(scaleFactor, other.scaleFactor) &&
           resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
           Mathf::Approximately(lineSpacing, other.lineSpacing) && fontStyle == other.fontStyle &&
           richText == other.richText && textAnchor == other.textAnchor &&
           alignByGeometry == other.alignByGeometry && resizeTextForBestFit == other.resizeTextForBestFit &&
           resizeTextMinSize == other.resizeTextMinSize && resizeTextMaxSize == other.resizeTextMaxSize &&
           updateBounds == other.updateBounds && horizontalOverflow == other.horizontalOverflow &&
           verticalOverflow == other.verticalOverflow &&
           CompareVector2(generationExtents, other.generationExtents) && CompareVector2(pivot, other.pivot) &&
           VemroEngine::Object::op_Equality(font, other.font);
}

TextGenerator::TextGenerator(int32_t initialCapacity)
{
    m_Verts = morlat::New<System::Collections::Generic::List<UIVertex>>((initialCapacity + 1) * 4);
    m_Characters = morlat::New<System::Collections::Generic::List<UICharInfo>>(initialCapacity + 1);
    m_Lines = morlat::New<System::Collections::Generic::List<UILineInfo>>(20);
    Init();
}

void TextGenerator::Init()
{
    gTextGeneratorCallInit.Get()(this);
}

void TextGenerator::Dispose_cpp()
{
    gTextGeneratorCallDispose.Get()(this);
}

void TextGenerator::Dispose()
{
    Dispose_cpp();
}

void TextGenerator::Finalize()
{
    MainThreadRelease::Post<TextGenerator, &TextGenerator::Dispose>(this);
}

TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
{
    const bool live = VemroEngine::Object::op_Implicit(settings.font);
    if (live && settings.font->get_dynamic())
        return settings;
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        if (live)
            Debug::LogWarning(
                System::Concat(MORLAT_LITERAL(u"Font size and style overrides are only supported for "
                                              u"dynamic fonts. Font '"),
                               settings.font->get_name(), MORLAT_LITERAL(u"' is not dynamic.")),
                settings.font);
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    if (settings.resizeTextForBestFit)
    {
        if (live)
            Debug::LogWarning(
                System::Concat(MORLAT_LITERAL(u"Best fit is only supported for dynamic fonts. Font '"),
                               settings.font->get_name(), MORLAT_LITERAL(u"' is not dynamic.")),
                settings.font);
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

uint32_t TextGenerator::PopulateAlways(morlat::Ref<System::String> str, TextGenerationSettings settings)
{
    m_LastString = str;
    m_HasGenerated = true;
    m_CachedVerts = false;
    m_CachedCharacters = false;
    m_CachedLines = false;
    m_LastSettings = settings;

    const TextGenerationSettings valid = ValidatedSettings(settings);
    uint32_t flags = 0;
    if (VemroEngine::Object::op_Equality(valid.font, nullptr))
    {
        flags = kTextGenerationNoFont;
    }
    else
    {
        const ColorRGBAf color = SameLayout<ColorRGBAf>(valid.color);
        gTextGeneratorCallPopulate.Get()(
            this, str.Get(), valid.font.Get(), &color, valid.fontSize, valid.scaleFactor, valid.lineSpacing,
            int32_t(valid.fontStyle), valid.richText, valid.resizeTextForBestFit, valid.resizeTextMinSize,
            valid.resizeTextMaxSize, valid.verticalOverflow, valid.horizontalOverflow, valid.updateBounds,
            int32_t(valid.textAnchor), valid.generationExtents.x, valid.generationExtents.y, valid.pivot.x,
            valid.pivot.y, valid.generateOutOfBounds, valid.alignByGeometry, &flags);
    }
    m_LastValid = flags;
    return flags;
}

uint32_t TextGenerator::PopulateWithError(morlat::Ref<System::String> str, TextGenerationSettings settings)
{
    if (m_HasGenerated && System::String::Equals(str.Get(), m_LastString.Get()) &&
        settings.Equals(m_LastSettings))
        return m_LastValid;
    return PopulateAlways(str, settings);
}

bool TextGenerator::Populate(morlat::Ref<System::String> str, TextGenerationSettings settings)
{
    return PopulateWithError(str, settings) == 0;
}

bool TextGenerator::PopulateWithErrors(morlat::Ref<System::String> str, TextGenerationSettings settings,
                                       morlat::Ref<GameObject> context)
{
    const uint32_t flags = PopulateWithError(str, settings);
    if (flags == 0)
        return true;
    if ((flags & kTextGenerationSizeOverride) != 0)
    {
        morlat::Ref<LogArguments> args = LogArguments::New(1);
        (*args)[0] = settings.font;
        Debug::LogErrorFormat(
            context, MORLAT_LITERAL(u"Font '{0}' is not dynamic, which is required to override its size"),
            args);
    }
    if ((flags & kTextGenerationStyleOverride) != 0)
    {
        morlat::Ref<LogArguments> args = LogArguments::New(1);
        (*args)[0] = settings.font;
        Debug::LogErrorFormat(
            context, MORLAT_LITERAL(u"Font '{0}' is not dynamic, which is required to override its style"),
            args);
    }
    return false;
}

float TextGenerator::GetPreferredWidth(morlat::Ref<System::String> str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    PopulateWithError(str, settings);
    return get_rectExtents().width;
}

float TextGenerator::GetPreferredHeight(morlat::Ref<System::String> str, TextGenerationSettings settings)
{
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    PopulateWithError(str, settings);
    return get_rectExtents().height;
}

void TextGenerator::GetCharacters(ResultList<UICharInfo> characters)
{
    gTextGeneratorCallGetCharacters.Get()(this, characters.Get());
}
void TextGenerator::GetLines(ResultList<UILineInfo> lines)
{
    gTextGeneratorCallGetLines.Get()(this, lines.Get());
}
void TextGenerator::GetVertices(ResultList<UIVertex> vertices)
{
    gTextGeneratorCallGetVertices.Get()(this, vertices.Get());
}

ResultList<UIVertex> TextGenerator::get_verts()
{
    if (!m_CachedVerts)
    {
        GetVertices(m_Verts);
        m_CachedVerts = true;
    }
    return m_Verts;
}
ResultList<UICharInfo> TextGenerator::get_characters()
{
    if (!m_CachedCharacters)
    {
        GetCharacters(m_Characters);
        m_CachedCharacters = true;
    }
    return m_Characters;
}
ResultList<UILineInfo> TextGenerator::get_lines()
{
    if (!m_CachedLines)
    {
        GetLines(m_Lines);
        m_CachedLines = true;
    }
    return m_Lines;
}
Rect TextGenerator::get_rectExtents()
{
    return SameLayout<Rect>(CallWithValueResult<Rectf>(gTextGeneratorCallRectExtents, this));
}
int32_t TextGenerator::get_characterCount()
{
    return gTextGeneratorCallCharacterCount.Get()(this);
}
int32_t TextGenerator::get_lineCount()
{
    return gTextGeneratorCallLineCount.Get()(this);
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::TextGenerationSettings, r)
{
    r.method("Equals", &TextGenerationSettings::Equals);
}
MORLAT_DESCRIBE(VemroEngine::TextGenerator, r)
{
    r.field("m_Ptr", &TextGenerator::m_Ptr);
    r.field("m_LastString", &TextGenerator::m_LastString);
    r.field("m_LastSettings", &TextGenerator::m_LastSettings);
    r.field("m_HasGenerated", &TextGenerator::m_HasGenerated);
    r.field("m_LastValid", &TextGenerator::m_LastValid);
    r.field("m_Verts", &TextGenerator::m_Verts);
    r.field("m_Characters", &TextGenerator::m_Characters);
    r.field("m_Lines", &TextGenerator::m_Lines);
    r.field("m_CachedVerts", &TextGenerator::m_CachedVerts);
    r.field("m_CachedCharacters", &TextGenerator::m_CachedCharacters);
    r.field("m_CachedLines", &TextGenerator::m_CachedLines);
    r.method("Init", &TextGenerator::Init);
    r.method("Dispose_cpp", &TextGenerator::Dispose_cpp);
    r.method("Dispose", &TextGenerator::Dispose);
    r.method("Invalidate", &TextGenerator::Invalidate);
    r.method("GetCharacters", &TextGenerator::GetCharacters);
    r.method("GetLines", &TextGenerator::GetLines);
    r.method("GetVertices", &TextGenerator::GetVertices);
    r.method("GetPreferredWidth", &TextGenerator::GetPreferredWidth);
    r.method("GetPreferredHeight", &TextGenerator::GetPreferredHeight);
    r.method("PopulateWithErrors", &TextGenerator::PopulateWithErrors);
    r.method("Populate", &TextGenerator::Populate);
    r.method("PopulateWithError", &TextGenerator::PopulateWithError);
    r.property("verts", &TextGenerator::get_verts);
    r.property("characters", &TextGenerator::get_characters);
    r.property("lines", &TextGenerator::get_lines);
    r.property("rectExtents", &TextGenerator::get_rectExtents);
    r.property("characterCount", &TextGenerator::get_characterCount);
    r.property("characterCountVisible", &TextGenerator::get_characterCountVisible);
    r.property("lineCount", &TextGenerator::get_lineCount);
}
