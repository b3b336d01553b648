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
#include "Runtime/content/FileUtilities.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/BuiltinTextures.h"
#include "Runtime/graphics/Cubemap.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/tests/StreamedTextureBytes.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "TestSupport/GLESDrawHarness.h"
#include "TestSupport/TempFolder.h"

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

// The same cube, volume and array with their pixels in a resource file behind 16 other bytes: each
// is read as one block by the upload manager and reaches the device through its own upload, faces
// and slices where the device expects them.
TEST(VolumeTextureDraws, StreamedCubesVolumesAndArraysSampleAsWritten)
{
    SliceDrawScene scene;
    if (!scene.ready)
        GTEST_SKIP() << "no OpenGL ES 3 device on this machine";
    struct Case
    {
        const char* what;
        const TypeRTTI* type;
        const char* program;
        int firstTexel; // of the sampled face or slice
        size_t tail;    // bytes the class stores after its stream record
    };
    const Case cases[] = {
        {"cube, face 0", Cubemap::GetTypeStatic(), kCubePositiveXProgram, 0, 4 + 6 * 12},
        {"cube, face 1", Cubemap::GetTypeStatic(), kCubeNegativeXProgram, 4, 4 + 6 * 12},
        {"volume", Texture3D::GetTypeStatic(), kVolumeSliceProgram, 4, 0},
        {"array", Texture2DArray::GetTypeStatic(), kArrayLayerProgram, 4, 0},
    };
    int serial = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Texture* source = static_cast<Texture*>(Object::Produce(c.type, 0, kMemTexture, kCreateOnMainThread));
        source->Reset();
        uint8_t* pixels = nullptr;
        int texels = 8;
        if (c.type == Cubemap::GetTypeStatic())
        {
            Cubemap& cube = *static_cast<Cubemap*>(source);
            ASSERT_TRUE(cube.InitTexture(2, 2, kTexFormatRGBA32, 0, 6, 1));
            pixels = cube.GetWriteRawImageData();
            texels = 24;
        }
        else if (c.type == Texture3D::GetTypeStatic())
        {
            ASSERT_TRUE(static_cast<Texture3D*>(source)->Init(2, 2, 2, kTexFormatRGBA32, false));
            pixels = static_cast<Texture3D*>(source)->GetData();
        }
        else
        {
            ASSERT_TRUE(static_cast<Texture2DArray*>(source)->Init(2, 2, 2, kTexFormatRGBA32, false));
            pixels = static_cast<Texture2DArray*>(source)->GetData();
        }
        std::vector<uint8_t> file(16, 0xEE);
        for (int i = 0; i < texels; ++i)
        {
            const uint32_t texel = SliceTexel(i % 8 + i / 8);
            std::memcpy(pixels + 4 * i, &texel, 4);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&texel);
            file.insert(file.end(), bytes, bytes + 4);
        }
        source->SetFilterMode(kTexFilterNearest);
        source->SetWrapMode(1);
        const std::string path = vemro_test::TestTempDir() + "slices_" + std::to_string(serial++) + ".resS";
        ASSERT_TRUE(WriteBytesToFile(file.data(), file.size(), path.c_str()));
        const size_t total = size_t(texels) * 4;
        dynamic_array<uint8_t> serialized =
            WriteStreamedTexture(*source, path, 16, uint32_t(total), total, c.tail);
        DeleteObjectInternal(source);

        Texture* loaded = static_cast<Texture*>(Object::Produce(c.type, 0, kMemTexture, kCreateOnMainThread));
        {
            MemoryCacheReader reader(serialized);
            BinaryStreamReader stream(0, reader, 0, serialized.size());
            static_cast<Object&>(*loaded).TransferVirtual(stream);
        }
        loaded->AfterLoadOnLoaderThread();
        ASSERT_NE(loaded->GetPendingUpload().id, 0u);
        loaded->AfterLoad(kAfterLoadIntegrated);
        const std::vector<uint32_t> sampled = scene.Draw(c.program, loaded->GetTextureID());
        ASSERT_EQ(sampled.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(sampled[size_t(i)], SliceTexel(c.firstTexel + i)) << "texel " << i;
        DeleteObjectInternal(loaded);
    }
}
} // namespace
