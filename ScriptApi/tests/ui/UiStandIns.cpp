#include "ScriptApi/tests/ui/UiStandIns.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Rect.h"
#include "ScriptApi/CharacterInfo.h"
#include "ScriptApi/UIVertex.h"

namespace UiStandIns
{
namespace
{
std::string gRecord;

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

bool Zeroed(const void* record, size_t size)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(record);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

// The debug log: "Log(type:message)".
void InternalLog(int32_t type, System::String* message, System::Object*)
{
    Record("Log(" + std::to_string(type) + ":" + (message == nullptr ? "" : message->ToUtf8()) + ")");
}
System::String* ObjectName(System::Object*)
{
    return System::String::FromUtf8("Pixel").Get();
}
System::String* ObjectText(System::Object*)
{
    return System::String::FromUtf8("Pixel (VemroEngine.Font)").Get();
}

void SetRendererColor(System::Object*, const ColorRGBAf* color)
{
    gRendererColor = std::bit_cast<VemroEngine::Color>(*color);
    Record("SetColor");
}
void GetRendererColor(System::Object*, ColorRGBAf* color)
{
    Record(Zeroed(color, sizeof(*color)) ? "GetColor(zeroed)" : "GetColor(dirty)");
    *color = std::bit_cast<ColorRGBAf>(gRendererColor);
}
int32_t MaterialCount(System::Object*)
{
    return gMaterialCount;
}
void SetMaterialCount(System::Object*, int32_t count)
{
    gMaterialCount = count;
    Record("set_materialCount(" + std::to_string(count) + ")");
}
void SetMaterial(System::Object*, System::Object* material, int32_t index)
{
    Record(std::string("SetMaterial(") + (material == nullptr ? "null" : "material") + "," +
           std::to_string(index) + ")");
}
void SetTexture(System::Object*, System::Object* texture)
{
    Record(std::string("SetTexture(") + (texture == nullptr ? "null" : "texture") + ")");
}
void SetMesh(System::Object*, System::Object* mesh)
{
    Record(std::string("SetMesh(") + (mesh == nullptr ? "null" : "mesh") + ")");
}
void SplitStreams(System::Object*, System::Object*, System::Object*, System::Object*, System::Object*,
                  System::Object*, System::Object*)
{
    Record("SplitUIVertexStreamsInternal");
}
void SplitIndices(System::Object*, System::Object*)
{
    Record("SplitIndiciesStreamsInternal");
}
void CreateStream(System::Object*, System::Object*, System::Object*, System::Object*, System::Object*,
                  System::Object*, System::Object*, System::Object*)
{
    Record("CreateUIVertexStreamInternal");
}

bool BlocksRaycasts(System::Object*)
{
    Record("get_blocksRaycasts");
    return gBlocksRaycasts;
}

bool FontDynamic(System::Object*)
{
    return gFontDynamic;
}
// Glyph 'A' exists; the record comes back as written, flipped included.
bool FontGetCharacterInfo(System::Object*, char16_t ch, VemroEngine::CharacterInfo* info, int32_t size,
                          int32_t style)
{
    Record("GetCharacterInfo(" + std::to_string(int(ch)) + "," + std::to_string(size) + "," +
           std::to_string(style) + ")");
    if (ch != u'A')
        return false;
    info->index = ch;
    info->uv = VemroEngine::Rect(0.5f, 0.25f, 0.125f, 0.0625f);
    info->vert = VemroEngine::Rect(1.0f, 10.0f, 6.0f, -12.5f);
    info->width = 7.9f;
    info->size = size;
    info->style = VemroEngine::FontStyle(style);
    info->flipped = true;
    return true;
}

void LightGetColor(System::Object*, ColorRGBAf* color)
{
    Record(Zeroed(color, sizeof(*color)) ? "Light.get_color(zeroed)" : "Light.get_color(dirty)");
    *color = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
}
void LightSetColor(System::Object*, const ColorRGBAf* color)
{
    Record("Light.set_color(" + Number(color->r) + "," + Number(color->a) + ")");
}

// The native generator: the layout of the last populate, per generator object.
struct Layout
{
    std::vector<VemroEngine::UIVertex> verts;
    std::vector<VemroEngine::UICharInfo> characters;
    std::vector<VemroEngine::UILineInfo> lines;
    float width = 0.0f;
};
Layout gLayout;

void GeneratorInit(System::Object*)
{
    Record("TextGenerator.Init");
}
void GeneratorDispose(System::Object*)
{
    Record("TextGenerator.Dispose_cpp");
}
bool GeneratorPopulate(System::Object*, System::String* str, System::Object* font,
                       const ColorRGBAf* color, int32_t fontSize, float scaleFactor,
                       float lineSpacing, int32_t style, bool richText, bool bestFit, int32_t minSize,
                       int32_t maxSize, int32_t verticalOverflow, int32_t horizontalOverflow,
                       bool updateBounds, int32_t anchor, float extentsX, float extentsY, float pivotX,
                       float pivotY, bool outOfBounds, bool alignByGeometry, uint32_t* flags)
{
    ++gGenerations;
    Record("Populate(size=" + std::to_string(fontSize) + ",style=" + std::to_string(style) + ",bestFit=" +
           std::to_string(bestFit) + ",min=" + std::to_string(minSize) + ",max=" + std::to_string(maxSize) +
           ",overflow=" + std::to_string(horizontalOverflow) + std::to_string(verticalOverflow) +
           ",bounds=" + std::to_string(updateBounds) + ",extents=" + Number(extentsX) + "x" +
           Number(extentsY) + ",pivot=" + Number(pivotX) + "x" + Number(pivotY) +
           ",outOfBounds=" + std::to_string(outOfBounds) + ",geometry=" + std::to_string(alignByGeometry) +
           ",r=" + Number(color->r) + ",scale=" + Number(scaleFactor) + ",spacing=" + Number(lineSpacing) +
           ",rich=" + std::to_string(richText) + ",anchor=" + std::to_string(anchor) + ")");
    const size_t count = str == nullptr ? 0 : size_t(str->get_Length());
    gLayout = Layout{};
    for (size_t i = 0; i < count; ++i)
    {
        for (int corner = 0; corner < 4; ++corner)
        {
            VemroEngine::UIVertex vertex = VemroEngine::UIVertex::simpleVert;
            vertex.position = VemroEngine::Vector3(float(i) * 10.0f + float(corner & 1) * 10.0f,
                                                   float(corner >> 1) * 20.0f, 0.0f);
            gLayout.verts.push_back(vertex);
        }
        gLayout.characters.push_back(
            VemroEngine::UICharInfo{VemroEngine::Vector2(float(i) * 10.0f, 0.0f), 10.0f});
    }
    gLayout.lines.push_back(VemroEngine::UILineInfo{0, 20, 0.0f, 0.0f});
    gLayout.width = float(count) * 10.0f;
    *flags = gGenerationFlags;
    return font != nullptr;
}
void GeneratorRectExtents(System::Object*, Rectf* rect)
{
    *rect = Rectf(0.0f, 0.0f, gLayout.width, 20.0f);
}
template <class T>
void FillResults(System::Object* list, const std::vector<T>& elements, const char* what)
{
    Record(what);
    if (list == nullptr)
        RaiseArgumentException("%s", "The results list cannot be null");
    FillScriptingList(list, elements.data(), sizeof(T), uint32_t(elements.size()));
}
void GeneratorVertices(System::Object*, System::Object* list)
{
    FillResults(list, gLayout.verts, "GetVerticesInternal");
}
void GeneratorCharacters(System::Object*, System::Object* list)
{
    FillResults(list, gLayout.characters, "GetCharactersInternal");
}
void GeneratorLines(System::Object*, System::Object* list)
{
    FillResults(list, gLayout.lines, "GetLinesInternal");
}
int32_t GeneratorCharacterCount(System::Object*)
{
    return int32_t(gLayout.characters.size());
}
int32_t GeneratorLineCount(System::Object*)
{
    return int32_t(gLayout.lines.size());
}
} // namespace

std::string Take()
{
    std::string taken;
    taken.swap(gRecord);
    return taken;
}

void Record(const std::string& entry)
{
    if (!gRecord.empty())
        gRecord += " ";
    gRecord += entry;
}

void Register()
{
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"VemroEngine.DebugLogHandler::Internal_Log", reinterpret_cast<const void*>(&InternalLog)},
        {"VemroEngine.Object::get_name", reinterpret_cast<const void*>(&ObjectName)},
        {"VemroEngine.Object::ToString", reinterpret_cast<const void*>(&ObjectText)},
        {"VemroEngine.CanvasRenderer::INTERNAL_CALL_SetColor",
         reinterpret_cast<const void*>(&SetRendererColor)},
        {"VemroEngine.CanvasRenderer::INTERNAL_CALL_GetColor",
         reinterpret_cast<const void*>(&GetRendererColor)},
        {"VemroEngine.CanvasRenderer::get_materialCount", reinterpret_cast<const void*>(&MaterialCount)},
        {"VemroEngine.CanvasRenderer::set_materialCount", reinterpret_cast<const void*>(&SetMaterialCount)},
        {"VemroEngine.CanvasRenderer::SetMaterial", reinterpret_cast<const void*>(&SetMaterial)},
        {"VemroEngine.CanvasRenderer::SetTexture", reinterpret_cast<const void*>(&SetTexture)},
        {"VemroEngine.CanvasRenderer::SetMesh", reinterpret_cast<const void*>(&SetMesh)},
        {"VemroEngine.CanvasRenderer::SplitUIVertexStreamsInternal",
         reinterpret_cast<const void*>(&SplitStreams)},
        {"VemroEngine.CanvasRenderer::SplitIndiciesStreamsInternal",
         reinterpret_cast<const void*>(&SplitIndices)},
        {"VemroEngine.CanvasRenderer::CreateUIVertexStreamInternal",
         reinterpret_cast<const void*>(&CreateStream)},
        {"VemroEngine.CanvasGroup::get_blocksRaycasts", reinterpret_cast<const void*>(&BlocksRaycasts)},
        {"VemroEngine.Font::get_dynamic", reinterpret_cast<const void*>(&FontDynamic)},
        {"VemroEngine.Font::GetCharacterInfo", reinterpret_cast<const void*>(&FontGetCharacterInfo)},
        {"VemroEngine.Light::INTERNAL_get_color", reinterpret_cast<const void*>(&LightGetColor)},
        {"VemroEngine.Light::INTERNAL_set_color", reinterpret_cast<const void*>(&LightSetColor)},
        {"VemroEngine.TextGenerator::Init", reinterpret_cast<const void*>(&GeneratorInit)},
        {"VemroEngine.TextGenerator::Dispose_cpp", reinterpret_cast<const void*>(&GeneratorDispose)},
        {"VemroEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
         reinterpret_cast<const void*>(&GeneratorPopulate)},
        {"VemroEngine.TextGenerator::INTERNAL_get_rectExtents",
         reinterpret_cast<const void*>(&GeneratorRectExtents)},
        {"VemroEngine.TextGenerator::GetVerticesInternal", reinterpret_cast<const void*>(&GeneratorVertices)},
        {"VemroEngine.TextGenerator::GetCharactersInternal",
         reinterpret_cast<const void*>(&GeneratorCharacters)},
        {"VemroEngine.TextGenerator::GetLinesInternal", reinterpret_cast<const void*>(&GeneratorLines)},
        {"VemroEngine.TextGenerator::get_characterCount",
         reinterpret_cast<const void*>(&GeneratorCharacterCount)},
        {"VemroEngine.TextGenerator::get_lineCount", reinterpret_cast<const void*>(&GeneratorLineCount)},
    };
    for (const auto& call : calls)
        morlat_add_internal_call(call.name, call.function);
}
} // namespace UiStandIns
