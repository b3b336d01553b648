#pragma once
// A companion file of a serialized file, read into memory whole.
#include <cstddef>
#include <cstdint>

struct ResourceImage
{
    explicit ResourceImage(const char* path) noexcept;
    ~ResourceImage() noexcept;
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    uint8_t* data; // label Resource, alignment 16
    size_t size;
};
