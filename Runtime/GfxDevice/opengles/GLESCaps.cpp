#include "Runtime/GfxDevice/opengles/GLESCaps.h"

#include <cstdlib>
#include <cstring>

#include "Classes/Vemro/DeviceGeneration.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/utilities/CommandLine.h"
#include "Runtime/platform/SystemInfo.h"

namespace
{
int MinInt(int a, int b) noexcept
{
    return a < b ? a : b;
}

bool LevelIn(int level, int first, int last) noexcept
{
    return level >= first && level <= last;
}

bool Contains(const core::string& text, const char* word) noexcept
{
    return std::strstr(text.c_str(), word) != nullptr;
}

// Splits at blanks into at most four pieces; the fourth holds the whole rest.
int SplitVersionText(const char* text, core::string pieces[4]) noexcept
{
    int count = 0;
    const char* cursor = text;
    while (*cursor != '\0' && count < 4)
    {
        while (*cursor == ' ')
            ++cursor;
        if (*cursor == '\0')
            break;
        if (count == 3)
        {
            pieces[count++] = cursor;
            break;
        }
        const char* end = cursor;
        while (*end != '\0' && *end != ' ')
            ++end;
        pieces[count++] = core::string(cursor, size_t(end - cursor));
        cursor = end;
    }
    return count;
}

void PrintLongText(const char* text) noexcept
{
    // Lines of at most 1023 characters, as the console takes them.
    const size_t length = std::strlen(text);
    for (size_t start = 0; start < length; start += 1023)
    {
        const size_t count = length - start < 1023 ? length - start : 1023;
        PrintfConsole("%.*s\n", int(count), text + start);
    }
}
} // namespace

const char* GetGLLevelDescription(int level, bool clamped) noexcept
{
    static const char* const names[13] = {
        " <OpenGL>",     " <OpenGL ES 2.0>", " <OpenGL ES 3.0>", " <OpenGL ES 3.1>", " <OpenGL ES 3.1 AEP>",
        " <OpenGL 3.2>", " <OpenGL 3.3>",    " <OpenGL 4.0>",    " <OpenGL 4.1>",    " <OpenGL 4.2>",
        " <OpenGL 4.3>", " <OpenGL 4.4>",    " <OpenGL 4.5>"};
    static const char* const clampedNames[13] = {" <OpenGL>",
                                                 " <OpenGL ES 2.0 (no extensions)>",
                                                 " <OpenGL ES 3.0 (no extensions)>",
                                                 " <OpenGL ES 3.1 (no extensions)>",
                                                 " <OpenGL ES 3.1 AEP (no extensions)>",
                                                 " <OpenGL 3.2 (no extensions)>",
                                                 " <OpenGL 3.3 (no extensions)>",
                                                 " <OpenGL 4.0 (no extensions)>",
                                                 " <OpenGL 4.1 (no extensions)>",
                                                 " <OpenGL 4.2 (no extensions)>",
                                                 " <OpenGL 4.3 (no extensions)>",
                                                 " <OpenGL 4.4 (no extensions)>",
                                                 " <OpenGL 4.5 (no extensions)>"};
    if (level < 0 || level > 12)
        level = 0;
    return clamped ? clampedNames[level] : names[level];
}

void InitGLESCaps(GLESApi& api, GraphicsCaps& caps, int& level) noexcept
{
    GraphicsCapsGLES& gles = caps.gles;
    auto ext = [&api](const char* name) { return api.QueryExtension(name); };
    auto integer = [&api](GLenum name) { return api.GetInteger(name); };

    // 1. Version and the level the context can deliver.
    const int requested = level;
    if (requested == 1)
    {
        gles.majorVersion = 2;
        gles.minorVersion = 0;
    }
    else
    {
        gles.majorVersion = integer(GL_MAJOR_VERSION);
        gles.minorVersion = integer(GL_MINOR_VERSION);
        int deliverable;
        if (IsGLLevelDesktop(requested))
        {
            if (gles.majorVersion == 4)
                deliverable = 7 + gles.minorVersion;
            else if (gles.majorVersion == 3)
                deliverable = gles.minorVersion <= 2 ? 5 : 6;
            else
                deliverable = 12;
        }
        else if (gles.majorVersion == 2)
            deliverable = 1;
        else if (gles.majorVersion == 3 && gles.minorVersion == 0)
            deliverable = 2;
        else
            deliverable = 12;
        level = MinInt(requested, deliverable);
    }
    gles.contextLevel = level;
    if (GraphicsCaps* global = GetGraphicsCaps())
        global->gles.contextLevel = level;
    const bool es2 = level == 1;
    const bool es3 = LevelIn(level, 2, 4);
    const bool desktop = IsGLLevelDesktop(level);

    // 2, 3. Shader level and texts.
    caps.defaultVertexChannelMask = 134;
    if (level == 2 || level == 5 || level == 6 || level == 7)
        caps.shaderLevel = 40;
    else if (level == 8 || level == 9)
        caps.shaderLevel = 41;
    else if (level == 3 || level == 4 || LevelIn(level, 10, 12))
        caps.shaderLevel = 50;
    else
        caps.shaderLevel = 30;
    caps.vendorID = 0;
    caps.rendererID = 0;
    caps.vendorString = api.GetDriverString(0);
    caps.rendererString = api.GetDriverString(1);
    caps.versionString = api.GetDriverString(2);
    gles.isClamped = HasCommandLineArgument("force-clamped");
    const bool unclamped = !gles.isClamped;
    caps.driverVersionString = "n/a";
    gles.versionNumber = 0;
    core::string pieces[4];
    const int pieceCount = SplitVersionText(caps.versionString.c_str(), pieces);
    if (pieceCount >= 3 && pieces[0] == "OpenGL" && pieces[1] == "ES")
    {
        gles.versionNumber = std::atoi(pieces[2].c_str());
        if (pieceCount == 4)
            caps.driverVersionString = pieces[3];
    }
    if (pieceCount >= 1 && pieces[0] == "OpenGL")
        caps.deviceVersionString = caps.versionString;
    else
    {
        caps.deviceVersionString = "OpenGL ";
        caps.deviceVersionString += caps.versionString;
    }

    // 4, 5. Clip space and vendor flags.
    caps.usesOpenGLClipSpace = true;
    gles.defaultRenderTextureFormat = 0;
    gles.isPowerVR = Contains(caps.rendererString, "PowerVR");
    gles.isMali = Contains(caps.rendererString, "Mali");
    gles.isAdreno = Contains(caps.rendererString, "Adreno");
    gles.isTegra = Contains(caps.rendererString, "Tegra");
    gles.isIntel = Contains(caps.rendererString, "Intel");
    gles.isNVIDIA = Contains(caps.rendererString, "NVIDIA");
    gles.isAMD = Contains(caps.rendererString, "AMD") || Contains(caps.rendererString, "ATI");
    gles.isVivante = Contains(caps.vendorString, "Vivante");
    caps.hasNonFullscreenClear = false;
    gles.isPowerVR = true; // every GPU of the phone is treated as a PowerVR part
    caps.preferClearOverLoad = true;
    caps.skipOpaqueDistanceSortByDefault = true;
    gles.invalidateDontCareAttachments = gles.isAdreno;
    gles.clearDontCareAttachments = gles.isPowerVR || gles.isMali;

    // 6.
    gles.hasRenderToMipmap = es2 ? ext("GL_OES_fbo_render_mipmap") : true;
    caps.videoMemoryMB = float(VideoMemoryMBForSystemMemory(GetSystemMemoryMB()));
    caps.hasStereo = desktop && integer(GL_STEREO) == 1;
    // A capability is on only when its functions are there.
    gles.hasDebugLabel = ext("GL_EXT_debug_label") && api.gl.glLabelObjectEXT != nullptr &&
                         api.gl.glGetObjectLabelEXT != nullptr;
    gles.hasDepthNonlinear = unclamped && ext("GL_NV_depth_nonlinear");
    gles.hasCoverageSample = unclamped && ext("GL_NV_coverage_sample");

    // 7. Compute.
    caps.hasComputeShaders =
        LevelIn(level, 10, 12) || level == 3 || level == 4 ||
        (unclamped && ext("GL_ARB_compute_shader") && ext("GL_ARB_shader_image_load_store") &&
         ext("GL_ARB_shader_storage_buffer_object"));
    if (caps.hasComputeShaders)
    {
        gles.maxShaderStorageBufferBindings = MinInt(integer(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        gles.maxAtomicCounterBufferBindings = MinInt(integer(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
        caps.maxRandomWriteTargets = MinInt(gles.maxShaderStorageBufferBindings, integer(GL_MAX_IMAGE_UNITS));
    }
    else
        caps.maxRandomWriteTargets = 0;

    // 8.
    gles.hasDrawIndirect =
        LevelIn(level, 7, 12) || LevelIn(level, 3, 4) || (unclamped && ext("GL_ARB_draw_indirect"));
    gles.hasDrawBaseVertex = (desktop || (unclamped && (ext("GL_EXT_draw_elements_base_vertex") ||
                                                        ext("GL_OES_draw_elements_base_vertex") ||
                                                        ext("GL_ARB_draw_elements_base_vertex")))) &&
                             api.gl.glDrawElementsBaseVertex != nullptr;

    // 9. Console.
    PrintfConsole("Renderer: %s\n", caps.rendererString.c_str());
    PrintfConsole("Vendor:   %s\n", caps.vendorString.c_str());
    PrintfConsole("Version:  %s\n", caps.versionString.c_str());
    PrintfConsole("GLES:     %d\n", gles.versionNumber);
    const core::string extensions = api.GetExtensionsString();
    if (extensions.empty())
        PrintfConsole("glGetString(GL_EXTENSIONS) - failure");
    else
        PrintLongText(extensions.c_str());

    // 10, 11.
    gles.defaultBufferTarget = desktop || es3 || (unclamped && ext("GL_ARB_copy_buffer")) ? 2 : 1;
    caps.hasMultiSampleAutoResolve = unclamped && (ext("GL_EXT_multisampled_render_to_texture") ||
                                                   ext("GL_IMG_multisampled_render_to_texture"));
    caps.hasMultiSample =
        LevelIn(level, 2, 12) || caps.hasMultiSampleAutoResolve ||
        (unclamped && (ext("GL_ARB_framebuffer_object") || ext("GL_APPLE_framebuffer_multisample") ||
                       (ext("GL_NV_framebuffer_multisample") && ext("GL_NV_framebuffer_blit"))));
    if (caps.hasMultiSample || caps.hasMultiSampleAutoResolve)
    {
        gles.maxSamples = ext("GL_IMG_multisampled_render_to_texture") ? integer(GL_MAX_SAMPLES_IMG)
                                                                       : integer(GL_MAX_SAMPLES);
        if (gles.maxSamples == 0)
        {
            caps.hasMultiSample = false;
            caps.hasMultiSampleAutoResolve = false;
            gles.maxSamples = 1;
        }
    }
    else
        gles.maxSamples = 1;
    // Bit n of a render texture's sample mask stands for n samples: every power of two up to the
    // driver's maximum, for every colour and depth format.
    uint32_t sampleMask = 0;
    for (int32_t count = 1; count <= gles.maxSamples && count <= 16; count *= 2)
        sampleMask |= 1u << count;
    for (uint32_t& counts : caps.renderTextureSampleCounts)
        counts = sampleMask;

    // 12 - 14.
    gles.hasTextureSRGBDecode = unclamped && ext("GL_EXT_texture_sRGB_decode");
    caps.hasSRGBReadWrite =
        desktop || es3 || (es2 && unclamped && ext("GL_EXT_sRGB") && ext("GL_EXT_pvrtc_sRGB"));
    caps.hasMipLevelBias = desktop;
    gles.hasTextureMaxLevel = !es2 || ext("GL_APPLE_texture_max_level");
    caps.hasMipMaxLevel = gles.hasTextureMaxLevel;
    gles.isNotES2 = level != 1;
    if (desktop || es3)
        caps.npotTextureSupport = 2;
    else
        caps.npotTextureSupport =
            unclamped && (ext("GL_OES_texture_npot") || ext("GL_ARB_texture_non_power_of_two")) ? 2 : 1;

    // 15. Texture storage.
    if (LevelIn(level, 9, 12) || es3)
        gles.hasTextureStorage = true;
    else if (gles.isClamped)
        gles.hasTextureStorage = false;
    else if (ext("GL_ARB_texture_storage"))
        gles.hasTextureStorage = true;
    else if (!ext("GL_EXT_texture_storage"))
        gles.hasTextureStorage = false;
    else if (es2 && !ext("GL_APPLE_texture_max_level"))
        gles.hasTextureStorage = gles.versionNumber > 2;
    else
        gles.hasTextureStorage = true;
    if (gles.hasTextureStorage && api.gl.glTexStorage2D == nullptr)
        gles.hasTextureStorage = false;

    // 16, 17.
    if (gles.isClamped)
    {
        caps.hasSparseTextures = 0;
        gles.hasTextureBuffer = LevelIn(level, 10, 12);
    }
    else
    {
        caps.hasSparseTextures = (ext("GL_ARB_sparse_texture") || ext("GL_EXT_sparse_texture")) ? 1 : 0;
        gles.hasTextureBuffer =
            LevelIn(level, 10, 12) || (LevelIn(level, 3, 4) && ext("GL_EXT_texture_buffer"));
    }
    if (Contains(caps.rendererString, "Radeon HD 2") || Contains(caps.rendererString, "Radeon HD 3") ||
        Contains(caps.rendererString, "Radeon HD 4"))
        gles.textureSwizzleSupport = 0;
    else if (LevelIn(level, 2, 4) || LevelIn(level, 6, 12))
        gles.textureSwizzleSupport = 2;
    else if (level == 5)
        gles.textureSwizzleSupport = 1;
    else if (unclamped)
    {
        if (ext("GL_ARB_texture_swizzle") || ext("GL_EXT_texture_swizzle"))
            gles.textureSwizzleSupport = 2;
        else if (ext("GL_APPLE_texture_format_BGRA8888") || ext("GL_EXT_texture_format_BGRA8888") ||
                 ext("GL_IMG_texture_format_BGRA8888"))
            gles.textureSwizzleSupport = 1;
        else
            gles.textureSwizzleSupport = 0;
    }
    else
        gles.textureSwizzleSupport = 0;

    // 18, 19.
    gles.isES = !desktop;
    caps.has3DTextures = es2 ? ext("GL_OES_texture_3D") : true;
    caps.has2DArrayTextures = !gles.isVivante && LevelIn(level, 2, 12);
    caps.hasCubeArrayTextures = LevelIn(level, 7, 12) || (unclamped && ext("GL_ARB_texture_cube_map_array"));
    gles.hasDirectStateAccess =
        level == 12 ||
        (unclamped && (ext("GL_EXT_direct_state_access") || ext("GL_ARB_direct_state_access")));
    gles.hasCopyImage =
        LevelIn(level, 10, 12) || level == 4 ||
        (unclamped && (ext("GL_ARB_copy_image") || ext("GL_OES_copy_image") || ext("GL_EXT_copy_image")));
    caps.hasHalfFloatFiltering =
        !es2 || ext("GL_OES_texture_half_float_linear") || ext("GL_ARB_texture_float");
    caps.hasFloatFiltering = desktop || ext("GL_OES_texture_float_linear") || ext("GL_ARB_texture_float");
    caps.hasDepthFiltering = !LevelIn(level, 1, 4);
    gles.useDesktopContextFlag = desktop ? HasCommandLineArgument("force-desktop-glcontext") : true;
    gles.hasSamplerObjects = LevelIn(level, 6, 12) || es3 || (unclamped && ext("GL_ARB_sampler_objects"));

    // 20. Limits, never more than the API layer's shadow holds.
    caps.maxTextureUnits = MinInt(integer(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    gles.hasVertexTextures = integer(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0 ? 1 : 0;
    caps.maxTextureSize = integer(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = integer(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxTextureArraySlices = caps.has2DArrayTextures ? integer(GL_MAX_ARRAY_TEXTURE_LAYERS) : 1;
    caps.maxAnisoLevel = unclamped && (ext("GL_EXT_texture_filter_anisotropic") ||
                                       ext("WEBKIT_EXT_texture_filter_anisotropic"))
                             ? integer(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
                             : 1;
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1;
    caps.copyTextureSupport = gles.hasCopyImage ? 31 : 0;

    // 21 - 25.
    if (!desktop)
    {
        int red = 0, green = 0, blue = 0;
        api.QueryFramebufferBits(red, green, blue);
        if (red == 5 && green == 6 && blue == 5)
            gles.defaultRenderTextureFormat = 4;
    }
    caps.hasMipmaps = true;
    caps.hasRenderTo3DTextures = caps.has3DTextures && caps.has2DArrayTextures;
    gles.noDepthCubeMaps = es2 && gles.isAdreno && !ext("GL_OES_depth_texture_cube_map");
    caps.hasDepthTextures = !es2 || ext("GL_OES_depth_texture") || ext("GL_GOOGLE_depth_texture") ||
                            ext("WEBGL_depth_texture") || ext("GL_WEBGL_depth_texture") ||
                            ext("GL_ARB_depth_texture");
    gles.hasPackedDepthStencil =
        LevelIn(level, 2, 12) || ext("GL_OES_packed_depth_stencil") || ext("GL_EXT_packed_depth_stencil");
    caps.hasStencilInDepthTexture =
        caps.hasDepthTextures && !gles.noDepthCubeMaps && gles.hasPackedDepthStencil;
    gles.hasInvalidateFramebuffer =
        LevelIn(level, 10, 12) || es3 ||
        (unclamped && (ext("GL_ARB_invalidate_subdata") || ext("GL_EXT_discard_framebuffer")));
    if (desktop)
        gles.hasBlitFramebuffer = gles.hasMultisampleResolve = true;
    else if (es3 || gles.isClamped)
    {
        gles.hasBlitFramebuffer = LevelIn(level, 2, 4);
        gles.hasMultisampleResolve = gles.hasBlitFramebuffer || ext("GL_APPLE_framebuffer_multisample");
    }
    else if (ext("GL_NV_framebuffer_blit") && ext("GL_NV_read_buffer"))
        gles.hasBlitFramebuffer = gles.hasMultisampleResolve = true;
    else
    {
        gles.hasBlitFramebuffer = ext("GL_ARB_framebuffer_blit");
        gles.hasMultisampleResolve = gles.hasBlitFramebuffer || ext("GL_APPLE_framebuffer_multisample");
    }
    gles.hasBlitScaled = unclamped && ext("GL_EXT_framebuffer_multisample_blit_scaled");
    gles.framebufferTarget =
        gles.hasMultisampleResolve && gles.isVivante ? int(GL_DRAW_FRAMEBUFFER) : int(GL_FRAMEBUFFER);
    gles.hasDrawBuffers = LevelIn(level, 2, 12) || ext("WEBGL_draw_buffers") ||
                          (ext("GL_NV_draw_buffers") && ext("GL_NV_fbo_color_attachments"));
    gles.hasDepth24 = es2 ? ext("GL_OES_depth24") : true;
    if (gles.hasDrawBuffers)
    {
        const int attachments = integer(GL_MAX_COLOR_ATTACHMENTS);
        caps.maxRenderTargets = attachments < 1 ? 1 : MinInt(attachments, 8);
    }
    else
        caps.maxRenderTargets = 1;
    caps.npotRenderTextureSupport = caps.npotTextureSupport;
    caps.isGLES2 = level == 1;
    caps.encodePointShadowsInColor = LevelIn(level, 1, 4);
    gles.hasReadFormatQuery =
        LevelIn(level, 1, 4) ||
        ((LevelIn(level, 8, 12) || (unclamped && ext("GL_ARB_ES2_compatibility"))) && !gles.isIntel);
    gles.hasClearDepthf =
        (LevelIn(level, 8, 12) || LevelIn(level, 1, 4) || (unclamped && ext("GL_ARB_ES2_compatibility"))) &&
        api.gl.glClearDepthf != nullptr;
    caps.maxRenderTextureSize = integer(GL_MAX_RENDERBUFFER_SIZE);

    // 26. Shadow samplers are an ES 2 extension; every later level samples with compare itself.
    caps.hasShadows = caps.hasShadowCompareSampling = es2 ? ext("GL_EXT_shadow_samplers") : true;

    // 27 - 30.
    gles.hasMapBufferRange =
        (desktop || es3 ||
         (unclamped && (ext("GL_EXT_map_buffer_range") || ext("GL_ARB_map_buffer_range")))) &&
        api.gl.glMapBufferRange != nullptr;
    caps.hasSubAllocatedDynamicVBO = gles.hasMapBufferRange;
    gles.hasCopyBuffer = desktop || es3 || (unclamped && ext("GL_ARB_copy_buffer"));
    caps.hasHalfVertexAttributes = desktop || es3 || (unclamped && ext("GL_OES_vertex_half_float"));
    gles.isES31OrAbove = LevelIn(level, 3, 12);
    caps.activeTier = GetDeviceGeneration() > 17 ? 1 : 0;
    if (es2)
    {
        GLint range[2] = {0, 0};
        GLint precision = 0;
        if (api.gl.glGetShaderPrecisionFormat != nullptr)
            api.gl.glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
        gles.hasHighpFragment = range[0] != 0 || range[1] != 0 || precision != 0;
    }
    else
        gles.hasHighpFragment = true;
    gles.hasShaderTextureLod = es2 ? ext("GL_EXT_shader_texture_lod") : true;
    gles.isES3OrAbove = gles.isES3OrAboveAlso = LevelIn(level, 2, 12);
    if (unclamped && LevelIn(level, 2, 4))
    {
        gles.hasMultiview = ext("GL_OVR_multiview");
        caps.hasMultiviewMultiSampleAutoResolve = ext("GL_OVR_multiview_multisampled_render_to_texture");
    }
    else
        gles.hasMultiview = caps.hasMultiviewMultiSampleAutoResolve = false;
    gles.isVivanteCopy = gles.isVivante;

    // 31. Program types in order of preference.
    gles.programTypeCount = 0;
    auto addProgramType = [&gles](int type) { gles.programTypes[gles.programTypeCount++] = type; };
    if (desktop)
    {
        addProgramType(6);
        if (LevelIn(level, 8, 12))
            addProgramType(7);
        if (LevelIn(level, 10, 12))
            addProgramType(8);
    }
    else if (es2)
        addProgramType(5);
    else
    {
        addProgramType(4);
        if (LevelIn(level, 3, 4))
            addProgramType(3);
        if (level == 4)
            addProgramType(2);
    }
    caps.supportedProgramTypeCount = gles.programTypeCount;
    for (int i = 0; i < gles.programTypeCount; ++i)
        caps.supportedProgramTypes[i] = gles.programTypes[i];

    // 32 - 37.
    if (desktop)
        gles.hasGeometryShaders = true;
    else if (gles.isClamped && level != 4)
        gles.hasGeometryShaders = false;
    else
        gles.hasGeometryShaders =
            ext("GL_ARB_geometry_shader4") || ext("GL_OES_geometry_shader") || ext("GL_EXT_geometry_shader");
    if (LevelIn(level, 7, 12))
        gles.hasTessellationShaders = true;
    else if (gles.isClamped && level != 4)
        gles.hasTessellationShaders = false;
    else
        gles.hasTessellationShaders = ext("GL_ARB_tessellation_shader") ||
                                      ext("GL_OES_tessellation_shader") || ext("GL_EXT_tessellation_shader");
    if (es2)
        gles.maxTransformFeedbackBuffers = 0;
    else if (LevelIn(level, 7, 12) ||
             (LevelIn(level, 5, 6) && unclamped && ext("GL_ARB_transform_feedback3")))
        gles.maxTransformFeedbackBuffers = MinInt(integer(GL_MAX_TRANSFORM_FEEDBACK_BUFFERS), 4);
    else
        gles.maxTransformFeedbackBuffers = 1;
    caps.hasGPUSkinning = false;
    gles.maxVertexUniformComponents =
        es2 ? integer(GL_MAX_VERTEX_UNIFORM_VECTORS) * 4 : integer(GL_MAX_VERTEX_UNIFORM_COMPONENTS);
    gles.hasUniformBuffers = desktop || es3 || (unclamped && ext("GL_ARB_uniform_buffer_object"));
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBlockSize = integer(GL_MAX_UNIFORM_BLOCK_SIZE);
        gles.maxUniformBufferBindings = MinInt(integer(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
    }
    if (desktop)
        caps.hasInstancing = LevelIn(level, 8, 12) && gles.hasUniformBuffers;
    else if (es3)
        caps.hasInstancing = gles.hasUniformBuffers;
    else if (gles.isClamped)
        caps.hasInstancing = false;
    else
        caps.hasInstancing = (ext("GL_NV_draw_instanced") || ext("GL_EXT_draw_instanced") ||
                              ext("GL_ARB_draw_instanced") || ext("ANGLE_instanced_arrays")) &&
                             gles.hasUniformBuffers;
    caps.hasInstancing = caps.hasInstancing && api.gl.glDrawArraysInstanced != nullptr;
    gles.maxVertexAttribs = MinInt(integer(GL_MAX_VERTEX_ATTRIBS), 15);
    gles.isMaliCopy = gles.isMali;

    // 38 - 40.
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendPerRenderTarget = (LevelIn(level, 7, 12) || (desktop && ext("GL_ARB_draw_buffers_blend"))) &&
                                   api.gl.glColorMaski != nullptr;
    caps.hasBlendSubtract = true;
    caps.hasBlendMinMax = es2 ? ext("GL_EXT_blend_minmax") : true;
    caps.hasBlendLogicOps = false;
    caps.hasBlendAdvanced = !(gles.isClamped && level != 4) &&
                            (ext("GL_KHR_blend_equation_advanced") || ext("GL_NV_blend_equation_advanced"));
    caps.hasBlendAdvancedCoherent = unclamped && (ext("GL_KHR_blend_equation_advanced_coherent") ||
                                                  ext("GL_NV_blend_equation_advanced_coherent"));
    gles.isDesktop = desktop;
    const bool disjointTimer =
        !(gles.isNVIDIA || gles.isTegra || gles.isAdreno) && ext("GL_EXT_disjoint_timer_query");
    caps.hasTimerQuery =
        LevelIn(level, 6, 12) ||
        (unclamped && (ext("GL_ARB_timer_query") || ext("GL_NV_timer_query") || disjointTimer));
    gles.hasClipDistance = desktop || (unclamped && ext("GL_EXT_clip_cull_distance"));

    // 41. Texture formats.
    const bool s3tc = desktop || (unclamped && (ext("GL_EXT_texture_compression_s3tc") ||
                                                ext("WEBGL_compressed_texture_s3tc") ||
                                                ext("WEBKIT_WEBGL_compressed_texture_s3tc")));
    const bool rgtc =
        desktop ||
        (unclamped && (ext("GL_ARB_texture_compression_rgtc") || ext("GL_EXT_texture_compression_rgtc")));
    const bool bptc = LevelIn(level, 9, 12) || (unclamped && ext("GL_ARB_texture_compression_bptc"));
    const bool pvrtc =
        unclamped && (ext("GL_IMG_texture_compression_pvrtc") || ext("WEBGL_compressed_texture_pvrtc"));
    const bool atc =
        unclamped && (ext("GL_AMD_compressed_ATC_texture") || ext("GL_ATI_texture_compression_atitc") ||
                      ext("WEBGL_compressed_texture_atc"));
    const bool astc = !(gles.isClamped && level != 4) && (ext("GL_KHR_texture_compression_astc_ldr") ||
                                                          ext("WEBGL_compressed_texture_astc_ldr"));
    const bool etc2 =
        !gles.isAMD &&
        (LevelIn(level, 10, 12) || es3 ||
         (unclamped && (ext("GL_ARB_ES3_compatibility") || ext("WEBGL_compressed_texture_es3"))));
    const bool etc1 =
        unclamped && (ext("GL_OES_compressed_ETC1_RGB8_texture") || ext("WEBGL_compressed_texture_etc1"));
    const bool rg = desktop || es3
                        ? true
                        : (gles.isClamped ? false : (ext("GL_EXT_texture_rg") || ext("GL_ARB_texture_rg")));
    const bool floatTextures =
        desktop || es3 || (unclamped && (ext("GL_OES_texture_float") || ext("GL_ARB_texture_float")));
    const bool halfTextures =
        desktop || es3 || (unclamped && (ext("GL_OES_texture_half_float") || ext("GL_ARB_texture_float")));
    const bool norm16 = LevelIn(level, 1, 4) ? ext("GL_EXT_texture_norm16") : true;
    bool* formats = caps.textureFormatSupport;
    for (int format = 0; format < kGraphicsCapsTextureFormatCount; ++format)
        formats[format] = false;
    formats[1] = formats[3] = formats[4] = formats[7] = formats[13] = formats[21] = true;
    formats[8] = desktop;
    formats[9] = norm16 && gles.textureSwizzleSupport == 2;
    formats[10] = formats[11] = formats[12] = s3tc;
    formats[14] = gles.textureSwizzleSupport != 0;
    formats[15] = formats[16] = halfTextures && rg;
    formats[17] = halfTextures;
    formats[18] = formats[19] = floatTextures && rg;
    formats[20] = floatTextures;
    formats[22] = !es2;
    formats[24] = formats[25] = bptc;
    formats[26] = formats[27] = rgtc;
    for (int format = 30; format <= 33; ++format)
        formats[format] = pvrtc;
    formats[34] = etc2 || etc1;
    formats[35] = formats[36] = atc;
    for (int format = 41; format <= 47; ++format)
        formats[format] = etc2;
    for (int format = 48; format <= 59; ++format)
        formats[format] = astc;

    // 42. Random-write formats.
    for (bool& supported : caps.randomWriteFormatSupport)
        supported = false;
    if (caps.hasComputeShaders)
    {
        for (int format : {0, 2, 11, 14, 17, 19})
            caps.randomWriteFormatSupport[format] = true;
        if (desktop)
            for (int format : {8, 12, 13, 15, 16, 18})
                caps.randomWriteFormatSupport[format] = true;
    }
    caps.glesLevel = es2 ? 2 : 3;
}

bool ProbeRenderTextureFormat(GLESApi& api, GraphicsCaps& caps, int renderTextureFormat) noexcept
{
    const int formatIndex = api.GetTranslation().GetRenderTextureFormatIndex(renderTextureFormat, false);
    if (formatIndex <= 0)
        return false;
    uint32_t texture = api.CreateTexture(GL_TEXTURE_2D, formatIndex, 1, 16, 16);
    uint32_t framebuffer = api.CreateFramebuffer();
    const uint64_t context = api.GetCurrentContext();
    api.BindFramebuffer(0, framebuffer, context);
    const GLenum target =
        GLenum(caps.gles.framebufferTarget != 0 ? caps.gles.framebufferTarget : GL_FRAMEBUFFER);
    api.gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = api.gl.glCheckFramebufferStatus(target) == GL_FRAMEBUFFER_COMPLETE;
    api.BindFramebuffer(0, 0, context);
    api.DeleteTexture(texture);
    api.DeleteFramebuffer(framebuffer, context);
    return complete;
}

void InitRenderTextureFormatSupport(GLESApi& api, GraphicsCaps& caps) noexcept
{
    const GraphicsCapsGLES& gles = caps.gles;
    const int level = gles.contextLevel;
    const bool es2 = level == 1;
    const bool desktop = IsGLLevelDesktop(level);
    const bool es3OrClamped = LevelIn(level, 2, 4) || gles.isClamped;
    auto ext = [&api](const char* name) { return api.QueryExtension(name); };
    auto probe = [&](int format) { return ProbeRenderTextureFormat(api, caps, format); };

    const bool rg = desktop || LevelIn(level, 2, 4)
                        ? true
                        : (gles.isClamped ? false : (ext("GL_EXT_texture_rg") || ext("GL_ARB_texture_rg")));
    const bool floatBuffers = desktop ? true
                              : es3OrClamped
                                  ? LevelIn(level, 2, 4)
                                  : (ext("GL_EXT_color_buffer_float") || ext("GL_ARB_texture_float") ||
                                     ext("WEBGL_color_buffer_float"));
    const bool halfBuffers = desktop ? true
                             : es3OrClamped
                                 ? LevelIn(level, 2, 4)
                                 : (ext("GL_EXT_color_buffer_half_float") || ext("GL_ARB_texture_float"));
    bool packedFloat;
    if (desktop)
        packedFloat = true;
    else if (es3OrClamped)
        packedFloat = LevelIn(level, 2, 4);
    else if (ext("GL_APPLE_color_buffer_packed_float") && ext("GL_APPLE_texture_packed_float"))
        packedFloat = true;
    else
        packedFloat = ext("GL_EXT_packed_float");
    const bool rgb10a2 = es2 ? ext("GL_EXT_texture_type_2_10_10_10_REV") : true;
    const bool norm16 = desktop || ext("GL_EXT_texture_norm16");

    bool* support = caps.renderTextureFormatSupport;
    support[0] = true;
    support[1] = caps.hasDepthTextures;
    support[3] = caps.hasShadowCompareSampling;
    support[4] = probe(4);
    support[5] = probe(5);
    support[6] = probe(6);
    support[12] = rg && floatBuffers && probe(12);
    support[14] = rg && floatBuffers && probe(14);
    support[11] = floatBuffers && probe(11);
    support[13] = rg && halfBuffers && probe(13);
    support[15] = rg && halfBuffers && probe(15);
    support[2] = halfBuffers && probe(2);
    support[8] = rgb10a2 && probe(8);
    for (int format : {17, 18, 19})
        support[format] = !es2 && probe(format);
    support[16] = rg;
    support[10] = support[23] = norm16;
    support[24] = !es2;
    support[25] = rg && support[19];
    support[22] = packedFloat && probe(22);
    support[7] = support[9] = true;
    support[20] = support[21] = false;
}
