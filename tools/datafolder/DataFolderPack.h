#pragma once
// A whole data folder in one byte string, the form the player's data-folder fuzz target takes:
// a 32-bit little-endian length, that many bytes of "globalgamemanagers", and then the bytes of
// "globalgamemanagers.assets" up to the end. Every byte string unpacks: a length past the end takes
// what is there (and leaves the second file empty), and fewer than four bytes give two empty files.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace datafolder
{
struct PackedDataFolder
{
    const uint8_t* managers;
    size_t managersSize;
    const uint8_t* assets;
    size_t assetsSize;
};

std::vector<uint8_t> PackDataFolder(const std::vector<uint8_t>& managers, const std::vector<uint8_t>& assets);
// Views into data; nothing is copied.
PackedDataFolder UnpackDataFolder(const uint8_t* data, size_t size);
} // namespace datafolder
