#pragma once
// Stored 2D textures whose pixels live beside their serialized file, in a resource stream file:
// the hand-written "Texture2D" tree (layout version 2), its values, and the stream file that
// collects the pixel blocks. The object keeps an empty pixel array and a "m_StreamData" record
// (offset, size, path) naming its block; the engine reads the block later, off the loading thread.
//
// Like the rest of the builder it never calls the engine's transfers: the tree and the bytes are
// the oracle the engine's reader is checked against.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/sfbuild/SerializedFileBuilder.h"
#include "tools/sfbuild/ValueWriter.h"

namespace sfbuild
{
// The class identifier of Texture2D.
inline constexpr int32_t kTexture2DClassID = 28;

struct StoredTexture2D
{
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 4; // RGBA32
    int32_t mipCount = 1;
    int32_t imageCount = 1;
    bool readable = false;
    int32_t filterMode = 1;
    int32_t aniso = 1;
    float mipBias = 0.0f;
    int32_t wrapMode = 0;
    int32_t lightmapFormat = 0;
    int32_t colorSpace = 1;
    // Every image with its mip chain, as the texture holds them; their size is the stored
    // complete image size times the image count.
    std::vector<uint8_t> pixels;
};

struct StreamRecord
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;
};

// Collects pixel blocks into one resource stream file. Blocks start on 16-byte boundaries, so a
// reader that ignores the recorded offset and sums the sizes reads the wrong bytes.
class ResourceStreamBuilder
{
public:
    // `path` is what the records name: relative to the data folder, or an archive path.
    explicit ResourceStreamBuilder(std::string path) : m_Path(std::move(path)) {}
    StreamRecord Add(const std::vector<uint8_t>& bytes);
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }
    const std::string& Path() const { return m_Path; }

private:
    std::string m_Path;
    std::vector<uint8_t> m_Bytes;
};

TreeNodes Texture2DTree();
// The bytes of one texture's image (its mip chain), as the engine sizes it.
uint32_t StoredTexture2DImageSize(const StoredTexture2D& texture);
// With a stream the pixels stay out of the object and the record names their block; without one
// they are written into the object.
Value Texture2DValue(const StoredTexture2D& texture, const StreamRecord* stream);

// A serialized file (type trees on) holding the textures at path identifiers 1, 2, ... and the
// stream file holding their pixels, named `streamPath` in every record.
struct StreamedTextureFiles
{
    std::vector<uint8_t> serializedFile;
    std::vector<uint8_t> streamFile;
    std::vector<StreamRecord> records; // one per texture, in order
};
StreamedTextureFiles BuildStreamedTextureFiles(const std::vector<StoredTexture2D>& textures,
                                               const std::string& streamPath);
// The objects and their type record, added to a file another builder lays out (the texture type
// takes the next type index); the records they hold, in order.
std::vector<StreamRecord> AddStreamedTextures(SerializedFileBuilder& file,
                                              const std::vector<StoredTexture2D>& textures,
                                              int64_t firstPathID, ResourceStreamBuilder& stream);
} // namespace sfbuild
