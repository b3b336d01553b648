#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Platform/morlat/Exception.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/bindings/ScriptingBindingsRegistration.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/platform/PlatformInternalCalls.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/InternalCallFrame.h"
#include "TestSupport/LogCapture.h"

namespace FrameTeam
{
// Asks for the stack the way native code does: by name, from inside a call by name.
class Batter final : public System::Object
{
    MORLAT_CLASS(Batter, System::Object, "FrameTests.dll", "Team", "Batter")
    MORLAT_MEMBERS(Batter);
    Batter() = default;
    void Swing(int32_t)
    {
        MorlatMethod* extract = morlat_class_get_method_from_name(
            VemroEngine::StackTraceUtility::StaticClass(), "ExtractStackTrace", 0);
        MorlatException* exception = nullptr;
        seen = static_cast<System::String*>(morlat_runtime_invoke(extract, nullptr, nullptr, &exception))
                   ->ToUtf8();
    }
    static inline std::string seen;
};
} // namespace FrameTeam

MORLAT_DESCRIBE(FrameTeam::Batter, r)
{
    r.method("Swing", &Batter::Swing);
}

namespace
{

// Wrappers whose native side the engine does not register yet; their own tests register stand-ins
// under the same names. A name leaves this list when its binding lands.
const std::set<std::string> kNativeSideToCome = {
    "VemroEngine.GL::BeginInternal(System.Int32)",
    "VemroEngine.GL::End()",
    "VemroEngine.GL::INTERNAL_CALL_GetGPUProjectionMatrix(VemroEngine.Matrix4x4&,System.Boolean,VemroEngine."
    "Matrix4x4&)",
    "VemroEngine.GL::INTERNAL_CALL_Internal_Clear(System.Boolean,System.Boolean,VemroEngine.Color&,System."
    "Single)",
    "VemroEngine.GL::INTERNAL_CALL_LoadProjectionMatrix(VemroEngine.Matrix4x4&)",
    "VemroEngine.GL::LoadIdentity()",
    "VemroEngine.GL::LoadOrtho()",
    "VemroEngine.GL::MultiTexCoord2(System.Int32,System.Single,System.Single)",
    "VemroEngine.GL::PopMatrix()",
    "VemroEngine.GL::PushMatrix()",
    "VemroEngine.GL::TexCoord2(System.Single,System.Single)",
    "VemroEngine.GL::Vertex3(System.Single,System.Single,System.Single)",
    "VemroEngine.Gizmos::INTERNAL_CALL_DrawLine(VemroEngine.Vector3&,VemroEngine.Vector3&)",
    "VemroEngine.Gizmos::INTERNAL_CALL_DrawSphere(VemroEngine.Vector3&,System.Single)",
    "VemroEngine.Gizmos::INTERNAL_set_color(VemroEngine.Color&)",
    "VemroEngine.Graphics::Blit(VemroEngine.Texture,VemroEngine.RenderTexture)",
    "VemroEngine.Graphics::ClearRandomWriteTargets()",
    "VemroEngine.Graphics::INTERNAL_CALL_Internal_DrawMeshNow2(VemroEngine.Mesh,System.Int32,VemroEngine."
    "Matrix4x4&)",
    "VemroEngine.Graphics::Internal_BlitMaterial(VemroEngine.Texture,VemroEngine.RenderTexture,VemroEngine."
    "Material,System.Int32,System.Boolean)",
    "VemroEngine.Graphics::Internal_BlitMultiTap(VemroEngine.Texture,VemroEngine.RenderTexture,VemroEngine."
    "Material,VemroEngine.Vector2[])",
    "VemroEngine.Graphics::Internal_GetMaxDrawMeshInstanceCount()",
    "VemroEngine.Graphics::Internal_SetNullRT()",
    "VemroEngine.Graphics::Internal_SetRTSimple(VemroEngine.RenderBuffer&,VemroEngine.RenderBuffer&,System."
    "Int32,VemroEngine.CubemapFace,System.Int32)",
    "VemroEngine.Graphics::Internal_SetRandomWriteTargetBuffer(System.Int32,VemroEngine.ComputeBuffer,System."
    "Boolean)",
    "VemroEngine.Camera::INTERNAL_CALL_RaycastTry(VemroEngine.Camera,VemroEngine.Ray&,System.Single,System."
    "Int32)",
    "VemroEngine.Camera::INTERNAL_CALL_RaycastTry2D(VemroEngine.Camera,VemroEngine.Ray&,System.Single,System."
    "Int32)",
    "VemroEngine.Camera::get_targetTexture()",
    "VemroEngine.Camera::set_targetTexture(VemroEngine.RenderTexture)",
    "VemroEngine.CullingGroup::Dispose()",
    "VemroEngine.CullingGroup::FinalizerFailure()",
    "VemroEngine.RenderTexture::GetColorBuffer(VemroEngine.RenderBuffer&)",
    "VemroEngine.RenderTexture::GetDepthBuffer(VemroEngine.RenderBuffer&)",
    "VemroEngine.Material::CopyPropertiesFromMaterial(VemroEngine.Material)",
    "VemroEngine.Material::DisableKeyword(System.String)",
    "VemroEngine.Material::EnableKeyword(System.String)",
    "VemroEngine.Material::Internal_CreateWithMaterial(VemroEngine.Material,VemroEngine.Material)",
    "VemroEngine.Material::Internal_CreateWithShader(VemroEngine.Material,VemroEngine.Shader)",
    "VemroEngine.Material::SetBufferImpl(System.Int32,VemroEngine.ComputeBuffer)",
    "VemroEngine.Material::SetPass(System.Int32)",
    "VemroEngine.Material::get_passCount()",
    "VemroEngine.Material::get_renderQueue()",
    "VemroEngine.Material::get_shader()",
    "VemroEngine.Material::get_shaderKeywords()",
    "VemroEngine.Material::set_renderQueue(System.Int32)",
    "VemroEngine.Material::set_shader(VemroEngine.Shader)",
    "VemroEngine.Texture2D::Apply(System.Boolean,System.Boolean)",
    "VemroEngine.Texture2D::EncodeToJPG(System.Int32)",
    "VemroEngine.Texture2D::EncodeToPNG()",
    "VemroEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)",
    "VemroEngine.Texture2D::INTERNAL_CALL_GetPixelBilinear(VemroEngine.Texture2D,System.Single,System.Single,"
    "VemroEngine.Color&)",
    "VemroEngine.Texture2D::INTERNAL_CALL_ReadPixels(VemroEngine.Texture2D,VemroEngine.Rect&,System.Int32,"
    "System.Int32,System.Boolean)",
    "VemroEngine.Texture2D::INTERNAL_CALL_SetPixel(VemroEngine.Texture2D,System.Int32,System.Int32,"
    "VemroEngine.Color&)",
    "VemroEngine.Texture2D::Internal_Create(VemroEngine.Texture2D,System.Int32,System.Int32,VemroEngine."
    "TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",
    "VemroEngine.Texture2D::LoadImage(System.Byte[],System.Boolean)",
    "VemroEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,VemroEngine.Color[]"
    ",System.Int32)",
    "VemroEngine.Texture2D::get_whiteTexture()",
    "VemroEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(VemroEngine.RectTransform,"
    "VemroEngine.Vector2&,VemroEngine.Camera)",
    "VemroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(VemroEngine.Vector2&,VemroEngine."
    "Transform,VemroEngine.Canvas,VemroEngine.Vector2&)",
    "VemroEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(VemroEngine.RectTransform,VemroEngine."
    "Canvas,VemroEngine.Rect&)",
    "VemroEngine.Canvas::get_renderMode()",
    "VemroEngine.Canvas::GetDefaultCanvasMaterial()",
    "VemroEngine.Canvas::GetETC1SupportedCanvasMaterial()",
    "VemroEngine.CanvasGroup::get_alpha()",
    "VemroEngine.CanvasGroup::set_alpha(System.Single)",
    "VemroEngine.CanvasGroup::get_interactable()",
    "VemroEngine.CanvasGroup::get_blocksRaycasts()",
    "VemroEngine.CanvasGroup::get_ignoreParentGroups()",
    "VemroEngine.CanvasRenderer::INTERNAL_CALL_SetColor(VemroEngine.CanvasRenderer,VemroEngine.Color&)",
    "VemroEngine.CanvasRenderer::INTERNAL_CALL_GetColor(VemroEngine.CanvasRenderer,VemroEngine.Color&)",
    "VemroEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(VemroEngine.CanvasRenderer,VemroEngine."
    "Rect&)",
    "VemroEngine.CanvasRenderer::SetMaterial(VemroEngine.Material,System.Int32)",
    "VemroEngine.CanvasRenderer::SetPopMaterial(VemroEngine.Material,System.Int32)",
    "VemroEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object)",
    "VemroEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)",
    "VemroEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,"
    "System.Object,System.Object,System.Object,System.Object,System.Object)",
    "VemroEngine.Font::get_material()",
    "VemroEngine.Font::HasCharacter(System.Char)",
    "VemroEngine.Font::get_fontNames()",
    "VemroEngine.Font::RequestCharactersInTexture(System.String,System.Int32,VemroEngine.FontStyle)",
    "VemroEngine.Font::GetCharacterInfo(System.Char,VemroEngine.CharacterInfo&,System.Int32,VemroEngine."
    "FontStyle)",
    "VemroEngine.Font::get_dynamic()",
    "VemroEngine.Font::get_fontSize()",
    "VemroEngine.Light::INTERNAL_get_color(VemroEngine.Color&)",
    "VemroEngine.Light::INTERNAL_set_color(VemroEngine.Color&)",
    "VemroEngine.Light::set_intensity(System.Single)",
    "VemroEngine.Light::set_shadowStrength(System.Single)",
    "VemroEngine.TextGenerator::Init()",
    "VemroEngine.TextGenerator::Dispose_cpp()",
    "VemroEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(VemroEngine.TextGenerator,System.String,"
    "VemroEngine.Font,VemroEngine.Color&,System.Int32,System.Single,System.Single,VemroEngine.FontStyle,"
    "System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,"
    "VemroEngine.TextAnchor,System.Single,System.Single,System.Single,System.Single,System.Boolean,System."
    "Boolean,System.UInt32&)",
    "VemroEngine.TextGenerator::INTERNAL_get_rectExtents(VemroEngine.Rect&)",
    "VemroEngine.TextGenerator::GetVerticesInternal(System.Object)",
    "VemroEngine.TextGenerator::get_characterCount()",
    "VemroEngine.TextGenerator::GetCharactersInternal(System.Object)",
    "VemroEngine.TextGenerator::get_lineCount()",
    "VemroEngine.TextGenerator::GetLinesInternal(System.Object)",
    "VemroEngine.Canvas::get_isRootCanvas()",
    "VemroEngine.Canvas::get_worldCamera()",
    "VemroEngine.Canvas::get_scaleFactor()",
    "VemroEngine.Canvas::set_scaleFactor(System.Single)",
    "VemroEngine.Canvas::get_referencePixelsPerUnit()",
    "VemroEngine.Canvas::set_referencePixelsPerUnit(System.Single)",
    "VemroEngine.Canvas::get_pixelPerfect()",
    "VemroEngine.Canvas::get_renderOrder()",
    "VemroEngine.Canvas::get_overrideSorting()",
    "VemroEngine.Canvas::set_overrideSorting(System.Boolean)",
    "VemroEngine.Canvas::get_sortingOrder()",
    "VemroEngine.Canvas::set_sortingOrder(System.Int32)",
    "VemroEngine.Canvas::get_targetDisplay()",
    "VemroEngine.Canvas::get_sortingLayerID()",
    "VemroEngine.Canvas::set_sortingLayerID(System.Int32)",
    "VemroEngine.Canvas::get_rootCanvas()",
    "VemroEngine.CanvasRenderer::DisableRectClipping()",
    "VemroEngine.CanvasRenderer::set_hasPopInstruction(System.Boolean)",
    "VemroEngine.CanvasRenderer::get_materialCount()",
    "VemroEngine.CanvasRenderer::set_materialCount(System.Int32)",
    "VemroEngine.CanvasRenderer::SetTexture(VemroEngine.Texture)",
    "VemroEngine.CanvasRenderer::set_popMaterialCount(System.Int32)",
    "VemroEngine.CanvasRenderer::SetAlphaTexture(VemroEngine.Texture)",
    "VemroEngine.CanvasRenderer::SetMesh(VemroEngine.Mesh)",
    "VemroEngine.CanvasRenderer::Clear()",
    "VemroEngine.CanvasRenderer::get_cull()",
    "VemroEngine.CanvasRenderer::set_cull(System.Boolean)",
    "VemroEngine.CanvasRenderer::get_absoluteDepth()",
    "VemroEngine.CanvasRenderer::get_hasMoved()",
    "VemroEngine.Application::CaptureScreenshot(System.String,System.Int32)",
    "VemroEngine.Application::OpenURL(System.String)",
    "VemroEngine.Application::SetLogCallbackDefined(System.Boolean)",
    "VemroEngine.Application::get_dataPath()",
    "VemroEngine.Application::get_isEditor()",
    "VemroEngine.Application::get_isPlaying()",
    "VemroEngine.Application::get_persistentDataPath()",
    "VemroEngine.Application::get_platform()",
    "VemroEngine.Application::get_productName()",
    "VemroEngine.Application::set_runInBackground(System.Boolean)",
    "VemroEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)",
    "VemroEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)",
    "VemroEngine.AssetBundle::LoadFromFile(System.String,System.UInt32,System.UInt64)",
    "VemroEngine.AssetBundle::Unload(System.Boolean)",
    "VemroEngine.AssetBundleCreateRequest::DisableCompatibilityChecks()",
    "VemroEngine.AssetBundleCreateRequest::get_assetBundle()",
    "VemroEngine.AssetBundleRequest::get_allAssets()",
    "VemroEngine.AssetBundleRequest::get_asset()",
    "VemroEngine.JsonUtility::FromJson(System.String,System.Type)",
    "VemroEngine.JsonUtility::ToJson(System.Object,System.Boolean)",
    "VemroEngine.Resources::FindObjectsOfTypeAll(System.Type)",
    "VemroEngine.Resources::GetBuiltinResource(System.Type,System.String)",
    "VemroEngine.Resources::Load(System.String,System.Type)",
    "VemroEngine.Resources::LoadAll(System.String,System.Type)",
    "VemroEngine.Resources::UnloadUnusedAssets()",
    "VemroEngine.SceneManagement.Scene::GetNameInternal(System.Int32)",
    "VemroEngine.SystemInfo::get_supportsImageEffects()",
    "VemroEngine.iOS.Device::get_systemVersion()",
    "VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene(VemroEngine.SceneManagement."
    "Scene&)",
    "VemroEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene(VemroEngine.GameObject,"
    "VemroEngine.SceneManagement.Scene&)",
    "VemroEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,"
    "System.Boolean,System.Boolean)",
    "VemroEngine.BoxCollider2D::INTERNAL_set_size(VemroEngine.Vector2&)",
    "VemroEngine.BoxCollider::INTERNAL_get_center(VemroEngine.Vector3&)",
    "VemroEngine.BoxCollider::INTERNAL_set_center(VemroEngine.Vector3&)",
    "VemroEngine.BoxCollider::INTERNAL_set_size(VemroEngine.Vector3&)",
    "VemroEngine.Collider2D::INTERNAL_get_bounds(VemroEngine.Bounds&)",
    "VemroEngine.Collider2D::INTERNAL_set_offset(VemroEngine.Vector2&)",
    "VemroEngine.Collider2D::set_isTrigger(System.Boolean)",
    "VemroEngine.Collider::INTERNAL_get_bounds(VemroEngine.Bounds&)",
    "VemroEngine.Collider::get_attachedRigidbody()",
    "VemroEngine.Collider::get_enabled()",
    "VemroEngine.Collider::set_enabled(System.Boolean)",
    "VemroEngine.Collider::set_isTrigger(System.Boolean)",
    "VemroEngine.Networking.DownloadHandlerAudioClip::InternalCreateAudioClip(System.String,VemroEngine."
    "AudioType)",
    "VemroEngine.Networking.DownloadHandlerAudioClip::InternalGetData()",
    "VemroEngine.Physics2D::GetColliderFromInstanceID(System.Int32)",
    "VemroEngine.Physics2D::GetRigidbodyFromInstanceID(System.Int32)",
    "VemroEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll(VemroEngine.Ray&,System.Single,System.Int32)",
    "VemroEngine.Physics2D::INTERNAL_CALL_Internal_OverlapPoint(VemroEngine.Vector2&,VemroEngine."
    "ContactFilter2D&)",
    "VemroEngine.Physics2D::INTERNAL_CALL_Internal_OverlapPointAll(VemroEngine.Vector2&,VemroEngine."
    "ContactFilter2D&)",
    "VemroEngine.Physics2D::INTERNAL_CALL_Internal_Raycast(VemroEngine.Vector2&,VemroEngine.Vector2&,System."
    "Single,VemroEngine.ContactFilter2D&,VemroEngine.RaycastHit2D&)",
    "VemroEngine.Physics2D::INTERNAL_CALL_Internal_RaycastNonAlloc(VemroEngine.Vector2&,VemroEngine.Vector2&,"
    "System.Single,VemroEngine.ContactFilter2D&,VemroEngine.RaycastHit2D[])",
    "VemroEngine.Physics2D::get_queriesHitTriggers()",
    "VemroEngine.Physics::INTERNAL_CALL_Internal_CapsuleCast(VemroEngine.Vector3&,VemroEngine.Vector3&,"
    "System.Single,VemroEngine.Vector3&,VemroEngine.RaycastHit&,System.Single,System.Int32,VemroEngine."
    "QueryTriggerInteraction)",
    "VemroEngine.Physics::INTERNAL_CALL_Internal_Raycast(VemroEngine.Vector3&,VemroEngine.Vector3&,"
    "VemroEngine.RaycastHit&,System.Single,System.Int32,VemroEngine.QueryTriggerInteraction)",
    "VemroEngine.Physics::INTERNAL_CALL_Internal_RaycastTest(VemroEngine.Vector3&,VemroEngine.Vector3&,"
    "System.Single,System.Int32,VemroEngine.QueryTriggerInteraction)",
    "VemroEngine.Physics::INTERNAL_CALL_RaycastAll(VemroEngine.Vector3&,VemroEngine.Vector3&,System.Single,"
    "System.Int32,VemroEngine.QueryTriggerInteraction)",
};

TEST(ScriptApiWrappers, EveryWrapperOfTheEngineApiResolves)
{
    RegisterAllInternalCalls();
    RegisterPlatformInternalCalls();
    std::set<std::string> seen;
    size_t count = 0;
    for (const VemroEngine::InternalCallSlotRecord* slot = VemroEngine::FirstInternalCallSlot();
         slot != nullptr; slot = slot->next)
    {
        const std::string name = slot->fullName;
        if (name.rfind("FrameTests.", 0) == 0)
            continue;
        ++count;
        EXPECT_TRUE(seen.insert(name).second) << "two slots for " << name;
        if (kNativeSideToCome.count(name) != 0)
            continue;
        EXPECT_NE(morlat_codegen_resolve_icall(slot->fullName), nullptr) << name;
        // Release builds call through a mismatched signature unchecked: every registration must
        // match its wrapper's function type.
        const std::type_info* registered = nullptr;
        morlat::ResolveInternalCall(slot->fullName, &registered);
        if (registered != nullptr)
        {
            EXPECT_EQ(*registered, *slot->type) << name;
        }
    }
    EXPECT_GE(count, 4u);
    // Every name the list excuses is a wrapper's, so the list cannot hide a misspelt slot.
    for (const std::string& name : kNativeSideToCome)
        EXPECT_EQ(seen.count(name), 1u) << name;
    EXPECT_EQ(seen.count("VemroEngine.DebugLogHandler::Internal_Log(VemroEngine.LogType,System.String,"
                         "VemroEngine.Object)"),
              1u);
}

std::vector<int> gLogTypes;
std::string gLogText;
void RecordLogType(const core::string& message, const core::string&, LogType type, bool)
{
    gLogTypes.push_back(int(type));
    gLogText += message.c_str();
}

TEST(ScriptApiDebug, TheThreeLogMethodsLogWithTheirTypes)
{
    RegisterAllInternalCalls();
    GetGlobalCallbacks().logMessage.Register(&RecordLogType);
    LogCapture log;
    gLogTypes.clear();
    gLogText.clear();
    VemroEngine::Debug::Log(morlat::Ref<System::Object>(System::String::FromUtf8("pitch").Get()));
    VemroEngine::Debug::LogWarning(morlat::Ref<System::Object>(System::String::FromUtf8("balk").Get()));
    VemroEngine::Debug::LogError(nullptr);
    GetGlobalCallbacks().logMessage.Unregister(&RecordLogType);
    EXPECT_EQ(gLogTypes, (std::vector<int>{LogType_Log, LogType_Warning, LogType_Error}));
    const std::string text = gLogText;
    EXPECT_NE(text.find("pitch"), std::string::npos);
    EXPECT_NE(text.find("balk"), std::string::npos);
    EXPECT_NE(text.find("Null"), std::string::npos);
}

TEST(StackTraceUtility, TheInnermostExceptionGivesTheMessageAndItsTraceComesFirst)
{
    auto innermost = morlat::New<System::InvalidOperationException>(MORLAT_LITERAL(u"   "));
    innermost->_stackTraceString = MORLAT_LITERAL(u"Game.Ball:Fly()");
    auto middle = morlat::New<System::ArgumentException>(MORLAT_LITERAL(u"bad pitch"), innermost);
    middle->_stackTraceString = MORLAT_LITERAL(u"Game.Pitcher:Throw()");
    auto outer = morlat::New<VemroEngine::VemroException>(MORLAT_LITERAL(u"inning over"), middle);
    morlat::Ref<System::String> message;
    morlat::Ref<System::String> stack;
    VemroEngine::StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, stack);
    EXPECT_EQ(message->ToUtf8(), "InvalidOperationException");
    // Innermost trace first; each outer level follows the line that names what it rethrew.
    EXPECT_EQ(stack->ToUtf8(),
              "Game.Ball:Fly()\nRethrow as ArgumentException: bad pitch\nGame.Pitcher:Throw()\n"
              "Rethrow as VemroException: inning over\n\n");

    EXPECT_EQ(VemroEngine::StackTraceUtility::PostprocessStacktrace(nullptr, true)->ToUtf8(), "");

    // The current stack leaves out the utility's own frame.
    morlat::Ref<FrameTeam::Batter> batter = morlat::New<FrameTeam::Batter>();
    int32_t count = 3;
    void* args[] = {&count};
    MorlatException* exception = nullptr;
    morlat_runtime_invoke(morlat_class_get_method_from_name(FrameTeam::Batter::StaticClass(), "Swing", 1),
                          batter.Get(), args, &exception);
    ASSERT_EQ(exception, nullptr);
    EXPECT_EQ(FrameTeam::Batter::seen, "Team.Batter:Swing(Int32)\n");
    EXPECT_EQ(
        VemroEngine::StackTraceUtility::PostprocessStacktrace(MORLAT_LITERAL(u"  \n \n"), true)->ToUtf8(),
        "");
}

} // namespace

#include "TestSupport/ScriptApiMain.h"
