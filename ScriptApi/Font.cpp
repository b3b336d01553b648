#include "ScriptApi/Font.h"

#include "ScriptApi/AtomicEvent.h"
#include "ScriptApi/InternalCallFrame.h"
#include "ScriptApi/Material.h"

namespace VemroEngine
{
namespace
{
using FontSelf = System::Object*;
WrapperSlot<System::Object* (*)(FontSelf)> gFontCallMaterial("VemroEngine.Font::get_material()");
WrapperSlot<bool (*)(FontSelf, char16_t)>
    gFontCallHasCharacter("VemroEngine.Font::HasCharacter(System.Char)");
WrapperSlot<System::Array* (*)(FontSelf)> gFontCallFontNames("VemroEngine.Font::get_fontNames()");
WrapperSlot<void (*)(FontSelf, System::String*, int32_t, int32_t)> gFontCallRequestCharacters(
    "VemroEngine.Font::RequestCharactersInTexture(System.String,System.Int32,VemroEngine.FontStyle)");
WrapperSlot<bool (*)(FontSelf, char16_t, CharacterInfo*, int32_t, int32_t)> gFontCallGetCharacterInfo(
    "VemroEngine.Font::GetCharacterInfo(System.Char,VemroEngine.CharacterInfo&,System.Int32,"
    "VemroEngine.FontStyle)");
WrapperSlot<bool (*)(FontSelf)> gFontCallDynamic("VemroEngine.Font::get_dynamic()");
WrapperSlot<int32_t (*)(FontSelf)> gFontCallFontSize("VemroEngine.Font::get_fontSize()");
} // namespace

morlat::Ref<Font::TextureRebuiltHandler> Font::textureRebuilt;

morlat::Ref<Material> Font::get_material()
{
    return morlat::Ref<Material>(static_cast<Material*>(gFontCallMaterial.Get()(this)));
}
bool Font::HasCharacter(char16_t c)
{
    return gFontCallHasCharacter.Get()(this, c);
}
morlat::Ref<morlat::Array<morlat::Ref<System::String>>> Font::get_fontNames()
{
    return morlat::Ref<morlat::Array<morlat::Ref<System::String>>>(
        static_cast<morlat::Array<morlat::Ref<System::String>>*>(gFontCallFontNames.Get()(this)));
}
void Font::RequestCharactersInTexture(morlat::Ref<System::String> characters, int32_t size, FontStyle style)
{
    gFontCallRequestCharacters.Get()(this, characters.Get(), size, int32_t(style));
}
bool Font::GetCharacterInfo(char16_t ch, CharacterInfo& info, int32_t size, FontStyle style)
{
    return gFontCallGetCharacterInfo.Get()(this, ch, &info, size, int32_t(style));
}
bool Font::get_dynamic()
{
    return gFontCallDynamic.Get()(this);
}
int32_t Font::get_fontSize()
{
    return gFontCallFontSize.Get()(this);
}
void Font::add_textureRebuilt(morlat::Ref<TextureRebuiltHandler> value)
{
    AtomicEventAdd(textureRebuilt, value);
}
void Font::remove_textureRebuilt(morlat::Ref<TextureRebuiltHandler> value)
{
    AtomicEventRemove(textureRebuilt, value);
}
void Font::InvokeTextureRebuilt_Internal(morlat::Ref<Font> font)
{
    morlat::Ref<TextureRebuiltHandler> listeners = ReadEventField(textureRebuilt);
    if (!listeners.IsNull())
        listeners->Invoke(font);
    morlat::Ref<FontTextureRebuildCallback> own = font->m_FontTextureRebuildCallback;
    if (!own.IsNull())
        own->Invoke();
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Font, r)
{
    r.field("m_FontTextureRebuildCallback", &Font::m_FontTextureRebuildCallback);
    r.staticField("textureRebuilt", &Font::textureRebuilt);
    r.property("material", &Font::get_material);
    r.method("HasCharacter", &Font::HasCharacter);
    r.property("fontNames", &Font::get_fontNames);
    r.method("RequestCharactersInTexture", &Font::RequestCharactersInTexture);
    r.method("GetCharacterInfo", &Font::GetCharacterInfo);
    r.property("dynamic", &Font::get_dynamic);
    r.property("fontSize", &Font::get_fontSize);
    r.method("add_textureRebuilt", &Font::add_textureRebuilt);
    r.method("remove_textureRebuilt", &Font::remove_textureRebuilt);
    r.method("InvokeTextureRebuilt_Internal", &Font::InvokeTextureRebuilt_Internal);
}
