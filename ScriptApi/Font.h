#pragma once
// The engine's font as scripts see it: forwarding to internal calls, and the notifications that a
// dynamic font's glyph texture was rebuilt, which native code raises on whatever thread rebuilt
// it. Listeners of the static event may be added from any thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/CharacterInfo.h"
#include "ScriptApi/FontStyle.h"
#include "ScriptApi/Object.h"

namespace VemroEngine
{

class Material;

class Font final : public VemroEngine::Object
{
    MORLAT_CLASS(Font, VemroEngine::Object, "VemroEngine.dll", "VemroEngine", "Font")
    MORLAT_MEMBERS(Font);
    Font() = default;

    class FontTextureRebuildCallback;
    class TextureRebuiltHandler;

    morlat::Ref<Material> get_material();
    bool HasCharacter(char16_t c);
    morlat::Ref<morlat::Array<morlat::Ref<System::String>>> get_fontNames();
    void RequestCharactersInTexture(morlat::Ref<System::String> characters, int32_t size, FontStyle style);
    bool GetCharacterInfo(char16_t ch, CharacterInfo& info, int32_t size, FontStyle style);
    bool get_dynamic();
    int32_t get_fontSize();

    static void add_textureRebuilt(morlat::Ref<TextureRebuiltHandler> value);
    static void remove_textureRebuilt(morlat::Ref<TextureRebuiltHandler> value);
    // Native code calls this with a live font after it rebuilt the font's glyph texture: the static
    // listeners first, then the font's own callback.
    static void InvokeTextureRebuilt_Internal(morlat::Ref<Font> font);

    static morlat::Ref<TextureRebuiltHandler> textureRebuilt;
    morlat::Ref<FontTextureRebuildCallback> m_FontTextureRebuildCallback;
};

// No arguments, no result.
class Font::FontTextureRebuildCallback final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(FontTextureRebuildCallback, System::MulticastDelegate, Font,
                        "FontTextureRebuildCallback")
    FontTextureRebuildCallback() = default;
    void Invoke() { morlat::Invoke(morlat::Ref<System::Delegate>(this)); }
};

// (the rebuilt font), no result.
class Font::TextureRebuiltHandler final : public System::MulticastDelegate
{
    MORLAT_NESTED_CLASS(TextureRebuiltHandler, System::MulticastDelegate, Font, "TextureRebuiltHandler")
    TextureRebuiltHandler() = default;
    void Invoke(morlat::Ref<Font> font) { morlat::Invoke(morlat::Ref<System::Delegate>(this), font); }
};

} // namespace VemroEngine
