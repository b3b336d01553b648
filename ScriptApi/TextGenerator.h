#pragma once
// The managed front of native text layout. A generation lays a string out with a settings record
// into four vertices per character, one record per character and one per line. The managed side
// skips a generation whose string and settings equal the last one's, copies the result lists from
// native memory only on their first use after a generation, and drops the size, style and best-fit
// overrides a non-dynamic font cannot honour, with a warning each. Main thread; the finalizer
// runs on the runtime's finalizer thread.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/corlib/List.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/FontStyle.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/UIVertex.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

// Holds a font reference, so it never crosses to native code whole: generation passes its fields.
struct TextGenerationSettings
{
    MORLAT_MEMBERS(TextGenerationSettings);
    morlat::Ref<Font> font;     // null makes every generation fail
    Color color;                // 16 bytes
    int32_t fontSize;           // 0 is the font's own size
    float lineSpacing;          //
    bool richText;              //
    float scaleFactor;          //
    FontStyle fontStyle;        //
    TextAnchor textAnchor;      //
    bool alignByGeometry;       //
    bool resizeTextForBestFit;  //
    int32_t resizeTextMinSize;  //
    int32_t resizeTextMaxSize;  //
    bool updateBounds;          //
    int32_t verticalOverflow;   // 1: the text may grow past the box vertically
    int32_t horizontalOverflow; // 1: lines may grow past the box horizontally
    Vector2 generationExtents;  // the layout box
    Vector2 pivot;              //
    bool generateOutOfBounds;   // not part of equality

    // Floats compare approximately, the font by engine-object equality; generateOutOfBounds is
    // left out, so changing only it reuses the last generation.
    bool Equals(const TextGenerationSettings& other) const;
};

// Error flags of a generation.
constexpr uint32_t kTextGenerationSizeOverride = 1;
constexpr uint32_t kTextGenerationStyleOverride = 2;
constexpr uint32_t kTextGenerationNoFont = 4;

class TextGenerator final : public System::Object
{
    MORLAT_CLASS(TextGenerator, System::Object, "VemroEngine.dll", "VemroEngine", "TextGenerator")
    MORLAT_MEMBERS(TextGenerator);
    TextGenerator() : TextGenerator(50) {}
    explicit TextGenerator(int32_t initialCapacity);

    // Posts Dispose to the main thread, which owns the native generator.
    void Finalize() override;
    void Dispose();

    // The next generation runs even for equal input.
    void Invalidate() noexcept { m_HasGenerated = false; }
    void GetCharacters(morlat::Ref<System::Collections::Generic::List<UICharInfo>> characters);
    void GetLines(morlat::Ref<System::Collections::Generic::List<UILineInfo>> lines);
    void GetVertices(morlat::Ref<System::Collections::Generic::List<UIVertex>> vertices);

    float GetPreferredWidth(morlat::Ref<System::String> str, TextGenerationSettings settings);
    float GetPreferredHeight(morlat::Ref<System::String> str, TextGenerationSettings settings);
    // True when the generation reported no error; otherwise each error is logged against context.
    bool PopulateWithErrors(morlat::Ref<System::String> str, TextGenerationSettings settings,
                            morlat::Ref<GameObject> context);
    bool Populate(morlat::Ref<System::String> str, TextGenerationSettings settings);
    // The error flags; the last generation's when str and settings equal its input.
    uint32_t PopulateWithError(morlat::Ref<System::String> str, TextGenerationSettings settings);

    morlat::Ref<System::Collections::Generic::List<UIVertex>> get_verts();
    morlat::Ref<System::Collections::Generic::List<UICharInfo>> get_characters();
    morlat::Ref<System::Collections::Generic::List<UILineInfo>> get_lines();
    Rect get_rectExtents();
    int32_t get_characterCount();
    int32_t get_characterCountVisible() { return get_characterCount() - 1; }
    int32_t get_lineCount();

    intptr_t m_Ptr; // 8 bytes: the native generator
    morlat::Ref<System::String> m_LastString;
    TextGenerationSettings m_LastSettings; // as the caller passed it, before validation
    bool m_HasGenerated;
    uint32_t m_LastValid;
    morlat::Ref<System::Collections::Generic::List<UIVertex>> m_Verts;
    morlat::Ref<System::Collections::Generic::List<UICharInfo>> m_Characters;
    morlat::Ref<System::Collections::Generic::List<UILineInfo>> m_Lines;
    bool m_CachedVerts;
    bool m_CachedCharacters;
    bool m_CachedLines;

private:
    void Init();
    void Dispose_cpp();
    TextGenerationSettings ValidatedSettings(TextGenerationSettings settings);
    uint32_t PopulateAlways(morlat::Ref<System::String> str, TextGenerationSettings settings);
};

} // namespace VemroEngine

MORLAT_ENUM(VemroEngine::TextAnchor, "VemroEngine.dll", "VemroEngine", "TextAnchor");
MORLAT_VALUE_TYPE_WITH_MEMBERS(VemroEngine::TextGenerationSettings, "VemroEngine.dll", "VemroEngine",
                               "TextGenerationSettings", false);
