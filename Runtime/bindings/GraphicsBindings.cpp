#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingNativeTypeTables.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/bindings/ShaderPropertyToID.h"
#include "Runtime/camera/Blit.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/BuiltinTextures.h"
#include "Runtime/graphics/ImageLoading.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/graphics/Renderer.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/shaders/ComputeBuffer.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderPassContext.h"

namespace
{
Texture& TextureOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Texture>(self);
}

void Texture_set_filterMode(MorlatObject* self, int32_t mode)
{
    TextureOf(self).SetFilterMode(mode);
}

int32_t Texture_get_wrapMode(MorlatObject* self)
{
    return TextureOf(self).GetSettings().m_WrapMode;
}

void Texture_set_wrapMode(MorlatObject* self, int32_t mode)
{
    TextureOf(self).SetWrapMode(mode);
}

void Texture_set_anisoLevel(MorlatObject* self, int32_t level)
{
    TextureOf(self).SetAnisoLevel(level);
}

int32_t Texture_Internal_GetWidth(MorlatObject* texture)
{
    return TextureOf(texture).GetDataWidth();
}

int32_t Texture_Internal_GetHeight(MorlatObject* texture)
{
    return TextureOf(texture).GetDataHeight();
}

void Texture_INTERNAL_get_texelSize(MorlatObject* self, Vector2f* result)
{
    TextureOf(self).GetTexelSize(result->x, result->y);
}

Texture2D& Texture2DOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Texture2D>(self);
}

[[noreturn]] void RaiseTextureNotReadable(const Texture2D& texture)
{
    RaiseVemroException(
        "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
        "can make the texture readable in the Texture Import Settings.",
        texture.GetName());
}

void Texture2D_Internal_Create(MorlatObject* self, int32_t width, int32_t height, int32_t format, bool mipmap,
                               bool linear, intptr_t nativeTex)
{
    Texture2D* texture = static_cast<Texture2D*>(
        Object::Produce(Texture2D::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    if (texture == nullptr)
        RaiseVemroException("Failed to create texture because of invalid parameters.");
    texture->Reset();
    if (!texture->InitTexture(width, height, format, mipmap ? uint32_t(Texture2D::kMipmapMask) : 0u, 1, -1,
                              nativeTex))
    {
        DeleteObjectInternal(texture);
        RaiseVemroException("Failed to create texture because of invalid parameters.");
    }
    texture->SetStoredColorSpace(linear ? 0 : 1);
    BindManagedTwin(self, texture);
    texture->AfterLoad(kAfterLoadCreated);
}

void Texture2D_Apply(MorlatObject* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    Texture2D& texture = Texture2DOf(self);
    if (!texture.IsReadable())
        RaiseTextureNotReadable(texture);
    texture.Apply(updateMipmaps, makeNoLongerReadable);
}

// Compressed results are asked for only when the texture already holds DXT blocks.
bool Texture2D_LoadImage(MorlatObject* self, MorlatArray* data, bool markNonReadable)
{
    Texture2D& texture = Texture2DOf(self);
    const SharedTextureData* pixels = texture.GetSharedTextureData();
    int32_t format = pixels != nullptr ? pixels->GetFormat() : texture.GetTextureFormat();
    if (format == -1)
        format = kTexFormatARGB32;
    const int flags = format >= kTexFormatDXT1 && format <= kTexFormatDXT5 ? 2 : 0;
    const size_t size = data != nullptr ? size_t(ScriptingArraySize(data)) : 0;
    const uint8_t* bytes =
        size != 0 ? static_cast<const uint8_t*>(ScriptingArrayElementAddress(data, 1, 0)) : nullptr;
    return LoadImage(texture, bytes, size, flags, markNonReadable);
}

// Every pixel call resolves the twin, then refuses textures whose CPU copy is gone.
Texture2D& ReadableTexture2DOf(MorlatObject* self)
{
    Texture2D& texture = Texture2DOf(self);
    if (!texture.IsReadable())
        RaiseTextureNotReadable(texture);
    return texture;
}

void Texture2D_INTERNAL_CALL_SetPixel(MorlatObject* self, int32_t x, int32_t y, const ColorRGBAf* color)
{
    ReadableTexture2DOf(self).SetPixel(0, x, y, *color);
}

void Texture2D_SetPixels(MorlatObject* self, int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                         MorlatArray* colors, int32_t miplevel)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    const int32_t count = colors != nullptr ? int32_t(ScriptingArraySize(colors)) : 0;
    const auto* data =
        count != 0
            ? static_cast<const ColorRGBAf*>(ScriptingArrayElementAddress(colors, sizeof(ColorRGBAf), 0))
            : nullptr;
    texture.SetPixels(0, x, y, blockWidth, blockHeight, count, data, miplevel);
}

void Texture2D_INTERNAL_CALL_GetPixelBilinear(MorlatObject* self, float u, float v, ColorRGBAf* result)
{
    *result = ReadableTexture2DOf(self).GetPixelBilinear(0, u, v);
}

MorlatArray* Texture2D_GetPixels(MorlatObject* self, int32_t x, int32_t y, int32_t blockWidth,
                                 int32_t blockHeight, int32_t miplevel)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    const int64_t count = int64_t(blockWidth) * int64_t(blockHeight);
    if (count != int64_t(int32_t(count)))
        return nullptr;
    // Negative sides give an empty array; the native read then refuses the rectangle.
    MorlatArray* colors =
        ScriptingArrayNew(GetCoreScriptingClasses().color, sizeof(ColorRGBAf), count > 0 ? size_t(count) : 0);
    if (count > 0)
        texture.GetPixels(
            x, y, blockWidth, blockHeight, miplevel,
            static_cast<ColorRGBAf*>(ScriptingArrayElementAddress(colors, sizeof(ColorRGBAf), 0)), 0);
    return colors;
}

void Texture2D_INTERNAL_CALL_ReadPixels(MorlatObject* self, const Rectf* source, int32_t destX, int32_t destY,
                                        bool recalculateMipMaps)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    texture.ReadPixels(0, int32_t(source->x), int32_t(source->y), int32_t(source->width),
                       int32_t(source->height), destX, destY, GetGfxDevice().GetInvertProjectionMatrix(),
                       recalculateMipMaps);
}

MorlatArray* EncodedBytes(Texture2D& texture, Texture2D::EncodeKind kind, int32_t quality)
{
    dynamic_array<uint8_t> encoded(kMemTempAlloc);
    if (!texture.EncodeTo(kind, encoded, quality))
        return nullptr;
    MorlatArray* bytes = ScriptingArrayNew(GetCommonScriptingClasses().byte, 1, encoded.size());
    if (!encoded.empty())
        std::memcpy(ScriptingArrayElementAddress(bytes, 1, 0), encoded.data(), encoded.size());
    return bytes;
}

MorlatArray* Texture2D_EncodeToPNG(MorlatObject* self)
{
    return EncodedBytes(ReadableTexture2DOf(self), Texture2D::kEncodePNG, 0);
}

MorlatArray* Texture2D_EncodeToJPG(MorlatObject* self, int32_t quality)
{
    Texture2D& texture = ReadableTexture2DOf(self);
    return EncodedBytes(texture, Texture2D::kEncodeJPG, std::clamp(quality, 0, 100));
}

MorlatObject* Texture2D_get_whiteTexture()
{
    Texture2D* texture = GetBuiltinWhiteTexture();
    return texture != nullptr ? ScriptingWrapperFor(texture) : nullptr;
}

Material& MaterialOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Material>(self);
}

void Material_SetFloatImpl(MorlatObject* self, int32_t nameID, float value)
{
    MaterialOf(self).SetFloat(nameID, value);
}

void Material_SetIntImpl(MorlatObject* self, int32_t nameID, int32_t value)
{
    MaterialOf(self).SetFloat(nameID, float(value));
}

void Material_SetColorImpl(MorlatObject* self, int32_t nameID, const ColorRGBAf* color)
{
    MaterialOf(self).SetColor(nameID, *color);
}

void Material_SetVectorImpl(MorlatObject* self, int32_t nameID, const Vector4f* vector)
{
    MaterialOf(self).SetColor(nameID, ColorRGBAf(vector->x, vector->y, vector->z, vector->w));
}

void Material_SetMatrixImpl(MorlatObject* self, int32_t nameID, const Matrix4x4f* matrix)
{
    MaterialOf(self).SetMatrix(nameID, *matrix);
}

// A null or destroyed texture clears the property rather than raising: scripts unset textures so.
void Material_SetTextureImpl(MorlatObject* self, int32_t nameID, MorlatObject* texture)
{
    Material& material = MaterialOf(self);
    void* native = texture != nullptr ? ScriptingObjectGetCachedPtr(texture) : nullptr;
    material.SetTexture(nameID, static_cast<Texture*>(native));
}

void Material_SetTextureOffsetImpl(MorlatObject* self, int32_t nameID, const Vector2f* offset)
{
    Material& material = MaterialOf(self);
    const Vector4f current = material.GetTextureScaleAndOffset(nameID);
    material.SetTextureScaleAndOffset(nameID, Vector2f(current.x, current.y), *offset);
}

void Material_SetTextureScaleImpl(MorlatObject* self, int32_t nameID, const Vector2f* scale)
{
    Material& material = MaterialOf(self);
    const Vector4f current = material.GetTextureScaleAndOffset(nameID);
    material.SetTextureScaleAndOffset(nameID, *scale, Vector2f(current.z, current.w));
}

float Material_GetFloatImpl(MorlatObject* self, int32_t nameID)
{
    return MaterialOf(self).GetFloat(nameID);
}

void Material_GetColorImpl(MorlatObject* self, int32_t nameID, ColorRGBAf* result)
{
    const Vector4f value = MaterialOf(self).GetVector(nameID);
    *result = ColorRGBAf(value.x, value.y, value.z, value.w);
}

MorlatObject* Material_GetTextureImpl(MorlatObject* self, int32_t nameID)
{
    Texture* texture = MaterialOf(self).GetTexture(nameID);
    return texture != nullptr ? ScriptingWrapperFor(texture) : nullptr;
}

void Material_GetTextureScaleAndOffsetImpl(MorlatObject* self, int32_t nameID, Vector4f* result)
{
    *result = MaterialOf(self).GetTextureScaleAndOffset(nameID);
}

// The device handle of a managed compute buffer; null, released or never created give 0.
int32_t ComputeBufferHandleOf(MorlatObject* buffer)
{
    const ComputeBuffer* native =
        buffer != nullptr ? static_cast<const ComputeBuffer*>(ScriptingObjectGetCachedPtr(buffer)) : nullptr;
    return native != nullptr ? native->GetBufferHandle().m_ID : 0;
}

void Material_SetBufferImpl(MorlatObject* self, int32_t nameID, MorlatObject* buffer)
{
    MaterialOf(self).SetBuffer(nameID, ComputeBufferHandleOf(buffer));
}

void ComputeBuffer_InitBuffer(MorlatObject* self, int32_t count, int32_t stride, int32_t type)
{
    if (self == nullptr)
        RaiseNullReferenceExceptionEmpty();
    ComputeBuffer* buffer = VEMRO_NEW(ComputeBuffer, kMemShader)(count, stride, uint32_t(type));
    ScriptingObjectSetCachedPtr(self, buffer);
}

// The managed object keeps its pointer: the managed side clears it.
void ComputeBuffer_DestroyBuffer(MorlatObject* self)
{
    if (self == nullptr)
        return;
    ComputeBuffer* buffer = static_cast<ComputeBuffer*>(ScriptingObjectGetCachedPtr(self));
    if (buffer == nullptr)
        return;
    buffer->Release();
    DeleteWithLabel(buffer, kMemShader);
}

void ComputeBuffer_InternalSetData(MorlatObject* self, MorlatArray* data, int32_t elementSize)
{
    ComputeBuffer* buffer = PointerWrapperToNative<ComputeBuffer>(self);
    if (data == nullptr)
        RaiseNullReferenceExceptionEmpty();
    const uintptr_t length = ScriptingArraySize(data);
    if (length == 0 || elementSize <= 0)
        return;
    buffer->SetData(ScriptingArrayElementAddress(data, uint32_t(elementSize), 0),
                    size_t(elementSize) * length);
}

void ComputeBuffer_CopyCount(MorlatObject* source, MorlatObject* destination, int32_t destinationOffset)
{
    ComputeBuffer* from =
        source != nullptr ? static_cast<ComputeBuffer*>(ScriptingObjectGetCachedPtr(source)) : nullptr;
    ComputeBuffer* to = destination != nullptr
                            ? static_cast<ComputeBuffer*>(ScriptingObjectGetCachedPtr(destination))
                            : nullptr;
    ComputeBuffer::CopyCount(from, to, uint32_t(destinationOffset));
}

void Material_Internal_CreateWithShader(MorlatObject* self, MorlatObject* shaderTwin)
{
    Shader* shader = ObjectBindingsTwinToNative<Shader>(shaderTwin);
    Material* material = Material::CreateMaterial(shader, 0);
    if (material != nullptr)
        BindManagedTwin(self, material);
}

bool Material_HasProperty(MorlatObject* self, int32_t nameID)
{
    return MaterialOf(self).HasProperty(nameID);
}

Renderer& RendererOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Renderer>(self);
}

bool Renderer_get_enabled(MorlatObject* self)
{
    return RendererOf(self).GetEnabled();
}

void Renderer_set_enabled(MorlatObject* self, bool enabled)
{
    RendererOf(self).SetEnabled(enabled);
}

int32_t Renderer_get_shadowCastingMode(MorlatObject* self)
{
    return RendererOf(self).GetShadowCastingMode();
}

void Renderer_set_shadowCastingMode(MorlatObject* self, int32_t mode)
{
    RendererOf(self).SetShadowCastingMode(mode);
}

bool Renderer_get_receiveShadows(MorlatObject* self)
{
    return RendererOf(self).GetReceiveShadows();
}

void Renderer_set_receiveShadows(MorlatObject* self, bool receive)
{
    RendererOf(self).SetReceiveShadows(receive);
}

// The bounds of the first renderer on the game object; all zeros when it has none or they are empty.
void Renderer_INTERNAL_get_bounds(MorlatObject* self, AABB* result)
{
    Renderer& renderer = RendererOf(self);
    GameObject* owner = renderer.GetGameObjectPtr();
    Renderer* first = owner != nullptr ? owner->QueryComponent<Renderer>() : nullptr;
    *result = AABB(Vector3f(0.f, 0.f, 0.f), Vector3f(0.f, 0.f, 0.f));
    if (first == nullptr)
        return;
    const AABB& bounds = first->GetWorldAABB();
    if (!bounds.IsEmpty())
        *result = bounds;
}

MorlatObject* MaterialTwin(Material* material)
{
    return material != nullptr ? ScriptingWrapperFor(material) : nullptr;
}

// Arrays of materials are typed as the managed Material class when the scripts define one.
MorlatArray* NewMaterialArray(size_t count)
{
    ScriptingClass* klass =
        NativeTypeToScriptingClass(GetScriptingNativeTypeTables(), Material::GetTypeStatic());
    if (klass == nullptr)
        klass = GetCoreScriptingClasses().object;
    return ScriptingArrayNew(klass, sizeof(MorlatObject*), count);
}

MorlatObject* Renderer_get_material(MorlatObject* self)
{
    return MaterialTwin(RendererOf(self).GetMaterialInstance(0, false));
}

MorlatArray* Renderer_get_materials(MorlatObject* self)
{
    Renderer& renderer = RendererOf(self);
    const int32_t count = renderer.GetMaterialCount();
    MorlatArray* result = NewMaterialArray(size_t(count));
    for (int32_t i = 0; result != nullptr && i < count; ++i)
        ScriptingArraySetElementPointer(result, size_t(i),
                                        MaterialTwin(renderer.GetMaterialInstance(i, false)));
    return result;
}

Material* SharedMaterial(const Renderer& renderer, int32_t slot)
{
    Object* object = Object::ResolveInstanceID(renderer.GetMaterial(slot));
    return object != nullptr && object->IsDerivedFrom(Material::GetTypeStatic())
               ? static_cast<Material*>(object)
               : nullptr;
}

MorlatObject* Renderer_get_sharedMaterial(MorlatObject* self)
{
    Renderer& renderer = RendererOf(self);
    return renderer.GetMaterialCount() > 0 ? MaterialTwin(SharedMaterial(renderer, 0)) : nullptr;
}

MorlatArray* Renderer_get_sharedMaterials(MorlatObject* self)
{
    Renderer& renderer = RendererOf(self);
    const int32_t count = renderer.GetMaterialCount();
    MorlatArray* result = NewMaterialArray(size_t(count));
    for (int32_t i = 0; result != nullptr && i < count; ++i)
        ScriptingArraySetElementPointer(result, size_t(i), MaterialTwin(SharedMaterial(renderer, i)));
    return result;
}

void SetMaterialsFromArray(MorlatObject* self, MorlatArray* materials)
{
    Renderer& renderer = RendererOf(self);
    if (materials == nullptr)
        RaiseNullReferenceException("material array is null");
    const size_t count = ScriptingArraySize(materials);
    renderer.SetMaterialCount(int32_t(count));
    for (size_t i = 0; i < count; ++i)
    {
        MorlatObject* element = ScriptingArrayGetElementPointer(materials, i);
        renderer.SetMaterial(element != nullptr ? ScriptingObjectGetInstanceID(element) : 0, int32_t(i));
    }
}

void Renderer_set_materials(MorlatObject* self, MorlatArray* materials)
{
    SetMaterialsFromArray(self, materials);
}

void Renderer_set_sharedMaterials(MorlatObject* self, MorlatArray* materials)
{
    SetMaterialsFromArray(self, materials);
}

bool Renderer_get_isVisible(MorlatObject* self)
{
    return RendererOf(self).IsVisibleInScene();
}

ScriptingString* Renderer_get_sortingLayerName(MorlatObject* self)
{
    const core::string name = RendererOf(self).GetSortingLayerName();
    return ScriptingStringNewLen(name.c_str(), uint32_t(name.size()));
}

void Renderer_set_sortingLayerName(MorlatObject* self, System::String* name)
{
    Renderer& renderer = RendererOf(self);
    renderer.SetSortingLayerName(ScriptingStringToCoreString(name).c_str());
}

int32_t Renderer_get_sortingLayerID(MorlatObject* self)
{
    return RendererOf(self).GetSortingLayerID();
}

void Renderer_set_sortingLayerID(MorlatObject* self, int32_t id)
{
    RendererOf(self).SetSortingLayerID(id);
}

int32_t Renderer_get_sortingOrder(MorlatObject* self)
{
    return RendererOf(self).GetSortingOrder();
}

void Renderer_set_sortingOrder(MorlatObject* self, int32_t order)
{
    RendererOf(self).SetSortingOrder(order);
}

// The player settings' colour space; -1 while no settings are loaded.
int32_t QualitySettings_get_activeColorSpace()
{
    return GetActiveColorSpace();
}

template <class T>
T* NativeOrNull(MorlatObject* object)
{
    return object != nullptr ? static_cast<T*>(ScriptingObjectGetCachedPtr(object)) : nullptr;
}

void Graphics_Blit(MorlatObject* source, MorlatObject* dest)
{
    Texture* texture = NativeOrNull<Texture>(source);
    Material* material = GetBlitCopyMaterial(texture != nullptr && texture->GetDimension() == kTexDim2DArray);
    ShaderPassContext* context = GetDefaultPassContext();
    if (material == nullptr || context == nullptr)
        return;
    BlitWithMaterial(*context, texture, NativeOrNull<RenderTexture>(dest), 0, *material, -1,
                     kBlitSetRenderTarget, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void Graphics_Internal_BlitMaterial(MorlatObject* source, MorlatObject* dest, MorlatObject* mat, int32_t pass,
                                    bool setRT)
{
    Material* material = ObjectBindingsTwinToNative<Material>(mat);
    ShaderPassContext* context = GetDefaultPassContext();
    if (context == nullptr)
        return;
    BlitWithMaterial(*context, NativeOrNull<Texture>(source), NativeOrNull<RenderTexture>(dest), 0, *material,
                     pass, setRT ? kBlitSetRenderTarget : 0u, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

void Graphics_Internal_BlitMultiTap(MorlatObject* source, MorlatObject* dest, MorlatObject* mat,
                                    MorlatArray* offsets)
{
    Material* material = ObjectBindingsTwinToNative<Material>(mat);
    ShaderPassContext* context = GetDefaultPassContext();
    if (context == nullptr)
        return;
    const uint32_t count = offsets != nullptr ? uint32_t(ScriptingArraySize(offsets)) : 0u;
    const Vector2f* taps =
        count != 0 ? static_cast<const Vector2f*>(ScriptingArrayElementAddress(offsets, sizeof(Vector2f), 0))
                   : nullptr;
    BlitMultiTap(*context, NativeOrNull<Texture>(source), NativeOrNull<RenderTexture>(dest), 0, *material,
                 int(count), taps, -1);
}

const morlat::InternalCallEntry kGraphicsCalls[] = {
    morlat::InternalCall("VemroEngine.Graphics::Blit", &Graphics_Blit),
    morlat::InternalCall("VemroEngine.Graphics::Internal_BlitMaterial", &Graphics_Internal_BlitMaterial),
    morlat::InternalCall("VemroEngine.Graphics::Internal_BlitMultiTap", &Graphics_Internal_BlitMultiTap),
    morlat::InternalCall("VemroEngine.QualitySettings::get_activeColorSpace",
                         &QualitySettings_get_activeColorSpace),
    morlat::InternalCall("VemroEngine.Shader::PropertyToID",
                         static_cast<int32_t (*)(MorlatString*)>(&ShaderPropertyToID)),
    morlat::InternalCall("VemroEngine.Texture::set_filterMode", &Texture_set_filterMode),
    morlat::InternalCall("VemroEngine.Texture::get_wrapMode", &Texture_get_wrapMode),
    morlat::InternalCall("VemroEngine.Texture::set_wrapMode", &Texture_set_wrapMode),
    morlat::InternalCall("VemroEngine.Texture::set_anisoLevel", &Texture_set_anisoLevel),
    morlat::InternalCall("VemroEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth),
    morlat::InternalCall("VemroEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight),
    morlat::InternalCall("VemroEngine.Texture::INTERNAL_get_texelSize", &Texture_INTERNAL_get_texelSize),
    morlat::InternalCall("VemroEngine.Texture2D::Internal_Create", &Texture2D_Internal_Create),
    morlat::InternalCall("VemroEngine.Texture2D::Apply", &Texture2D_Apply),
    morlat::InternalCall("VemroEngine.Texture2D::LoadImage", &Texture2D_LoadImage),
    morlat::InternalCall("VemroEngine.Texture2D::get_whiteTexture", &Texture2D_get_whiteTexture),
    morlat::InternalCall("VemroEngine.Texture2D::INTERNAL_CALL_SetPixel", &Texture2D_INTERNAL_CALL_SetPixel),
    morlat::InternalCall("VemroEngine.Texture2D::SetPixels", &Texture2D_SetPixels),
    morlat::InternalCall("VemroEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear",
                         &Texture2D_INTERNAL_CALL_GetPixelBilinear),
    morlat::InternalCall("VemroEngine.Texture2D::GetPixels", &Texture2D_GetPixels),
    morlat::InternalCall("VemroEngine.Texture2D::INTERNAL_CALL_ReadPixels",
                         &Texture2D_INTERNAL_CALL_ReadPixels),
    morlat::InternalCall("VemroEngine.Texture2D::EncodeToPNG", &Texture2D_EncodeToPNG),
    morlat::InternalCall("VemroEngine.Texture2D::EncodeToJPG", &Texture2D_EncodeToJPG),
    morlat::InternalCall("VemroEngine.Material::SetFloatImpl", &Material_SetFloatImpl),
    morlat::InternalCall("VemroEngine.Material::SetIntImpl", &Material_SetIntImpl),
    morlat::InternalCall("VemroEngine.Material::SetTextureImpl", &Material_SetTextureImpl),
    morlat::InternalCall("VemroEngine.Material::GetFloatImpl", &Material_GetFloatImpl),
    morlat::InternalCall("VemroEngine.Material::GetTextureImpl", &Material_GetTextureImpl),
    morlat::InternalCall("VemroEngine.Material::SetBufferImpl", &Material_SetBufferImpl),
    morlat::InternalCall("VemroEngine.ComputeBuffer::InitBuffer", &ComputeBuffer_InitBuffer),
    morlat::InternalCall("VemroEngine.ComputeBuffer::DestroyBuffer", &ComputeBuffer_DestroyBuffer),
    morlat::InternalCall("VemroEngine.ComputeBuffer::InternalSetData", &ComputeBuffer_InternalSetData),
    morlat::InternalCall("VemroEngine.ComputeBuffer::CopyCount", &ComputeBuffer_CopyCount),
    morlat::InternalCall("VemroEngine.Material::Internal_CreateWithShader",
                         &Material_Internal_CreateWithShader),
    morlat::InternalCall("VemroEngine.Material::HasProperty", &Material_HasProperty),
    // Value arguments cross by reference.
    morlat::InternalCall("VemroEngine.Material::INTERNAL_CALL_SetColorImpl", &Material_SetColorImpl),
    morlat::InternalCall("VemroEngine.Material::INTERNAL_CALL_GetColorImpl", &Material_GetColorImpl),
    morlat::InternalCall("VemroEngine.Material::INTERNAL_CALL_SetVectorImpl", &Material_SetVectorImpl),
    morlat::InternalCall("VemroEngine.Material::INTERNAL_CALL_SetMatrixImpl", &Material_SetMatrixImpl),
    morlat::InternalCall("VemroEngine.Material::INTERNAL_CALL_SetTextureOffsetImpl",
                         &Material_SetTextureOffsetImpl),
    morlat::InternalCall("VemroEngine.Material::INTERNAL_CALL_SetTextureScaleImpl",
                         &Material_SetTextureScaleImpl),
    morlat::InternalCall("VemroEngine.Material::INTERNAL_CALL_GetTextureScaleAndOffsetImpl",
                         &Material_GetTextureScaleAndOffsetImpl),
    morlat::InternalCall("VemroEngine.Renderer::get_enabled", &Renderer_get_enabled),
    morlat::InternalCall("VemroEngine.Renderer::set_enabled", &Renderer_set_enabled),
    morlat::InternalCall("VemroEngine.Renderer::get_shadowCastingMode", &Renderer_get_shadowCastingMode),
    morlat::InternalCall("VemroEngine.Renderer::set_shadowCastingMode", &Renderer_set_shadowCastingMode),
    morlat::InternalCall("VemroEngine.Renderer::get_receiveShadows", &Renderer_get_receiveShadows),
    morlat::InternalCall("VemroEngine.Renderer::set_receiveShadows", &Renderer_set_receiveShadows),
    morlat::InternalCall("VemroEngine.Renderer::INTERNAL_get_bounds", &Renderer_INTERNAL_get_bounds),
    morlat::InternalCall("VemroEngine.Renderer::get_material", &Renderer_get_material),
    morlat::InternalCall("VemroEngine.Renderer::get_materials", &Renderer_get_materials),
    morlat::InternalCall("VemroEngine.Renderer::get_sharedMaterial", &Renderer_get_sharedMaterial),
    morlat::InternalCall("VemroEngine.Renderer::get_sharedMaterials", &Renderer_get_sharedMaterials),
    morlat::InternalCall("VemroEngine.Renderer::set_materials", &Renderer_set_materials),
    morlat::InternalCall("VemroEngine.Renderer::set_sharedMaterials", &Renderer_set_sharedMaterials),
    morlat::InternalCall("VemroEngine.Renderer::get_isVisible", &Renderer_get_isVisible),
    morlat::InternalCall("VemroEngine.Renderer::get_sortingLayerName", &Renderer_get_sortingLayerName),
    morlat::InternalCall("VemroEngine.Renderer::set_sortingLayerName", &Renderer_set_sortingLayerName),
    morlat::InternalCall("VemroEngine.Renderer::get_sortingLayerID", &Renderer_get_sortingLayerID),
    morlat::InternalCall("VemroEngine.Renderer::set_sortingLayerID", &Renderer_set_sortingLayerID),
    morlat::InternalCall("VemroEngine.Renderer::get_sortingOrder", &Renderer_get_sortingOrder),
    morlat::InternalCall("VemroEngine.Renderer::set_sortingOrder", &Renderer_set_sortingOrder),
};
} // namespace

InternalCallTable GetGraphicsBindingsTable() noexcept
{
    return InternalCallTable{kGraphicsCalls, std::size(kGraphicsCalls)};
}
