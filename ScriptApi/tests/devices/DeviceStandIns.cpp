#include "ScriptApi/tests/devices/DeviceStandIns.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/core/geometry/Plane.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/math/Rect.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector3.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/networking/NetworkViewID.h"
#include "Runtime/player/TouchFeed.h"
#include "ScriptApi/RenderTexture.h"

namespace DeviceStandIns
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

int32_t MainGyroIndex()
{
    Record("mainGyroIndex_Internal()");
    return gGyroIndex;
}
void GetTouch(int32_t index, ::Touch* touch)
{
    static_assert(sizeof(::Touch) == sizeof(VemroEngine::Touch));
    // The record must arrive zeroed: report any byte that is not.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(touch);
    bool zeroed = true;
    for (size_t i = 0; i < sizeof(*touch); ++i)
        zeroed = zeroed && bytes[i] == 0;
    Record("GetTouch(" + std::to_string(index) + (zeroed ? ",zeroed)" : ",dirty)"));
    std::memcpy(static_cast<void*>(touch), &gTouch, sizeof(*touch));
}
void Vibrate()
{
    Record("Vibrate()");
}
System::String* SystemVersion()
{
    return System::String::FromUtf8("10.3.1").Get();
}
int32_t RandomRangeInt(int32_t min, int32_t max)
{
    Record("RandomRangeInt(" + std::to_string(min) + "," + std::to_string(max) + ")");
    return min;
}
float RandomRange(float min, float max)
{
    Record("Range(" + Number(min) + "," + Number(max) + ")");
    return max;
}
void UnitCircle(Vector2f* point)
{
    Record(point->x == 0.f && point->y == 0.f ? "GetRandomUnitCircle(zeroed)" : "GetRandomUnitCircle(dirty)");
    point->x = 0.6f;
    point->y = -0.8f;
}
// Equal when the first words match; records which identifier came first.
bool ViewIDCompare(::NetworkViewID* lhs, ::NetworkViewID* rhs)
{
    Record("Internal_Compare(" + std::to_string(lhs->m_LevelPrefix) + "," + std::to_string(rhs->m_LevelPrefix) +
           ")");
    return lhs->m_LevelPrefix == rhs->m_LevelPrefix;
}
System::String* ViewIDText(::NetworkViewID* id)
{
    return System::String::FromUtf8(("AllocatedID: " + std::to_string(id->m_ID)).c_str()).Get();
}
// A store that refuses the key "refused" and otherwise answers every read with its default.
bool PrefsSetInt(System::String* key, int32_t)
{
    return key == nullptr || key->ToUtf8() != "refused";
}
bool PrefsSetFloat(System::String* key, float value)
{
    return PrefsSetInt(key, int32_t(value));
}
bool PrefsSetString(System::String* key, System::String*)
{
    return PrefsSetInt(key, 0);
}
int32_t PrefsGetInt(System::String*, int32_t defaultValue)
{
    return defaultValue;
}
float PrefsGetFloat(System::String*, float defaultValue)
{
    return defaultValue;
}
System::String* PrefsGetString(System::String*, System::String* defaultValue)
{
    return defaultValue;
}
// Textures: every texture is 256 x 64.
int32_t TextureWidth(System::Object*)
{
    return 256;
}
int32_t TextureHeight(System::Object*)
{
    return 64;
}
void Texture2DCreate(System::Object*, int32_t width, int32_t height, int32_t format, bool mipmap, bool linear,
                     intptr_t handle)
{
    Record("Create2D(" + std::to_string(width) + "," + std::to_string(height) + "," + std::to_string(format) +
           "," + (mipmap ? "mip" : "nomip") + "," + (linear ? "linear" : "srgb") + "," +
           std::to_string(handle) + ")");
}
System::Array* TextureGetPixels(System::Object*, int32_t x, int32_t y, int32_t w, int32_t h, int32_t mip)
{
    Record("GetPixels(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h) + "," + std::to_string(mip) + ")");
    return nullptr;
}
void TextureSetPixels(System::Object*, int32_t x, int32_t y, int32_t w, int32_t h, System::Array*,
                      int32_t mip)
{
    Record("SetPixels(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
           std::to_string(h) + "," + std::to_string(mip) + ")");
}
System::Array* TextureEncodeJPG(System::Object*, int32_t quality)
{
    Record("EncodeToJPG(" + std::to_string(quality) + ")");
    return nullptr;
}
void TextureApply(System::Object*, bool mipmaps, bool noLongerReadable)
{
    Record(std::string("Apply(") + (mipmaps ? "true" : "false") + "," +
           (noLongerReadable ? "true" : "false") + ")");
}
void TextureReadPixels(System::Object*, const Rectf* rect, int32_t x, int32_t y, bool mipmaps)
{
    Record("ReadPixels(" + Number(rect->width) + "," + std::to_string(x) + "," + std::to_string(y) + "," +
           (mipmaps ? "true" : "false") + ")");
}
// Materials: one store of properties by identifier; identifiers are given out in order of first
// request, as the engine does.
std::map<std::string, int32_t> gPropertyIDs;
std::map<int32_t, float> gFloats;
std::map<int32_t, std::array<float, 4>> gScaleAndOffset;
int32_t PropertyToID(System::String* name)
{
    const std::string text = name->ToUtf8();
    Record("PropertyToID(" + text + ")");
    auto found = gPropertyIDs.find(text);
    if (found == gPropertyIDs.end())
        found = gPropertyIDs.emplace(text, int32_t(gPropertyIDs.size()) + 100).first;
    return found->second;
}
void MaterialSetFloat(System::Object*, int32_t id, float value)
{
    gFloats[id] = value;
}
float MaterialGetFloat(System::Object*, int32_t id)
{
    return gFloats[id];
}
std::array<float, 4>& ScaleAndOffsetOf(int32_t id)
{
    return gScaleAndOffset.try_emplace(id, std::array<float, 4>{1.f, 1.f, 0.f, 0.f}).first->second;
}
void MaterialSetScale(System::Object*, int32_t id, const Vector2f* scale)
{
    ScaleAndOffsetOf(id)[0] = scale->x;
    ScaleAndOffsetOf(id)[1] = scale->y;
}
void MaterialSetOffset(System::Object*, int32_t id, const Vector2f* offset)
{
    ScaleAndOffsetOf(id)[2] = offset->x;
    ScaleAndOffsetOf(id)[3] = offset->y;
}
void MaterialGetScaleAndOffset(System::Object*, int32_t id, Vector4f* result)
{
    std::memcpy(static_cast<void*>(result), ScaleAndOffsetOf(id).data(), sizeof(float) * 4);
}
void MaterialSetColor(System::Object*, int32_t id, const ColorRGBAf* color)
{
    Record("SetColorImpl(" + std::to_string(id) + "," + Number(color->r) + ")");
}
// Displays: every display is 640 x 480 (rendering) or 1280 x 960 (system).
void DisplayRenderingExt(void* display, int32_t* width, int32_t* height)
{
    Record("GetRenderingExtImpl(" + std::to_string(reinterpret_cast<intptr_t>(display)) + ")");
    *width = 640;
    *height = 480;
}
void DisplaySystemExt(void* display, int32_t* width, int32_t* height)
{
    Record("GetSystemExtImpl(" + std::to_string(reinterpret_cast<intptr_t>(display)) + ")");
    *width = 1280;
    *height = 960;
}
int32_t DisplayRelativeMouseAt(int32_t x, int32_t y, int32_t* relativeX, int32_t* relativeY)
{
    Record("RelativeMouseAtImpl(" + std::to_string(x) + "," + std::to_string(y) + ")");
    *relativeX = x - 1;
    *relativeY = y - 2;
    return 1;
}
void CullingGroupFinalizerFailure(System::Object*)
{
    Record("FinalizerFailure()");
}
// Cameras: conversions report whether the result arrived zeroed and double the position.
void CameraWorldToScreen(System::Object*, const Vector3f* position, Vector3f* result)
{
    Record(std::string("WorldToScreenPoint(") + Number(position->x) +
           (result->x == 0.f && result->y == 0.f && result->z == 0.f ? ",zeroed)" : ",dirty)"));
    *result = *position * 2.f;
}
void CameraScreenPointToRay(System::Object*, const Vector3f* position, ::Ray* ray)
{
    Record("ScreenPointToRay(" + Number(position->x) + "," + Number(position->y) + ")");
    const float written[6] = {position->x, position->y, -10.f, 0.f, 0.f, 1.f};
    static_assert(sizeof(::Ray) == sizeof(written));
    std::memcpy(static_cast<void*>(ray), written, sizeof(written));
}
// Graphics.
void ColorBuffer(System::Object*, VemroEngine::RenderBuffer* buffer)
{
    buffer->m_RenderTextureInstanceID = 11;
}
void DepthBuffer(System::Object*, VemroEngine::RenderBuffer* buffer)
{
    buffer->m_RenderTextureInstanceID = 12;
}
void SetRTSimple(const VemroEngine::RenderBuffer* color, const VemroEngine::RenderBuffer* depth, int32_t mip,
                 int32_t face, int32_t slice)
{
    Record("SetRTSimple(" + std::to_string(color->m_RenderTextureInstanceID) + "," +
           std::to_string(depth->m_RenderTextureInstanceID) + "," +
           std::to_string(mip) + "," + std::to_string(face) + "," + std::to_string(slice) + ")");
}
void SetNullRT()
{
    Record("SetNullRT()");
}
void ClearTarget(bool depth, bool color, const ColorRGBAf* background, float depthValue)
{
    Record(std::string("Clear(") + (depth ? "true" : "false") + "," + (color ? "true" : "false") + "," +
           Number(background->r) + "," + Number(depthValue) + ")");
}
void BlitMaterial(System::Object*, System::Object*, System::Object*, int32_t pass, bool setTarget)
{
    Record("BlitMaterial(" + std::to_string(pass) + "," + (setTarget ? "true" : "false") + ")");
}
void SetRandomWriteTarget(int32_t index, System::Object*, bool preserve)
{
    Record("SetRandomWriteTargetBuffer(" + std::to_string(index) + "," + (preserve ? "true" : "false") + ")");
}
// The matrix arrives column by column: 12 is the x of its translation.
void DrawMeshNow(System::Object* mesh, int32_t materialIndex, const Matrix4x4f* matrix)
{
    Record(std::string("DrawMeshNow2(") + (mesh == nullptr ? "null" : "mesh") + "," +
           std::to_string(materialIndex) + "," + Number(matrix->m_Data[12]) + ")");
}
int32_t MaxInstanceCount()
{
    Record("Internal_GetMaxDrawMeshInstanceCount()");
    return 1023;
}
void GradientInit(System::Object*)
{
    Record("Gradient.Init()");
}
void GradientCleanup(System::Object*)
{
    Record("Gradient.Cleanup()");
}
} // namespace

void Record(const std::string& entry)
{
    gRecord += gRecord.empty() ? entry : " " + entry;
}

std::string Take()
{
    std::string taken;
    taken.swap(gRecord);
    return taken;
}

void Register()
{
    morlat_add_internal_call("VemroEngine.Input::mainGyroIndex_Internal",
                             reinterpret_cast<const void*>(&MainGyroIndex));
    morlat_add_internal_call("VemroEngine.Input::INTERNAL_CALL_GetTouch",
                             reinterpret_cast<const void*>(&GetTouch));
    morlat_add_internal_call("VemroEngine.Handheld::Vibrate", reinterpret_cast<const void*>(&Vibrate));
    morlat_add_internal_call("VemroEngine.iOS.Device::get_systemVersion",
                             reinterpret_cast<const void*>(&SystemVersion));
    const struct
    {
        const char* name;
        const void* function;
    } calls[] = {
        {"VemroEngine.Random::RandomRangeInt", reinterpret_cast<const void*>(&RandomRangeInt)},
        {"VemroEngine.Random::Range", reinterpret_cast<const void*>(&RandomRange)},
        {"VemroEngine.Random::GetRandomUnitCircle", reinterpret_cast<const void*>(&UnitCircle)},
        {"VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare",
         reinterpret_cast<const void*>(&ViewIDCompare)},
        {"VemroEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString",
         reinterpret_cast<const void*>(&ViewIDText)},
        {"VemroEngine.PlayerPrefs::TrySetInt", reinterpret_cast<const void*>(&PrefsSetInt)},
        {"VemroEngine.PlayerPrefs::TrySetFloat", reinterpret_cast<const void*>(&PrefsSetFloat)},
        {"VemroEngine.PlayerPrefs::TrySetSetString", reinterpret_cast<const void*>(&PrefsSetString)},
        {"VemroEngine.PlayerPrefs::GetInt", reinterpret_cast<const void*>(&PrefsGetInt)},
        {"VemroEngine.PlayerPrefs::GetFloat", reinterpret_cast<const void*>(&PrefsGetFloat)},
        {"VemroEngine.PlayerPrefs::GetString", reinterpret_cast<const void*>(&PrefsGetString)},
        {"VemroEngine.Texture::Internal_GetWidth", reinterpret_cast<const void*>(&TextureWidth)},
        {"VemroEngine.Texture::Internal_GetHeight", reinterpret_cast<const void*>(&TextureHeight)},
        {"VemroEngine.Texture2D::Internal_Create", reinterpret_cast<const void*>(&Texture2DCreate)},
        {"VemroEngine.Texture2D::GetPixels", reinterpret_cast<const void*>(&TextureGetPixels)},
        {"VemroEngine.Texture2D::SetPixels", reinterpret_cast<const void*>(&TextureSetPixels)},
        {"VemroEngine.Texture2D::EncodeToJPG", reinterpret_cast<const void*>(&TextureEncodeJPG)},
        {"VemroEngine.Texture2D::Apply", reinterpret_cast<const void*>(&TextureApply)},
        {"VemroEngine.Texture2D::INTERNAL_CALL_ReadPixels",
         reinterpret_cast<const void*>(&TextureReadPixels)},
        {"VemroEngine.Shader::PropertyToID", reinterpret_cast<const void*>(&PropertyToID)},
        {"VemroEngine.Material::SetFloatImpl", reinterpret_cast<const void*>(&MaterialSetFloat)},
        {"VemroEngine.Material::GetFloatImpl", reinterpret_cast<const void*>(&MaterialGetFloat)},
        {"VemroEngine.Material::INTERNAL_CALL_SetTextureScaleImpl",
         reinterpret_cast<const void*>(&MaterialSetScale)},
        {"VemroEngine.Material::INTERNAL_CALL_SetTextureOffsetImpl",
         reinterpret_cast<const void*>(&MaterialSetOffset)},
        {"VemroEngine.Material::INTERNAL_CALL_GetTextureScaleAndOffsetImpl",
         reinterpret_cast<const void*>(&MaterialGetScaleAndOffset)},
        {"VemroEngine.Material::INTERNAL_CALL_SetColorImpl",
         reinterpret_cast<const void*>(&MaterialSetColor)},
        {"VemroEngine.Display::GetRenderingExtImpl", reinterpret_cast<const void*>(&DisplayRenderingExt)},
        {"VemroEngine.Display::GetSystemExtImpl", reinterpret_cast<const void*>(&DisplaySystemExt)},
        {"VemroEngine.Display::RelativeMouseAtImpl", reinterpret_cast<const void*>(&DisplayRelativeMouseAt)},
        {"VemroEngine.CullingGroup::FinalizerFailure",
         reinterpret_cast<const void*>(&CullingGroupFinalizerFailure)},
        {"VemroEngine.Camera::INTERNAL_CALL_WorldToScreenPoint",
         reinterpret_cast<const void*>(&CameraWorldToScreen)},
        {"VemroEngine.Camera::INTERNAL_CALL_ScreenPointToRay",
         reinterpret_cast<const void*>(&CameraScreenPointToRay)},
        {"VemroEngine.RenderTexture::GetColorBuffer", reinterpret_cast<const void*>(&ColorBuffer)},
        {"VemroEngine.RenderTexture::GetDepthBuffer", reinterpret_cast<const void*>(&DepthBuffer)},
        {"VemroEngine.Graphics::Internal_SetRTSimple", reinterpret_cast<const void*>(&SetRTSimple)},
        {"VemroEngine.Graphics::Internal_SetNullRT", reinterpret_cast<const void*>(&SetNullRT)},
        {"VemroEngine.GL::INTERNAL_CALL_Internal_Clear", reinterpret_cast<const void*>(&ClearTarget)},
        {"VemroEngine.Graphics::Internal_BlitMaterial", reinterpret_cast<const void*>(&BlitMaterial)},
        {"VemroEngine.Graphics::Internal_SetRandomWriteTargetBuffer",
         reinterpret_cast<const void*>(&SetRandomWriteTarget)},
        {"VemroEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2",
         reinterpret_cast<const void*>(&DrawMeshNow)},
        {"VemroEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount",
         reinterpret_cast<const void*>(&MaxInstanceCount)},
        {"VemroEngine.Gradient::Init", reinterpret_cast<const void*>(&GradientInit)},
        {"VemroEngine.Gradient::Cleanup", reinterpret_cast<const void*>(&GradientCleanup)},
    };
    for (const auto& call : calls)
        morlat_add_internal_call(call.name, call.function);
}

} // namespace DeviceStandIns
