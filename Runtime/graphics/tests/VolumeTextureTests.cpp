#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>

#include "Runtime/graphics/CubemapArray.h"
#include "Runtime/graphics/Texture2DArray.h"
#include "Runtime/graphics/Texture3D.h"
#include "Runtime/graphics/tests/GraphicsTestSupport.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/LogCapture.h"

namespace
{
template <class T>
class Made
{
public:
    Made()
        : m_Object(static_cast<T*>(Object::Produce(T::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread)))
    {
        m_Object->Reset();
    }
    ~Made() { DeleteObjectInternal(m_Object); }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    T* operator->() const { return m_Object; }
    T& operator*() const { return *m_Object; }

private:
    T* m_Object;
};

// The capability fields these tests change, put back afterwards.
class ScopedVolumeCaps
{
public:
    ScopedVolumeCaps()
        : m_Caps(*GetGraphicsCaps()), m_Npot(m_Caps.npotTextureSupport), m_Arrays(m_Caps.has2DArrayTextures),
          m_Slices(m_Caps.maxTextureArraySlices), m_MaxSize(m_Caps.maxTextureSize)
    {
    }
    ~ScopedVolumeCaps()
    {
        m_Caps.npotTextureSupport = m_Npot;
        m_Caps.has2DArrayTextures = m_Arrays;
        m_Caps.maxTextureArraySlices = m_Slices;
        m_Caps.maxTextureSize = m_MaxSize;
    }
    GraphicsCaps* operator->() { return &m_Caps; }

private:
    GraphicsCaps& m_Caps;
    int32_t m_Npot;
    bool m_Arrays;
    int32_t m_Slices;
    int32_t m_MaxSize;
};

TEST(Texture3DInit, RefusesWhatAVolumeCannotBeWithItsMessage)
{
    struct Case
    {
        int32_t width, height, depth, format;
        bool mipmap;
        int32_t npot;
        const char* error; // null: accepted
    };
    const Case cases[] = {
        {64, 48, 16, kTexFormatRGBA32, false, 1, nullptr},
        {64, 48, 16, kTexFormatRGBA32, true, 1, "NPOT Texture3D is not supported (64x48x16)"},
        {64, 48, 16, kTexFormatRGBA32, false, 0, "NPOT Texture3D is not supported (64x48x16)"},
        {64, 48, 16, kTexFormatRGBA32, true, 2, nullptr},
        {4096, 1, 1, kTexFormatAlpha8, false, 2,
         "Texture3D has out of range width / height / depth (4096x1x1, max allowed 2048)"},
        // A missing side would leave nothing to store and a texel size of 1/0.
        {0, 4, 4, kTexFormatAlpha8, false, 2,
         "Texture3D has out of range width / height / depth (0x4x4, max allowed 2048)"},
        {4, 4, 4, 0, false, 2, "Invalid texture format (0) for Texture3D"},
        {4, 4, 4, kTexFormatDXT1, false, 2, "Texture3D does not support compressed formats (format 10)"},
        {2048, 2048, 128, kTexFormatRGBA32, false, 2,
         "Texture3D (2048x2048x128) is too large, currently up to 2GB is allowed"},
    };
    ScopedVolumeCaps caps;
    for (const Case& c : cases)
    {
        caps->npotTextureSupport = c.npot;
        LogCapture log;
        Made<Texture3D> texture;
        const bool made = texture->Init(c.width, c.height, c.depth, c.format, c.mipmap);
        const std::string text = log.Take();
        EXPECT_EQ(made, c.error == nullptr) << c.width << "x" << c.height << "x" << c.depth << " " << text;
        if (c.error != nullptr)
        {
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
            EXPECT_EQ(texture->GetData(), nullptr);
        }
    }
}

TEST(Texture3DInit, ANewVolumeHoldsItsLevelsFilledWith0xCD)
{
    Made<Texture3D> texture;
    ASSERT_TRUE(texture->Init(8, 4, 2, kTexFormatRGBA32, true));
    // Levels 8x4x2, 4x2x1, 2x1x1, 1x1x1.
    EXPECT_EQ(texture->GetMipmapCount(), 4);
    EXPECT_EQ(texture->GetDataSize(), uint32_t((64 + 8 + 2 + 1) * 4));
    EXPECT_EQ(texture->GetImageCount(), 2);
    EXPECT_EQ(texture->GetDimension(), kTexDim3D);
    for (uint32_t i = 0; i < texture->GetDataSize(); ++i)
        ASSERT_EQ(texture->GetData()[i], 0xCD) << i;
    float x = 0, y = 0;
    texture->GetTexelSize(x, y);
    EXPECT_FLOAT_EQ(x, 1.0f / 8);
    EXPECT_FLOAT_EQ(y, 1.0f / 4);
}

TEST(Texture3DPixels, ALevelIsWrittenAsOneBlockOfItsSlices)
{
    Made<Texture3D> texture;
    ASSERT_TRUE(texture->Init(8, 8, 8, kTexFormatAlpha8, true));
    // Level 1 is 4x4x4: a 4 x 16 block after the 512 bytes of level 0.
    ColorRGBAf colors[64];
    for (int i = 0; i < 64; ++i)
        colors[i] = ColorRGBAf(0, 0, 0, float(i + 1) / 255.0f);
    ASSERT_TRUE(texture->SetPixels(64, colors, 1));
    const uint8_t* data = texture->GetData();
    EXPECT_EQ(data[511], 0xCD) << "level 0 untouched";
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ(data[512 + i], i + 1) << i;
    EXPECT_EQ(data[512 + 64], 0xCD) << "level 2 untouched";

    struct Case
    {
        int32_t count;
        bool colors;
        int32_t mip;
        const char* error; // "" for a silent refusal
    };
    const Case refused[] = {{0, true, 0, ""},
                            {64, false, 0, ""},
                            {64, true, 4, "Invalid mip level"},
                            {64, true, -1, "Invalid mip level"}};
    for (const Case& c : refused)
    {
        LogCapture log;
        EXPECT_FALSE(texture->SetPixels(c.count, c.colors ? colors : nullptr, c.mip)) << c.mip;
        const std::string text = log.Take();
        if (*c.error == '\0')
        {
            EXPECT_TRUE(text.empty()) << text;
        }
        else
        {
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
        }
    }
    Made<Texture3D> empty;
    LogCapture log;
    EXPECT_FALSE(empty->SetPixels(64, colors, 0));
    EXPECT_NE(log.Take().find("Texture has no data"), std::string::npos);
}

TEST(Texture3DPixels, RebuildingMipsAveragesTheLevelAbove)
{
    Made<Texture3D> texture;
    ASSERT_TRUE(texture->Init(2, 2, 2, kTexFormatAlpha8, true));
    uint8_t* data = texture->GetData();
    const uint8_t values[8] = {0, 16, 32, 48, 64, 80, 96, 112};
    std::memcpy(data, values, 8);
    texture->RebuildMipMaps();
    EXPECT_NEAR(data[8], 56, 1);
}

TEST(Texture2DArrayInit, RefusesWhatTheDeviceCannotHoldWithItsMessage)
{
    struct Case
    {
        bool supported;
        int32_t width, height, depth, format;
        const char* error;
    };
    const Case cases[] = {
        {false, 4, 4, 2, kTexFormatRGBA32, "Texture2DArray is not supported on this platform/GPU"},
        {true, 4, 4, 2, 38, "Invalid texture format (38) for Texture2DArray"},
        {true, 0, 4, 2, kTexFormatRGBA32,
         "Texture2DArray has out of range width (got 0 max supported 16384)"},
        {true, 4, 16385, 2, kTexFormatRGBA32,
         "Texture2DArray has out of range height (got 16385 max supported 16384)"},
        {true, 4, 4, 0, kTexFormatRGBA32, "Texture2DArray has out of range depth (got 0 max supported 8)"},
        {true, 4, 4, 9, kTexFormatRGBA32, "Texture2DArray has out of range depth (got 9 max supported 8)"},
        {true, 16384, 16384, 2, kTexFormatRGBA32,
         "Texture2DArray is too large; only support up to 2GB sizes"},
        {true, 4, 4, 8, kTexFormatRGBA32, nullptr},
    };
    ScopedVolumeCaps caps;
    caps->maxTextureSize = 16384;
    caps->maxTextureArraySlices = 8;
    for (const Case& c : cases)
    {
        caps->has2DArrayTextures = c.supported;
        LogCapture log;
        Made<Texture2DArray> texture;
        const bool made = texture->Init(c.width, c.height, c.depth, c.format, false);
        const std::string text = log.Take();
        EXPECT_EQ(made, c.error == nullptr) << text;
        if (c.error != nullptr)
        {
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
        }
    }
}

TEST(Texture2DArrayInit, ANewArrayHoldsItsSlicesFilledWith0xFF)
{
    ScopedVolumeCaps caps;
    caps->has2DArrayTextures = true;
    caps->maxTextureArraySlices = 8;
    Made<Texture2DArray> texture;
    ASSERT_TRUE(texture->Init(4, 2, 3, kTexFormatRGBA32, true));
    // Each slice: 4x2, 2x1, 1x1.
    EXPECT_EQ(texture->GetSliceSize(), uint64_t((8 + 2 + 1) * 4));
    EXPECT_EQ(texture->GetDataSize(), texture->GetSliceSize() * 3);
    EXPECT_EQ(texture->GetDimension(), kTexDim2DArray);
    for (uint64_t i = 0; i < texture->GetDataSize(); ++i)
        ASSERT_EQ(texture->GetData()[i], 0xFF) << i;

    // Each slice's chain is rebuilt from its own level 0.
    uint8_t* data = texture->GetData();
    for (int slice = 0; slice < 3; ++slice)
        std::memset(data + texture->GetSliceSize() * slice, slice * 40, 32);
    texture->RebuildMipMaps();
    for (int slice = 0; slice < 3; ++slice)
        EXPECT_EQ(data[texture->GetSliceSize() * slice + 32], slice * 40) << slice;
}

template <class T>
dynamic_array<uint8_t> Write(T& texture)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(texture).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return bytes;
}

template <class T>
void ReadPlain(T& texture, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    BinaryStreamReader reader(0, source, 0, bytes.size());
    static_cast<Object&>(texture).TransferVirtual(reader);
}

template <class T>
void ReadChecked(T& texture, const TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    MemoryCacheReader source(bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(tree.Root(), 0, bytes.size(), 0, kMemTempAlloc);
    static_cast<Object&>(texture).TransferVirtual(reader);
}

TEST(VolumeTextureLayout, PixelsComeBackThroughBothReaders)
{
    ScopedVolumeCaps caps;
    caps->has2DArrayTextures = true;
    caps->maxTextureArraySlices = 8;
    Made<Texture3D> volume;
    ASSERT_TRUE(volume->Init(4, 2, 2, kTexFormatRGBA32, true));
    for (uint32_t i = 0; i < volume->GetDataSize(); ++i)
        volume->GetData()[i] = uint8_t(i * 7);
    volume->SetWrapMode(1);
    Made<Texture2DArray> array;
    ASSERT_TRUE(array->Init(2, 2, 3, kTexFormatAlpha8, false));
    for (uint64_t i = 0; i < array->GetDataSize(); ++i)
        array->GetData()[i] = uint8_t(i + 3);
    array->SetStoredColorSpaceNoApply(1);

    dynamic_array<uint8_t> volumeBytes = Write(*volume);
    dynamic_array<uint8_t> arrayBytes = Write(*array);
    TypeTree volumeTree, arrayTree;
    GenerateTypeTree(*volume, volumeTree, 0);
    GenerateTypeTree(*array, arrayTree, 0);
    for (bool checked : {false, true})
    {
        Made<Texture3D> readVolume;
        Made<Texture2DArray> readArray;
        if (checked)
        {
            ReadChecked(*readVolume, volumeTree, volumeBytes);
            ReadChecked(*readArray, arrayTree, arrayBytes);
        }
        else
        {
            ReadPlain(*readVolume, volumeBytes);
            ReadPlain(*readArray, arrayBytes);
        }
        ASSERT_EQ(readVolume->GetDataSize(), volume->GetDataSize()) << checked;
        EXPECT_EQ(std::memcmp(readVolume->GetData(), volume->GetData(), volume->GetDataSize()), 0) << checked;
        EXPECT_EQ(readVolume->GetMipmapCount(), volume->GetMipmapCount());
        EXPECT_EQ(readVolume->GetDepth(), 2);
        EXPECT_EQ(readVolume->GetSettings().m_WrapMode, 1);
        ASSERT_EQ(readArray->GetDataSize(), array->GetDataSize()) << checked;
        EXPECT_EQ(readArray->GetSliceSize(), uint64_t(4));
        EXPECT_EQ(std::memcmp(readArray->GetData(), array->GetData(), size_t(array->GetDataSize())), 0);
        EXPECT_EQ(readArray->GetStoredColorSpace(), 1);
    }
}

// Offsets in the written layouts after the empty name's four bytes.
constexpr size_t kVolumeDepthAt = 12, kVolumeMipCountAt = 20;

TEST(VolumeTextureLayout, StoredBytesThatDoNotMatchTheDescriptionAreNotKept)
{
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"a deeper description", kVolumeDepthAt, 3},
        {"a zero depth", kVolumeDepthAt, 0},
        {"more mips than the chain", kVolumeMipCountAt, 9},
        {"a huge depth", kVolumeDepthAt, 0x7fffffff},
    };
    ScopedVolumeCaps caps;
    caps->has2DArrayTextures = true;
    caps->maxTextureArraySlices = 8;
    Made<Texture3D> volume;
    ASSERT_TRUE(volume->Init(4, 4, 2, kTexFormatAlpha8, false));
    Made<Texture2DArray> array;
    ASSERT_TRUE(array->Init(4, 4, 2, kTexFormatAlpha8, false));
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> volumeBytes = Write(*volume);
        dynamic_array<uint8_t> arrayBytes = Write(*array);
        std::memcpy(volumeBytes.data() + c.at, &c.value, 4);
        std::memcpy(arrayBytes.data() + c.at, &c.value, 4);
        LogCapture log;
        Made<Texture3D> readVolume;
        ReadPlain(*readVolume, volumeBytes);
        EXPECT_EQ(readVolume->GetData(), nullptr) << c.what;
        EXPECT_NE(log.Take().find("does not match"), std::string::npos) << c.what;
        Made<Texture2DArray> readArray;
        ReadPlain(*readArray, arrayBytes);
        EXPECT_EQ(readArray->GetData(), nullptr) << c.what;
        EXPECT_EQ(readArray->GetSliceSize(), 0u) << c.what;
        EXPECT_NE(log.Take().find("does not match"), std::string::npos) << c.what;
    }
}

// Volumes of version 1 stored a mip switch in place of the count.
struct VolumeV1
{
    int32_t width = 4, height = 2, depth = 2, format = kTexFormatAlpha8;
    bool mipMap = true;
    uint32_t dataSize = 16 + 2 + 1;
    GLTextureSettings settings;
    bool readable = true;
    uint8_t pixels[19] = {};
    StreamingInfo stream;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        core::string name;
        transfer.Transfer(name, "m_Name");
        transfer.SetVersion(1);
        transfer.Transfer(width, "m_Width");
        transfer.Transfer(height, "m_Height");
        transfer.Transfer(depth, "m_Depth");
        transfer.Transfer(format, "m_Format");
        transfer.Transfer(mipMap, "m_MipMap");
        transfer.Align();
        transfer.Transfer(dataSize, "m_DataSize");
        transfer.Transfer(settings, "m_TextureSettings");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Align();
        uint32_t count = mipMap ? 19u : 16u;
        transfer.TransferTypelessData(count, "image data");
        transfer.TransferTypelessDataBytes(count, pixels);
        transfer.TransferStreamingInfo(stream, "m_StreamData");
    }
};

TEST(VolumeTextureLayout, AVersionOneMipSwitchBecomesTheFullChainOrOneLevel)
{
    for (bool mipMap : {true, false})
    {
        VolumeV1 old;
        old.mipMap = mipMap;
        for (uint8_t i = 0; i < 19; ++i)
            old.pixels[i] = uint8_t(i + 1);
        TypeTree tree;
        {
            TypeTreeGenerator generator(0, tree, &old, sizeof(old));
            generator.BeginTransfer("Base", "Texture3D", nullptr, 0);
            old.Transfer(generator);
            generator.EndTransfer();
        }
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        MemoryCacheWriter sink(bytes);
        BinaryStreamWriter writer(0, sink);
        old.Transfer(writer);
        ASSERT_TRUE(writer.CompleteWriting());
        Made<Texture3D> volume;
        ReadChecked(*volume, tree, bytes);
        EXPECT_EQ(volume->GetMipmapCount(), mipMap ? 3 : 1);
        ASSERT_EQ(volume->GetDataSize(), mipMap ? 19u : 16u);
        EXPECT_EQ(volume->GetData()[15], 16);
    }
}

TEST(VolumeTextureClasses, RegisterOverTheirStandInsBelowTheTextureBase)
{
    for (const TypeRTTI* type : {Texture3D::GetTypeStatic(), Texture2DArray::GetTypeStatic()})
    {
        EXPECT_FALSE(GetTypeManager().IsProvisionalType(type->persistentTypeID)) << type->className;
        EXPECT_EQ(ClassIDToRTTI(type->persistentTypeID), type);
        EXPECT_TRUE(type->IsDerivedFrom(Texture::GetTypeStatic())) << type->className;
    }
}
} // namespace

namespace
{
TEST(CubemapArrayInit, RefusesWhatTheDeviceCannotHoldWithItsMessage)
{
    struct Case
    {
        bool supported;
        int32_t width, height, count, format;
        bool mips;
        const char* error;
    };
    const Case cases[] = {
        {false, 4, 4, 1, kTexFormatRGBA32, false, "TextureCubeArray is not supported on this platform/GPU"},
        {true, 4, 4, 1, 0, false, "Invalid texture format (0) for TextureCubeArray"},
        {true, 0, 4, 1, kTexFormatRGBA32, false,
         "TextureCubeArray has out of range width (got 0 max supported 8192)"},
        {true, 4, 8193, 1, kTexFormatRGBA32, false,
         "TextureCubeArray has out of range height (got 8193 max supported 8192)"},
        {true, 4, 4, 0, kTexFormatRGBA32, false,
         "TextureCubeArray has out of range cubemap count (got 0 max supported 341)"},
        {true, 4, 4, 342, kTexFormatRGBA32, false,
         "TextureCubeArray has out of range cubemap count (got 342 max supported 341)"},
        {true, 4096, 4096, 8, kTexFormatRGBA32, true,
         "TextureCubeArray is too large; only support up to 2GB sizes"},
        {true, 4, 2, 341, kTexFormatRGBA32, false, nullptr},
    };
    ScopedVolumeCaps caps;
    caps->maxTextureSize = 8192;
    caps->maxTextureArraySlices = 2048;
    const bool cubeArrays = GetGraphicsCaps()->hasCubeArrayTextures;
    for (const Case& c : cases)
    {
        GetGraphicsCaps()->hasCubeArrayTextures = c.supported;
        LogCapture log;
        Made<CubemapArray> texture;
        const bool made = texture->InitTexture(c.width, c.height, c.count, c.format, c.mips);
        const std::string text = log.Take();
        EXPECT_EQ(made, c.error == nullptr) << text;
        if (c.error != nullptr)
        {
            EXPECT_NE(text.find(c.error), std::string::npos) << text;
        }
    }
    GetGraphicsCaps()->hasCubeArrayTextures = cubeArrays;
}

TEST(CubemapArrayInit, ANewCubeArrayHoldsSquareFacesFilledWith0xFFAndComesBackThroughTheReaders)
{
    const bool cubeArrays = GetGraphicsCaps()->hasCubeArrayTextures;
    GetGraphicsCaps()->hasCubeArrayTextures = true;
    ScopedVolumeCaps caps;
    caps->maxTextureArraySlices = 12;
    Made<CubemapArray> texture;
    // The height is only checked: the faces are width x width.
    ASSERT_TRUE(texture->InitTexture(4, 2, 2, kTexFormatAlpha8, true));
    EXPECT_EQ(texture->GetFaceSize(), uint32_t(16 + 4 + 1));
    EXPECT_EQ(texture->GetDataSize(), texture->GetFaceSize() * 12);
    EXPECT_EQ(texture->GetImageCount(), 12);
    EXPECT_EQ(texture->GetDataHeight(), 4);
    EXPECT_EQ(texture->GetDimension(), kTexDimCubeArray);
    for (uint32_t i = 0; i < texture->GetDataSize(); ++i)
        ASSERT_EQ(texture->GetData()[i], 0xFF) << i;
    for (uint32_t i = 0; i < texture->GetDataSize(); ++i)
        texture->GetData()[i] = uint8_t(i);

    dynamic_array<uint8_t> bytes = Write(*texture);
    TypeTree tree;
    GenerateTypeTree(*texture, tree, 0);
    for (bool checked : {false, true})
    {
        Made<CubemapArray> read;
        if (checked)
            ReadChecked(*read, tree, bytes);
        else
            ReadPlain(*read, bytes);
        ASSERT_EQ(read->GetDataSize(), texture->GetDataSize()) << checked;
        EXPECT_EQ(read->GetFaceSize(), texture->GetFaceSize());
        EXPECT_EQ(std::memcmp(read->GetData(), texture->GetData(), texture->GetDataSize()), 0);
    }

    // A stored data size of 0 leaves no face size, so nothing is uploaded.
    constexpr size_t kDataSizeAt = 20;
    const uint32_t zero = 0;
    std::memcpy(bytes.data() + kDataSizeAt, &zero, 4);
    Made<CubemapArray> unsized;
    ReadPlain(*unsized, bytes);
    EXPECT_EQ(unsized->GetFaceSize(), 0u);
    unsized->UploadTexture();
    EXPECT_FALSE(unsized->IsUploaded());
    GetGraphicsCaps()->hasCubeArrayTextures = cubeArrays;
}

TEST(CubemapArrayInit, StoredBytesThatDoNotMatchTheDescriptionAreNotKept)
{
    // Offsets of the stored descriptor after the empty name.
    constexpr size_t kWidthAt = 4, kCountAt = 8, kFormatAt = 12, kMipCountAt = 16;
    struct Case
    {
        const char* what;
        size_t at;
        int32_t value;
    };
    const Case cases[] = {
        {"more cubes than the bytes", kCountAt, 3},      {"a zero width", kWidthAt, 0},
        {"more mips than the chain", kMipCountAt, 9},    {"a format outside the table", kFormatAt, 200},
        {"a count past 2 GB", kCountAt, 0x7fffffff / 6},
    };
    const bool cubeArrays = GetGraphicsCaps()->hasCubeArrayTextures;
    GetGraphicsCaps()->hasCubeArrayTextures = true;
    ScopedVolumeCaps caps;
    caps->maxTextureArraySlices = 12;
    Made<CubemapArray> texture;
    ASSERT_TRUE(texture->InitTexture(4, 4, 2, kTexFormatAlpha8, true));
    for (const Case& c : cases)
    {
        dynamic_array<uint8_t> bytes = Write(*texture);
        std::memcpy(bytes.data() + c.at, &c.value, 4);
        LogCapture log;
        Made<CubemapArray> read;
        ReadPlain(*read, bytes);
        EXPECT_EQ(read->GetData(), nullptr) << c.what;
        EXPECT_EQ(read->GetFaceSize(), 0u) << c.what;
        EXPECT_NE(log.Take().find("does not match"), std::string::npos) << c.what;
        read->UploadTexture();
        EXPECT_FALSE(read->IsUploaded()) << c.what;
    }
    GetGraphicsCaps()->hasCubeArrayTextures = cubeArrays;
}
} // namespace
