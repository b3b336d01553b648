#include "tools/datafolder/DataFolderBuilder.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "tools/sfbuild/FileWriter.h"
#include "tools/shaderbuild/BuiltinShaderNames.h"

namespace datafolder
{
namespace
{
using sfbuild::TreeNode;
using sfbuild::TreeNodes;
using sfbuild::Value;

using sfbuild::FieldNode;
using sfbuild::kAlignAfter;
using sfbuild::kDescendantAligns;
using sfbuild::kInternal;
using sfbuild::kStringArrayFlags;

// A string field: its node, the character array, its size and its characters.
void AppendString(TreeNodes& nodes, const char* name, uint8_t depth)
{
    nodes.push_back(FieldNode("string", name, -1, depth, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, uint8_t(depth + 1), kStringArrayFlags);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, uint8_t(depth + 2), kInternal));
    nodes.push_back(FieldNode("char", "data", 1, uint8_t(depth + 2), kInternal));
}

// A vector of strings at the given depth; flags are added to the vector node.
void AppendStringVector(TreeNodes& nodes, const char* name, uint8_t depth, uint32_t flags = 0)
{
    nodes.push_back(FieldNode("vector", name, -1, depth, kDescendantAligns | flags));
    TreeNode array = FieldNode("Array", "Array", -1, uint8_t(depth + 1), kDescendantAligns);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, uint8_t(depth + 2)));
    AppendString(nodes, "data", uint8_t(depth + 2));
}

void AppendIntVector(TreeNodes& nodes, const char* name, uint8_t depth, uint32_t flags = 0)
{
    nodes.push_back(FieldNode("vector", name, -1, depth, flags));
    TreeNode array = FieldNode("Array", "Array", -1, uint8_t(depth + 1));
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, uint8_t(depth + 2)));
    nodes.push_back(FieldNode("int", "data", 4, uint8_t(depth + 2)));
}

void AppendGUID(TreeNodes& nodes, const char* name, uint8_t depth)
{
    nodes.push_back(FieldNode("GUID", name, 16, depth));
    for (const char* word : {"data[0]", "data[1]", "data[2]", "data[3]"})
        nodes.push_back(FieldNode("unsigned int", word, 4, uint8_t(depth + 1)));
}

// One column of the quality defaults: the levels a new project starts with, lowest first.
struct LevelValues
{
    const char* name;
    int pixelLightCount, shadows, shadowResolution, shadowCascades;
    double shadowDistance;
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation, reflectionProbes, billboardsFaceCamera;
    double lodBias;
    int particleRaycastBudget;
};
const LevelValues kQualityLevels[] = {
    {"Fastest", 0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, false, false, 0.3, 4},
    {"Fast", 0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, false, false, 0.4, 16},
    {"Simple", 1, 1, 0, 1, 20, 2, 0, 1, 0, 1, false, false, false, false, 0.7, 64},
    {"Good", 2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, true, true, 1.0, 256},
    {"Beautiful", 3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, true, true, 1.5, 1024},
    {"Fantastic", 4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, true, true, 2.0, 4096},
};

Value QualityLevel(const LevelValues& level)
{
    return Value::Fields({
        {"name", Value::Text(level.name)},
        {"pixelLightCount", Value::Int(level.pixelLightCount)},
        {"shadows", Value::Int(level.shadows)},
        {"shadowResolution", Value::Int(level.shadowResolution)},
        {"shadowProjection", Value::Int(1)},
        {"shadowCascades", Value::Int(level.shadowCascades)},
        {"shadowDistance", Value::Real(level.shadowDistance)},
        {"shadowNearPlaneOffset", Value::Real(3)},
        {"shadowCascade2Split", Value::Real(1.0 / 3.0)},
        {"shadowCascade4Split",
         Value::Fields(
             {{"x", Value::Real(1.0 / 15.0)}, {"y", Value::Real(0.2)}, {"z", Value::Real(7.0 / 15.0)}})},
        {"blendWeights", Value::Int(level.blendWeights)},
        {"textureQuality", Value::Int(level.textureQuality)},
        {"anisotropicTextures", Value::Int(level.anisotropicTextures)},
        {"antiAliasing", Value::Int(level.antiAliasing)},
        {"softParticles", Value::Int(level.softParticles)},
        {"softVegetation", Value::Int(level.softVegetation)},
        {"realtimeReflectionProbes", Value::Int(level.reflectionProbes)},
        {"billboardsFaceCameraPosition", Value::Int(level.billboardsFaceCamera)},
        {"vSyncCount", Value::Int(level.vSyncCount)},
        {"lodBias", Value::Real(level.lodBias)},
        {"particleRaycastBudget", Value::Int(level.particleRaycastBudget)},
        {"asyncUploadTimeSlice", Value::Int(2)},
        {"asyncUploadBufferSize", Value::Int(4)},
    });
}

// Any version from the oldest the player accepts on.
const char kBuildSettingsVersion[] = "5.0.0f1";

Value Axis(const std::string& name, const std::string& negative, const std::string& positive,
           const std::string& altNegative, const std::string& altPositive, double gravity, double dead,
           double sensitivity, int snap, int type, int axis)
{
    return Value::Fields({
        {"m_Name", Value::Text(name)},
        {"negativeButton", Value::Text(negative)},
        {"positiveButton", Value::Text(positive)},
        {"altNegativeButton", Value::Text(altNegative)},
        {"altPositiveButton", Value::Text(altPositive)},
        {"gravity", Value::Real(gravity)},
        {"dead", Value::Real(dead)},
        {"sensitivity", Value::Real(sensitivity)},
        {"snap", Value::Int(snap)},
        {"type", Value::Int(type)},
        {"axis", Value::Int(axis)},
    });
}
} // namespace

TreeNodes NumberTree(TreeNodes nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].index = int32_t(i);
    return nodes;
}

TreeNodes TimeManagerTree()
{
    return NumberTree({
        FieldNode("TimeManager", "Base", 16, 0),
        FieldNode("float", "Fixed Timestep", 4, 1),
        FieldNode("float", "Maximum Allowed Timestep", 4, 1),
        FieldNode("float", "m_TimeScale", 4, 1),
        FieldNode("float", "Maximum Particle Timestep", 4, 1),
    });
}

TreeNodes InputManagerTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("InputManager", "Base", -1, 0, kDescendantAligns, 2));
    nodes.push_back(FieldNode("vector", "m_Axes", -1, 1, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, 2, kDescendantAligns);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    nodes.push_back(FieldNode("InputAxis", "data", -1, 3, kDescendantAligns, 3));
    AppendString(nodes, "m_Name", 4);
    AppendString(nodes, "descriptiveName", 4);
    AppendString(nodes, "descriptiveNegativeName", 4);
    AppendString(nodes, "negativeButton", 4);
    AppendString(nodes, "positiveButton", 4);
    AppendString(nodes, "altNegativeButton", 4);
    AppendString(nodes, "altPositiveButton", 4);
    nodes.push_back(FieldNode("float", "gravity", 4, 4));
    nodes.push_back(FieldNode("float", "dead", 4, 4));
    nodes.push_back(FieldNode("float", "sensitivity", 4, 4));
    nodes.push_back(FieldNode("bool", "snap", 1, 4));
    nodes.push_back(FieldNode("bool", "invert", 1, 4, kAlignAfter));
    nodes.push_back(FieldNode("int", "type", 4, 4));
    nodes.push_back(FieldNode("int", "axis", 4, 4));
    nodes.push_back(FieldNode("int", "joyNum", 4, 4));
    return NumberTree(nodes);
}

namespace
{
void AppendSettingsPointer(TreeNodes& nodes, const char* type, const char* name, uint8_t depth)
{
    nodes.push_back(FieldNode(type, name, 12, depth));
    nodes.push_back(FieldNode("int", "m_FileID", 4, uint8_t(depth + 1), kInternal));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, uint8_t(depth + 1), kInternal));
}

void AppendFloats(TreeNodes& nodes, const char* type, const char* name,
                  std::initializer_list<const char*> fields, uint32_t flags)
{
    nodes.push_back(FieldNode(type, name, int32_t(4 * fields.size()), 1, flags));
    // Meta flags of a field hold for what it contains.
    for (const char* field : fields)
        nodes.push_back(FieldNode("float", field, 4, 2, flags));
}

// The player settings' splash logos: each a sprite and a duration, aligned after each element.
void AppendSplashLogos(TreeNodes& nodes)
{
    nodes.push_back(FieldNode("vector", "m_SplashScreenLogos", -1, 1, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, 2, kDescendantAligns);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    nodes.push_back(FieldNode("SplashScreenLogo", "data", 16, 3, kDescendantAligns));
    AppendSettingsPointer(nodes, "PPtr<Sprite>", "logo", 4);
    nodes.push_back(FieldNode("float", "duration", 4, 4, kAlignAfter));
}

void AppendAspectRatios(TreeNodes& nodes)
{
    nodes.push_back(FieldNode("AspectRatios", "m_SupportedAspectRatios", 5, 1, kDescendantAligns));
    for (const char* ratio : {"4:3", "5:4", "16:10", "16:9"})
        nodes.push_back(FieldNode("bool", ratio, 1, 2));
    nodes.push_back(FieldNode("bool", "Others", 1, 2, kAlignAfter));
}

void AppendPointerVector(TreeNodes& nodes, const char* name)
{
    nodes.push_back(FieldNode("vector", name, -1, 1));
    TreeNode array = FieldNode("Array", "Array", -1, 2);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    AppendSettingsPointer(nodes, "PPtr<Object>", "data", 3);
}

void AppendVRSettings(TreeNodes& nodes)
{
    nodes.push_back(FieldNode("VRSettings", "vrSettings", 14, 1, kDescendantAligns | kAlignAfter));
    nodes.push_back(FieldNode("DeviceNone", "none", 0, 2, kAlignAfter));
    nodes.push_back(FieldNode("Google", "cardboard", 5, 2, kDescendantAligns | kAlignAfter));
    nodes.push_back(FieldNode("int", "depthFormat", 4, 3, kAlignAfter));
    nodes.push_back(FieldNode("bool", "enableTransitionView", 1, 3));
    nodes.push_back(FieldNode("Google", "daydream", 5, 2, kDescendantAligns | kAlignAfter));
    nodes.push_back(FieldNode("int", "depthFormat", 4, 3));
    nodes.push_back(FieldNode("bool", "useSustainedPerformanceMode", 1, 3, kAlignAfter));
    nodes.push_back(FieldNode("HoloLens", "hololens", 4, 2, kAlignAfter));
    nodes.push_back(FieldNode("int", "depthFormat", 4, 3));
}

// Meta flag of the cursor's hotspot: a vector value in text forms.
constexpr uint32_t kJsonVector = 0x200000;
} // namespace

TreeNodes PlayerSettingsTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("PlayerSettings", "Base", -1, 0, kDescendantAligns, 11));
    AppendGUID(nodes, "productGUID", 1);
    nodes.push_back(FieldNode("bool", "AndroidProfiler", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("int", "defaultScreenOrientation", 4, 1, 0));
    nodes.push_back(FieldNode("int", "targetDevice", 4, 1, 0));
    nodes.push_back(FieldNode("bool", "useOnDemandResources", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("int", "accelerometerFrequency", 4, 1, kAlignAfter));
    AppendString(nodes, "companyName", 1);
    AppendString(nodes, "productName", 1);
    AppendSettingsPointer(nodes, "PPtr<Texture2D>", "defaultCursor", 1);
    AppendFloats(nodes, "Vector2f", "cursorHotspot", {"x", "y"}, kJsonVector);
    AppendFloats(nodes, "ColorRGBA", "m_SplashScreenBackgroundColor", {"r", "g", "b", "a"}, 0);
    nodes.push_back(FieldNode("bool", "m_ShowVemroSplashScreen", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "m_ShowVemroSplashLogo", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("float", "m_SplashScreenOverlayOpacity", 4, 1, 0));
    nodes.push_back(FieldNode("int", "m_SplashScreenAnimation", 4, 1, 0));
    nodes.push_back(FieldNode("int", "m_SplashScreenLogoStyle", 4, 1, 0));
    nodes.push_back(FieldNode("int", "m_SplashScreenDrawMode", 4, 1, kAlignAfter));
    nodes.push_back(FieldNode("float", "m_SplashScreenBackgroundAnimationZoom", 4, 1, 0));
    nodes.push_back(FieldNode("float", "m_SplashScreenLogoAnimationZoom", 4, 1, 0));
    nodes.push_back(FieldNode("float", "m_SplashScreenBackgroundLandscapeAspect", 4, 1, 0));
    nodes.push_back(FieldNode("float", "m_SplashScreenBackgroundPortraitAspect", 4, 1, 0));
    AppendFloats(nodes, "Rectf", "m_SplashScreenBackgroundLandscapeUvs", {"x", "y", "width", "height"}, 0);
    AppendFloats(nodes, "Rectf", "m_SplashScreenBackgroundPortraitUvs", {"x", "y", "width", "height"}, 0);
    AppendSplashLogos(nodes);
    AppendSettingsPointer(nodes, "PPtr<Texture2D>", "m_SplashScreenBackgroundLandscape", 1);
    AppendSettingsPointer(nodes, "PPtr<Texture2D>", "m_SplashScreenBackgroundPortrait", 1);
    AppendSettingsPointer(nodes, "PPtr<Texture2D>", "m_VirtualRealitySplashScreen", 1);
    AppendSettingsPointer(nodes, "PPtr<Texture2D>", "m_HolographicTrackingLossScreen", 1);
    nodes.push_back(FieldNode("int", "defaultScreenWidth", 4, 1, 0));
    nodes.push_back(FieldNode("int", "defaultScreenHeight", 4, 1, 0));
    nodes.push_back(FieldNode("int", "defaultScreenWidthWeb", 4, 1, 0));
    nodes.push_back(FieldNode("int", "defaultScreenHeightWeb", 4, 1, 0));
    nodes.push_back(FieldNode("int", "m_StereoRenderingPath", 4, 1, 0));
    nodes.push_back(FieldNode("int", "m_ActiveColorSpace", 4, 1, 0));
    nodes.push_back(FieldNode("bool", "m_MTRendering", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "m_MobileMTRendering", 1, 1, kAlignAfter));
    AppendIntVector(nodes, "m_StackTraceTypes", 1);
    nodes.push_back(FieldNode("int", "iosShowActivityIndicatorOnLoading", 4, 1, 0));
    nodes.push_back(FieldNode("int", "androidShowActivityIndicatorOnLoading", 4, 1, 0));
    nodes.push_back(FieldNode("int", "tizenShowActivityIndicatorOnLoading", 4, 1, 0));
    nodes.push_back(FieldNode("int", "iosAppInBackgroundBehavior", 4, 1, 0));
    nodes.push_back(FieldNode("int", "displayResolutionDialog", 4, 1, 0));
    nodes.push_back(FieldNode("bool", "iosAllowHTTPDownload", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "allowedAutorotateToPortrait", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "allowedAutorotateToPortraitUpsideDown", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "allowedAutorotateToLandscapeRight", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "allowedAutorotateToLandscapeLeft", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "useOSAutorotation", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "use32BitDisplayBuffer", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "disableDepthAndStencilBuffers", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("bool", "defaultIsFullScreen", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "defaultIsNativeResolution", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "runInBackground", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "captureSingleScreen", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "muteOtherAudioSources", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "Prepare IOS For Recording", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("int", "deferSystemGesturesMode", 4, 1, 0));
    nodes.push_back(FieldNode("bool", "hideHomeButton", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "submitAnalytics", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "usePlayerLog", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "bakeCollisionMeshes", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "forceSingleInstance", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "resizableWindow", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "useMacAppStoreValidation", 1, 1, kAlignAfter));
    AppendString(nodes, "macAppStoreCategory", 1);
    nodes.push_back(FieldNode("bool", "gpuSkinning", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "graphicsJobs", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "xboxPIXTextureCapture", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "xboxEnableAvatar", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "xboxEnableKinect", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "xboxEnableKinectAutoTracking", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "xboxEnableFitness", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "visibleInBackground", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "allowFullscreenSwitch", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("int", "graphicsJobMode", 4, 1, 0));
    nodes.push_back(FieldNode("int", "macFullscreenMode", 4, 1, 0));
    nodes.push_back(FieldNode("int", "d3d9FullscreenMode", 4, 1, 0));
    nodes.push_back(FieldNode("int", "d3d11FullscreenMode", 4, 1, kAlignAfter));
    nodes.push_back(FieldNode("unsigned int", "xboxSpeechDB", 4, 1, 0));
    nodes.push_back(FieldNode("bool", "xboxEnableHeadOrientation", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("bool", "xboxEnableGuest", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("bool", "xboxEnablePIXSampling", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("bool", "n3dsDisableStereoscopicView", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "n3dsEnableSharedListOpt", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "n3dsEnableVSync", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "ignoreAlphaClear", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("int", "xboxOneResolution", 4, 1, 0));
    nodes.push_back(FieldNode("int", "xboxOneSResolution", 4, 1, 0));
    nodes.push_back(FieldNode("int", "xboxOneXResolution", 4, 1, 0));
    nodes.push_back(FieldNode("int", "xboxOneMonoLoggingLevel", 4, 1, 0));
    nodes.push_back(FieldNode("int", "xboxOneLoggingLevel", 4, 1, 0));
    nodes.push_back(FieldNode("int", "videoMemoryForVertexBuffers", 4, 1, 0));
    nodes.push_back(FieldNode("int", "psp2PowerMode", 4, 1, 0));
    nodes.push_back(FieldNode("bool", "psp2AcquireBGM", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("int", "wiiUTVResolution", 4, 1, 0));
    nodes.push_back(FieldNode("int", "wiiUGamePadMSAA", 4, 1, 0));
    nodes.push_back(FieldNode("bool", "wiiUSupportsNunchuk", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "wiiUSupportsClassicController", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "wiiUSupportsBalanceBoard", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "wiiUSupportsMotionPlus", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "wiiUSupportsProController", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "wiiUAllowScreenCapture", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("int", "wiiUControllerCount", 4, 1, 0));
    AppendAspectRatios(nodes);
    AppendString(nodes, "bundleVersion", 1);
    AppendPointerVector(nodes, "preloadedAssets");
    nodes.push_back(FieldNode("int", "metroInputSource", 4, 1, 0));
    nodes.push_back(FieldNode("bool", "m_HolographicPauseOnTrackingLoss", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "xboxOneDisableKinectGpuReservation", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "xboxOneEnable7thCore", 1, 1, kAlignAfter));
    AppendVRSettings(nodes);
    nodes.push_back(FieldNode("bool", "protectGraphicsMemory", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("bool", "useHDRDisplay", 1, 1, kAlignAfter));
    AppendString(nodes, "cloudProjectId", 1);
    AppendString(nodes, "projectName", 1);
    AppendString(nodes, "organizationId", 1);
    nodes.push_back(FieldNode("bool", "cloudEnabled", 1, 1, 0));
    nodes.push_back(FieldNode("bool", "enableNewInputSystem", 1, 1, 0));
    return NumberTree(nodes);
}

TreeNodes BuildSettingsTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("BuildSettings", "Base", -1, 0, kDescendantAligns));
    for (const char* name : {"scenes", "preloadedPlugins", "enabledVRDevices", "buildTags"})
        AppendStringVector(nodes, name, 1);
    AppendGUID(nodes, "buildGUID", 1);
    for (const char* name : {"hasShadows", "hasSoftShadows", "hasLocalLightShadows", "enableDynamicBatching",
                             "isDebugBuild", "usesOnMouseEvents"})
        nodes.push_back(FieldNode("bool", name, 1, 1));
    nodes.push_back(FieldNode("bool", "hasClusterRendering", 1, 1, kAlignAfter));
    AppendString(nodes, "m_Version", 1);
    AppendString(nodes, "m_AuthToken", 1);
    // The class and script hashes bundles are checked against, and the graphics APIs in order.
    auto hash = [&nodes](const char* name, uint8_t depth)
    {
        nodes.push_back(FieldNode("Hash128", name, 16, depth));
        static const char* const kBytes[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (const char* byte : kBytes)
            nodes.push_back(FieldNode("UInt8", byte, 1, uint8_t(depth + 1)));
    };
    auto map = [&nodes](const char* name, int32_t pairSize)
    {
        nodes.push_back(FieldNode("map", name, -1, 1));
        TreeNode array = FieldNode("Array", "Array", -1, 2);
        array.isArray = 1;
        nodes.push_back(array);
        nodes.push_back(FieldNode("int", "size", 4, 3));
        nodes.push_back(FieldNode("pair", "data", pairSize, 3));
    };
    map("runtimeClassHashes", 20);
    nodes.push_back(FieldNode("int", "first", 4, 4, 4));
    hash("second", 4);
    map("scriptHashes", 32);
    hash("first", 4);
    hash("second", 4);
    nodes.push_back(FieldNode("vector", "m_GraphicsAPIs", -1, 1, 4));
    TreeNode apis = FieldNode("Array", "Array", -1, 2, 4);
    apis.isArray = 1;
    nodes.push_back(apis);
    nodes.push_back(FieldNode("int", "size", 4, 3, 4));
    nodes.push_back(FieldNode("int", "data", 4, 3, 4));
    return NumberTree(nodes);
}

TreeNodes TagManagerTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("TagManager", "Base", -1, 0, kDescendantAligns, 2));
    AppendStringVector(nodes, "tags", 1);
    AppendStringVector(nodes, "layers", 1);
    nodes.push_back(FieldNode("vector", "m_SortingLayers", -1, 1, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, 2, kDescendantAligns);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    nodes.push_back(FieldNode("SortingLayerEntry", "data", -1, 3, kDescendantAligns));
    AppendString(nodes, "name", 4);
    nodes.push_back(FieldNode("unsigned int", "uniqueID", 4, 4));
    return NumberTree(nodes);
}

TreeNodes DelayedCallManagerTree()
{
    return NumberTree({FieldNode("DelayedCallManager", "Base", 0, 0)});
}

TreeNodes GraphicsSettingsTree(int16_t version)
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("GraphicsSettings", "Base", -1, 0, kDescendantAligns, version));
    // Stored with depth-normals before motion vectors.
    for (const char* name :
         {"m_Deferred", "m_DeferredReflections", "m_ScreenSpaceShadows", "m_LegacyDeferred", "m_DepthNormals",
          "m_MotionVectors", "m_LightHalo", "m_LensFlare"})
    {
        nodes.push_back(FieldNode("BuiltinShaderSettings", name, 16, 1));
        nodes.push_back(FieldNode("int", "m_Mode", 4, 2));
        AppendSettingsPointer(nodes, "PPtr<Shader>", "m_Shader", 2);
    }
    auto pointers = [&nodes](const char* type, const char* name)
    {
        nodes.push_back(FieldNode("vector", name, -1, 1));
        TreeNode array = FieldNode("Array", "Array", -1, 2);
        array.isArray = 1;
        nodes.push_back(array);
        nodes.push_back(FieldNode("int", "size", 4, 3));
        AppendSettingsPointer(nodes, type, "data", 3);
    };
    pointers("PPtr<Shader>", "m_AlwaysIncludedShaders");
    pointers("PPtr<ShaderVariantCollection>", "m_PreloadedShaders");
    AppendSettingsPointer(nodes, "PPtr<Material>", "m_SpritesDefaultMaterial", 1);
    AppendSettingsPointer(nodes, "PPtr<MonoBehaviour>", "m_CustomRenderPipeline", 1);
    nodes.push_back(FieldNode("int", "m_TransparencySortMode", 4, 1));
    nodes.push_back(FieldNode("Vector3f", "m_TransparencySortAxis", 12, 1));
    for (const char* axis : {"x", "y", "z"})
        nodes.push_back(FieldNode("float", axis, 4, 2));
    for (const char* tier : {"m_TierSettings_Tier1", "m_TierSettings_Tier2", "m_TierSettings_Tier3"})
    {
        nodes.push_back(FieldNode("TierGraphicsSettings", tier, 15, 1, kDescendantAligns));
        for (const char* name : {"renderingPath", "hdrMode", "realtimeGICPUUsage"})
            nodes.push_back(FieldNode("int", name, 4, 2));
        nodes.push_back(FieldNode("bool", "useCascadedShadowMaps", 1, 2));
        nodes.push_back(FieldNode("bool", "enableLPPV", 1, 2));
        nodes.push_back(FieldNode("bool", "useHDR", 1, 2, kAlignAfter));
    }
    nodes.push_back(FieldNode("bool", "m_LightsUseLinearIntensity", 1, 1));
    nodes.push_back(FieldNode("bool", "m_LightsUseColorTemperature", 1, 1));
    return NumberTree(nodes);
}

Value DefaultGraphicsSettingsValue()
{
    std::vector<std::pair<std::string, Value>> fields;
    for (const char* name :
         {"m_Deferred", "m_DeferredReflections", "m_ScreenSpaceShadows", "m_LegacyDeferred", "m_DepthNormals",
          "m_MotionVectors", "m_LightHalo", "m_LensFlare"})
        fields.emplace_back(name, Value::Fields({{"m_Mode", Value::Int(1)}}));
    fields.emplace_back("m_TransparencySortAxis", Value::Fields({{"z", Value::Real(1.0)}}));
    for (const char* tier : {"m_TierSettings_Tier1", "m_TierSettings_Tier2", "m_TierSettings_Tier3"})
        fields.emplace_back(tier, Value::Fields({{"renderingPath", Value::Int(1)}}));
    return Value::Fields(std::move(fields));
}

TreeNodes QualitySettingsTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("QualitySettings", "Base", -1, 0, kDescendantAligns, 5));
    nodes.push_back(FieldNode("int", "m_CurrentQuality", 4, 1));
    nodes.push_back(FieldNode("vector", "m_QualitySettings", -1, 1, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, 2, kDescendantAligns);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    nodes.push_back(FieldNode("QualitySetting", "data", -1, 3, kDescendantAligns, 2));
    AppendString(nodes, "name", 4);
    for (const char* name :
         {"pixelLightCount", "shadows", "shadowResolution", "shadowProjection", "shadowCascades"})
        nodes.push_back(FieldNode("int", name, 4, 4));
    for (const char* name : {"shadowDistance", "shadowNearPlaneOffset", "shadowCascade2Split"})
        nodes.push_back(FieldNode("float", name, 4, 4));
    nodes.push_back(FieldNode("Vector3f", "shadowCascade4Split", 12, 4));
    for (const char* axis : {"x", "y", "z"})
        nodes.push_back(FieldNode("float", axis, 4, 5));
    for (const char* name : {"blendWeights", "textureQuality", "anisotropicTextures", "antiAliasing"})
        nodes.push_back(FieldNode("int", name, 4, 4));
    nodes.push_back(FieldNode("bool", "softParticles", 1, 4));
    nodes.push_back(FieldNode("bool", "softVegetation", 1, 4, kInternal));
    nodes.push_back(FieldNode("bool", "realtimeReflectionProbes", 1, 4));
    nodes.push_back(FieldNode("bool", "billboardsFaceCameraPosition", 1, 4, kAlignAfter));
    nodes.push_back(FieldNode("int", "vSyncCount", 4, 4));
    nodes.push_back(FieldNode("float", "lodBias", 4, 4));
    for (const char* name : {"maximumLODLevel", "particleRaycastBudget", "asyncUploadTimeSlice"})
        nodes.push_back(FieldNode("int", name, 4, 4));
    nodes.push_back(FieldNode("int", "asyncUploadBufferSize", 4, 4, kAlignAfter));
    nodes.push_back(FieldNode("int", "m_StrippedMaximumLODLevel", 4, 1));
    return NumberTree(nodes);
}

TreeNodes RuntimeInitializeOnLoadManagerTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("RuntimeInitializeOnLoadManager", "Base", -1, 0, kDescendantAligns));
    AppendStringVector(nodes, "m_AssemblyNames", 1);
    AppendStringVector(nodes, "m_NamespaceNames", 1, kAlignAfter);

    nodes.push_back(FieldNode("vector", "m_ClassInfos", -1, 1, kDescendantAligns | kAlignAfter));
    TreeNode array = FieldNode("Array", "Array", -1, 2, kDescendantAligns);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    nodes.push_back(FieldNode("ClassInfo", "data", -1, 3, kDescendantAligns));
    nodes.push_back(FieldNode("int", "m_AssemblyNameIndex", 4, 4));
    nodes.push_back(FieldNode("int", "m_NamespaceIndex", 4, 4, kAlignAfter));
    AppendString(nodes, "m_ClassName", 4);
    nodes[nodes.size() - 4].metaFlags |= kAlignAfter; // the string node itself
    nodes.push_back(FieldNode("int", "m_NumOfMethods", 4, 4));
    nodes.push_back(FieldNode("int", "m_MethodIndex", 4, 4, kAlignAfter));
    nodes.push_back(FieldNode("bool", "m_IsVemroClass", 1, 4, kAlignAfter));

    nodes.push_back(FieldNode("vector", "m_ClassMethodInfos", -1, 1, kDescendantAligns | kAlignAfter));
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    nodes.push_back(FieldNode("ClassMethodInfo", "data", -1, 3, kDescendantAligns));
    nodes.push_back(FieldNode("int", "m_ClassIndex", 4, 4));
    AppendString(nodes, "m_MethodName", 4);
    nodes[nodes.size() - 4].metaFlags |= kAlignAfter; // the string node itself
    nodes.push_back(FieldNode("int", "m_OrderNumber", 4, 4, kAlignAfter));

    AppendIntVector(nodes, "m_BeforeVemroMethodExecutionOrders", 1);
    AppendIntVector(nodes, "m_AfterVemroMethodExecutionOrders", 1);
    AppendIntVector(nodes, "m_BeforeMethodExecutionOrders", 1);
    AppendIntVector(nodes, "m_AfterMethodExecutionOrders", 1, kAlignAfter);
    return NumberTree(nodes);
}

TreeNodes MonoManagerTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("MonoManager", "Base", -1, 0, kDescendantAligns, 2));
    nodes.push_back(FieldNode("set", "m_Scripts", -1, 1));
    TreeNode array = FieldNode("Array", "Array", -1, 2);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    nodes.push_back(FieldNode("PPtr<MonoScript>", "data", 12, 3));
    nodes.push_back(FieldNode("int", "m_FileID", 4, 4, kInternal));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, 4, kInternal));
    AppendStringVector(nodes, "m_AssemblyNames", 1);
    return NumberTree(nodes);
}

TreeNodes PreloadDataTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("PreloadData", "Base", -1, 0, kDescendantAligns));
    AppendString(nodes, "m_Name", 1);
    nodes.push_back(FieldNode("vector", "m_Assets", -1, 1));
    TreeNode array = FieldNode("Array", "Array", -1, 2);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    nodes.push_back(FieldNode("PPtr<Object>", "data", 12, 3));
    nodes.push_back(FieldNode("int", "m_FileID", 4, 4, kInternal));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, 4, kInternal));
    AppendStringVector(nodes, "m_Dependencies", 1);
    return NumberTree(nodes);
}

TreeNodes ScriptMapperTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("ScriptMapper", "Base", -1, 0, kDescendantAligns));
    nodes.push_back(FieldNode("NameToObjectMap", "m_Shaders", -1, 1, kDescendantAligns));
    nodes.push_back(FieldNode("map", "m_ObjectToName", -1, 2, kDescendantAligns));
    TreeNode array = FieldNode("Array", "Array", -1, 3, kDescendantAligns);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 4));
    nodes.push_back(FieldNode("pair", "data", -1, 4, kDescendantAligns));
    nodes.push_back(FieldNode("PPtr<Shader>", "first", 12, 5));
    nodes.push_back(FieldNode("int", "m_FileID", 4, 6, kInternal));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, 6, kInternal));
    AppendString(nodes, "second", 5);
    nodes.push_back(FieldNode("bool", "m_PreloadShaders", 1, 1));
    return NumberTree(nodes);
}

ManagerObject DefaultPreloadData()
{
    ManagerObject preload;
    preload.slot = 0; // path identifier 1
    preload.classID = 150;
    preload.tree = PreloadDataTree();
    return preload;
}

std::vector<ManagerObject> DefaultGlobalManagers()
{
    std::vector<ManagerObject> managers;
    ManagerObject input;
    input.slot = 1;
    input.classID = 13;
    input.tree = InputManagerTree();
    input.value = Value::Fields(
        {{"m_Axes", Value::List({
                        Axis("Horizontal", "left", "right", "a", "d", 3, 0.001, 3, 1, 0, 0),
                        Axis("Vertical", "down", "up", "s", "w", 3, 0.001, 3, 1, 0, 0),
                        Axis("Fire1", "", "left ctrl", "", "mouse 0", 1000, 0.001, 1000, 0, 0, 0),
                        Axis("Submit", "", "return", "", "joystick button 0", 1000, 0.001, 1000, 0, 0, 0),
                        Axis("Cancel", "", "escape", "", "joystick button 1", 1000, 0.001, 1000, 0, 0, 0),
                    })}});
    managers.push_back(input);

    ManagerObject time;
    time.slot = 7;
    time.classID = 5;
    time.tree = TimeManagerTree();
    time.value = Value::Fields({
        {"Fixed Timestep", Value::Real(0.02)},
        {"Maximum Allowed Timestep", Value::Real(1.0 / 3.0)},
        {"m_TimeScale", Value::Real(1.0)},
        {"Maximum Particle Timestep", Value::Real(0.03)},
    });
    managers.push_back(time);

    ManagerObject player;
    player.slot = 0;
    player.classID = 129;
    player.tree = PlayerSettingsTree();
    player.value = Value::Fields({
        {"defaultScreenOrientation", Value::Int(4)},
        {"targetDevice", Value::Int(2)},
        {"accelerometerFrequency", Value::Int(60)},
        {"companyName", Value::Text("DefaultCompany")},
        {"productName", Value::Text("Sample")},
    });
    managers.push_back(player);

    ManagerObject graphics;
    graphics.slot = 6;
    graphics.classID = 30;
    graphics.tree = GraphicsSettingsTree();
    graphics.value = DefaultGraphicsSettingsValue();
    managers.push_back(graphics);

    ManagerObject build;
    build.slot = 10;
    build.classID = 141;
    build.tree = BuildSettingsTree();
    build.value = Value::Fields({
        {"hasShadows", Value::Int(1)},
        {"hasSoftShadows", Value::Int(1)},
        {"hasLocalLightShadows", Value::Int(1)},
        {"enableDynamicBatching", Value::Int(1)},
        {"isDebugBuild", Value::Int(1)},
        {"usesOnMouseEvents", Value::Int(1)},
        {"m_Version", Value::Text(kBuildSettingsVersion)},
    });
    managers.push_back(build);

    ManagerObject quality;
    quality.slot = 11;
    quality.classID = 47;
    quality.tree = QualitySettingsTree();
    std::vector<Value> levels;
    for (const LevelValues& level : kQualityLevels)
        levels.push_back(QualityLevel(level));
    quality.value = Value::Fields({
        {"m_CurrentQuality", Value::Int(5)},
        {"m_QualitySettings", Value::List(levels)},
    });
    managers.push_back(quality);

    ManagerObject tags;
    tags.slot = 2;
    tags.classID = 78;
    tags.tree = TagManagerTree();
    std::vector<Value> layerNames(32, Value::Text(""));
    layerNames[0] = Value::Text("Default");
    layerNames[1] = Value::Text("TransparentFX");
    layerNames[2] = Value::Text("Ignore Raycast");
    layerNames[4] = Value::Text("Water");
    layerNames[5] = Value::Text("UI");
    tags.value = Value::Fields({
        {"tags", Value::List({})},
        {"layers", Value::List(layerNames)},
        {"m_SortingLayers",
         Value::List({Value::Fields({{"name", Value::Text("Default")}, {"uniqueID", Value::Int(0)}})})},
    });
    managers.push_back(tags);

    ManagerObject delayedCalls;
    delayedCalls.slot = 8;
    delayedCalls.classID = 98;
    delayedCalls.tree = DelayedCallManagerTree();
    managers.push_back(delayedCalls);

    // The engine's managed API first: the engine takes its own exception class from it. Then the
    // player's sample scripts.
    ManagerObject scripts;
    scripts.slot = 5;
    scripts.classID = 116;
    scripts.tree = MonoManagerTree();
    scripts.value = Value::Fields({
        {"m_Scripts", Value::List({})},
        {"m_AssemblyNames", Value::List({Value::Text("VemroEngine.dll"), Value::Text("SampleScripts.dll")})},
    });
    managers.push_back(scripts);

    // The sample shader by name, in the built-in resources file (see DefaultResources.h).
    ManagerObject scriptMapper;
    scriptMapper.slot = 4;
    scriptMapper.classID = 94;
    scriptMapper.tree = ScriptMapperTree();
    scriptMapper.value = Value::Fields({
        {"m_Shaders",
         Value::Fields({{"m_ObjectToName",
                         Value::List({Value::Fields({
                             {"first", Value::Fields({{"m_FileID", Value::Int(1)},
                                                      {"m_PathID", Value::Int(kSampleShaderFileID)}})},
                             {"second", Value::Text(kSampleShaderName)},
                         })})}})},
    });
    managers.push_back(scriptMapper);

    ManagerObject initializeOnLoad;
    initializeOnLoad.slot = 19;
    initializeOnLoad.classID = 300;
    initializeOnLoad.tree = RuntimeInitializeOnLoadManagerTree();
    managers.push_back(initializeOnLoad);
    return managers;
}

sfbuild::SerializedFileBuilder MakeGlobalGameManagers(const std::vector<ManagerObject>& managers,
                                                      const Options& options)
{
    std::vector<const ManagerObject*> bySlot;
    for (const ManagerObject& manager : managers)
        bySlot.push_back(&manager);
    // The object table is ordered by path identifier.
    std::sort(bySlot.begin(), bySlot.end(),
              [](const ManagerObject* a, const ManagerObject* b) { return a->slot < b->slot; });

    sfbuild::SerializedFileBuilder builder;
    builder.bigEndian = options.bigEndian;
    builder.hasTypeTrees = options.typeTrees;
    sfbuild::ExternalRecord builtin;
    builtin.pathName = kDefaultResourcesPathName;
    builder.externals.push_back(builtin);
    for (const ManagerObject* manager : bySlot)
    {
        uint32_t typeIndex = 0;
        while (typeIndex < builder.types.size() && builder.types[typeIndex].classID != manager->classID)
            ++typeIndex;
        if (typeIndex == builder.types.size())
        {
            sfbuild::TypeRecord type;
            type.classID = manager->classID;
            if (options.typeTrees)
                type.tree = manager->tree;
            builder.types.push_back(type);
        }
        sfbuild::ObjectRecord object;
        object.pathID = manager->slot + 1;
        object.type = typeIndex;
        object.data = manager->tree.empty()
                          ? std::vector<uint8_t>()
                          : sfbuild::WriteValue(manager->tree, manager->value, options.bigEndian);
        builder.objects.push_back(object);
    }
    return builder;
}

bool WriteDataFolder(const std::string& folder, const std::vector<ManagerObject>& managers,
                     const Options& options)
{
    return sfbuild::WriteFileBytes(folder + "/globalgamemanagers",
                                   MakeGlobalGameManagers(managers, options).Build()) &&
           sfbuild::WriteFileBytes(folder + "/globalgamemanagers.assets",
                                   MakeGlobalGameManagers({DefaultPreloadData()}, options).Build());
}
} // namespace datafolder
