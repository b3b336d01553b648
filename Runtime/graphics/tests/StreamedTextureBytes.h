#pragma once
// A texture whose pixels lie in a resource file, made from a texture of this process by its own
// writer: the stored stream record is pointed at a file, and the texture's own pixels dropped.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/graphics/Texture.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheWriter.h"

// A texture whose pixels lie in a resource file: written by the texture's own writer, with the
// stream record pointing at `path`. The record closes the layout but for `tailBytes` of fields a
// class writes after it; with `ownBytes` the pixels before it are dropped.
inline dynamic_array<uint8_t> WriteStreamedTexture(Texture& texture, const std::string& path, uint32_t offset,
                                                   uint32_t size, size_t ownBytes = 0, size_t tailBytes = 0)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    MemoryCacheWriter sink(bytes);
    BinaryStreamWriter writer(0, sink);
    static_cast<Object&>(texture).TransferVirtual(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    EXPECT_GE(bytes.size(), 12u + tailBytes);
    const std::vector<uint8_t> tail(bytes.end() - ptrdiff_t(tailBytes), bytes.end());
    bytes.resize_uninitialized(bytes.size() - tailBytes);
    // The empty stream record (offset, size, path length): replace it.
    const size_t at = bytes.size() - 12;
    for (size_t i = at; i < bytes.size(); ++i)
        EXPECT_EQ(bytes[i], 0) << "the layout no longer ends with the stream record";
    bytes.resize_uninitialized(at);
    // The texture's own pixels (count, bytes, padding) go too: a streamed texture stores none.
    if (ownBytes != 0)
    {
        const size_t padded = (ownBytes + 3) & ~size_t(3);
        EXPECT_GE(bytes.size(), padded + 4);
        uint32_t count = 0;
        std::memcpy(&count, bytes.data() + bytes.size() - padded - 4, 4);
        EXPECT_EQ(count, ownBytes) << "the pixels no longer come last before the stream record";
        bytes.resize_uninitialized(bytes.size() - padded - 4);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(0);
    }
    auto put32 = [&bytes](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put32(offset);
    put32(size);
    put32(uint32_t(path.size()));
    for (char c : path)
        bytes.push_back(uint8_t(c));
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}
