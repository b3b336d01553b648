#pragma once
// Loading encoded images into textures. No image codec is built in yet: every input takes the
// fallback path, so the texture becomes the 8 x 8 placeholder (a red question mark on white) and
// the load still counts as a success.
//
// Main thread.
#include <cstddef>
#include <cstdint>

class Texture2D;

// flags 2 asks for a compressed result when the device has one; markNonReadable drops the CPU copy
// after the upload for good. Uploads what it loaded; false when the texture cannot be prepared.
bool LoadImage(Texture2D& texture, const uint8_t* data, size_t size, int flags,
               bool markNonReadable) noexcept;
// The decoding part of LoadImage, without the upload.
bool LoadImageIntoTexture(Texture2D& texture, const uint8_t* data, size_t size, int flags,
                          bool markNonReadable) noexcept;
