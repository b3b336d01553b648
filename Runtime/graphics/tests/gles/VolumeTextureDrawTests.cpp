// A volume, a texture array and a cube uploaded to the OpenGL ES device on Mesa, drawn point-filtered over
// the back buffer with a program that samples one slice or face, and read back: every texel of that slice
// must come back as written.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/BuiltinTextures.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/objects/Object.h"
#include "TestSupport/GLESDrawHarness.h"

namespace
{
// The slice at depth coordinate 0.75 of a two-slice volume, and layer 1 of an array.
const char* const kVolumeSliceProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nprecision highp sampler3D;\n"
    "uniform sampler3D _MainTex;\nin vec2 uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, vec3(uv, 0.75)); }\n#endif\n";
const char* const kArrayLayerProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nprecision highp sampler2DArray;\n"
    "uniform sampler2DArray _MainTex;\nin vec2 uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, vec3(uv, 1.0)); }\n#endif\n";
// The +X face (face 0) and the -X face (face 1) of a cube, each spread over the back buffer.
const char* const kCubePositiveXProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform samplerCube _MainTex;\nin vec2 uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, vec3(1.0, 1.0 - 2.0 * uv.y, "
    "1.0 - 2.0 * uv.x)); }\n#endif\n";
const char* const kCubeNegativeXProgram =
    "#ifdef VERTEX\n#version 300 es\nin vec4 in_POSITION0;\nout vec2 uv;\n"
    "void main() { gl_Position = in_POSITION0; uv = in_POSITION0.xy * 0.5 + 0.5; }\n#endif\n"
    "#ifdef FRAGMENT\n#version 300 es\nprecision highp float;\nuniform samplerCube _MainTex;\nin vec2 uv;\n"
    "out vec4 fragColor;\nvoid main() { fragColor = texture(_MainTex, vec3(-1.0, 1.0 - 2.0 * uv.y, "
    "2.0 * uv.x - 1.0)); }\n#endif\n";
class SliceDrawScene
{
public:
    SliceDrawScene()
    {
        device = VEMRO_NEW(GfxDeviceGLES, kMemGfxDevice)(kGfxRendererOpenGLES3x);
        ready = device->InitAtLevel(4);
        if (!ready)
            return;
        SetGfxDevice(device);
        triangle.Create(*device);
    }
    ~SliceDrawScene()
    {
        if (ready)
            triangle.Release(*device);
        SetGfxDevice(nullptr);
        DeleteWithLabel(device, kMemGfxDevice);
    }

    // The centres of a 2 x 2 grid over the back buffer, bottom row first, RGBA.
    std::vector<uint32_t> Draw(const char* source, TextureID texture)
    {
        CreateGpuProgramOutput output;
        GlslGpuProgramGLES* program = VEMRO_NEW(GlslGpuProgramGLES, kMemGfxDevice)(4, source, output);
        const vemro_test::BackBufferPixels frame =
            vemro_test::DrawTexturedFrame(*device, program, output.parameters, texture, triangle);
        std::vector<uint32_t> texels;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                uint32_t texel;
                std::memcpy(&texel, frame.At(frame.width * (2 * x + 1) / 4, frame.height * (2 * y + 1) / 4),
                            4);
                texels.push_back(texel);
            }
        device->DestroyGpuProgram(program);
        DeleteWithLabel(output.parameters, kMemShader);
        return texels;
    }

    GfxDeviceGLES* device = nullptr;
    bool ready = false;
    vemro_test::FullScreenTriangle triangle;
};

template <class T>
T* MakeSliced()
{
    return static_cast<T*>(Object::Produce(T::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
}

// Texel i of a 2 x 2 x 2 RGBA32 block: distinct opaque colours.
uint32_t SliceTexel(int i)
{
    const uint8_t bytes[4] = {uint8_t(30 * i + 10), uint8_t(200 - 20 * i), uint8_t(i % 2 == 0 ? 50 : 240),
                              255};
    uint32_t texel;
    std::memcpy(&texel, bytes, 4);
    return texel;
}

TEST(VolumeTextureDraws, TheSampledSliceOfAVolumeAndOfAnArrayReadsBackAsWritten)
{
    SliceDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    ASSERT_TRUE(GetGraphicsCaps()->has3DTextures);
    ASSERT_TRUE(GetGraphicsCaps()->has2DArrayTextures);

    Texture3D* volume = MakeSliced<Texture3D>();
    volume->Reset();
    ASSERT_TRUE(volume->Init(2, 2, 2, kTexFormatRGBA32, false));
    Texture2DArray* array = MakeSliced<Texture2DArray>();
    array->Reset();
    ASSERT_TRUE(array->Init(2, 2, 2, kTexFormatRGBA32, false));
    for (int i = 0; i < 8; ++i)
    {
        const uint32_t texel = SliceTexel(i);
        std::memcpy(volume->GetData() + 4 * i, &texel, 4);
        std::memcpy(array->GetData() + 4 * i, &texel, 4);
    }
    for (Texture* texture : {static_cast<Texture*>(volume), static_cast<Texture*>(array)})
    {
        texture->SetFilterMode(kTexFilterNearest);
        texture->SetWrapMode(1);
    }
    volume->Apply(false);
    array->Apply(false);
    EXPECT_TRUE(volume->IsUploaded());
    EXPECT_TRUE(array->IsUploaded());

    const std::vector<uint32_t> fromVolume = scene.Draw(kVolumeSliceProgram, volume->GetTextureID());
    const std::vector<uint32_t> fromArray = scene.Draw(kArrayLayerProgram, array->GetTextureID());
    ASSERT_EQ(fromVolume.size(), 4u);
    ASSERT_EQ(fromArray.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(fromVolume[i], SliceTexel(4 + i)) << "volume texel " << i;
        EXPECT_EQ(fromArray[i], SliceTexel(4 + i)) << "array texel " << i;
    }
    DeleteObjectInternal(volume);
    DeleteObjectInternal(array);
}

TEST(VolumeTextureDraws, EachFaceOfACubeReadsBackAsWrittenInTheDevicesFaceOrder)
{
    SliceDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    Cubemap* cube = MakeSliced<Cubemap>();
    cube->Reset();
    ASSERT_TRUE(cube->InitTexture(2, 2, kTexFormatRGBA32, 0, 6, 1));
    uint8_t* faces = cube->GetWriteRawImageData();
    for (int i = 0; i < 24; ++i)
    {
        const uint32_t texel = SliceTexel(i % 8 + i / 8);
        std::memcpy(faces + 4 * i, &texel, 4);
    }
    cube->SetFilterMode(kTexFilterNearest);
    cube->SetWrapMode(0);
    cube->UploadTexture();
    EXPECT_TRUE(cube->IsUploaded());
    EXPECT_EQ(cube->GetSettings().m_WrapMode, 1);

    const std::vector<uint32_t> positiveX = scene.Draw(kCubePositiveXProgram, cube->GetTextureID());
    const std::vector<uint32_t> negativeX = scene.Draw(kCubeNegativeXProgram, cube->GetTextureID());
    ASSERT_EQ(positiveX.size(), 4u);
    ASSERT_EQ(negativeX.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(positiveX[i], SliceTexel(i)) << "face 0 texel " << i;
        EXPECT_EQ(negativeX[i], SliceTexel(4 + i)) << "face 1 texel " << i;
    }
    DeleteObjectInternal(cube);
}

// The built-in set made on Mesa's device, which has volumes and 2D arrays: the volume, array and
// cube defaults sample as mid grey, and the 3D dither mask is the built-in "_DitherMaskLOD".
TEST(VolumeTextureDraws, TheBuiltinVolumeArrayAndCubeDefaultsSampleMidGrey)
{
    SliceDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    ASSERT_TRUE(GetGraphicsCaps()->has3DTextures);
    ASSERT_TRUE(GetGraphicsCaps()->has2DArrayTextures);
    // The set is made once per process, perhaps on an earlier test's device: its textures go up to
    // this one and the properties are bound on it.
    InitializeBuiltinTextures();
    for (int32_t dimension : {3, 4, 5})
        if (Texture* texture = Texture::FindTextureByID(GetDefaultTextureID(dimension)))
            texture->UploadToGfxDevice();
    SetBuiltinTextureProperties();
    if (Texture* mask =
            Texture::FindTextureByID(scene.device->GetBuiltinParamValues().GetTexEnv(16).textureID))
        mask->UploadToGfxDevice();
    uint32_t grey;
    std::memset(&grey, 128, 4);
    struct Case
    {
        int32_t dimension;
        const char* name;
        const char* program;
    };
    const Case cases[] = {
        {3, "VemroDefault3D", kVolumeSliceProgram},
        {5, "VemroDefault2DArray", kArrayLayerProgram},
        {4, "VemroDefaultCube", kCubePositiveXProgram},
    };
    for (const Case& c : cases)
    {
        const Texture* texture = Texture::FindTextureByID(GetDefaultTextureID(c.dimension));
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_STREQ(texture->GetName(), c.name);
        EXPECT_EQ(texture->GetDimension(), c.dimension);
        EXPECT_EQ(texture->GetHideFlags(), 61) << c.name;
        EXPECT_EQ(GetDefaultTexEnv(c.dimension).textureID, texture->GetTextureID()) << c.name;
        for (uint32_t texel : scene.Draw(c.program, texture->GetTextureID()))
            EXPECT_EQ(texel, grey) << c.name;
    }
    if (!GetGraphicsCaps()->hasCubeArrayTextures)
    {
        EXPECT_EQ(GetDefaultTextureID(6).m_ID, 0u) << "no cube arrays at this level";
    }

    const TexEnvValue& dither = scene.device->GetBuiltinParamValues().GetTexEnv(16);
    const Texture* mask = Texture::FindTextureByID(dither.textureID);
    ASSERT_NE(mask, nullptr);
    EXPECT_STREQ(mask->GetName(), "VemroDitherMask3D");
    EXPECT_EQ(dither.dimension, 3);
    const Texture3D& volume = *static_cast<const Texture3D*>(mask);
    EXPECT_EQ(volume.GetDepth(), 16);
    EXPECT_EQ(volume.GetSettings().m_FilterMode, 0);
    ASSERT_NE(volume.GetData(), nullptr);
    int set = 0;
    for (int i = 0; i < 16; ++i)
        set += volume.GetData()[8 * 16 + i] == 255 ? 1 : 0;
    EXPECT_EQ(set, 9) << "slice 8 holds the middle dither layer";
}
} // namespace
