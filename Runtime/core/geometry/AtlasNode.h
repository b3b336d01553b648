#pragma once
// A node of the binary space-partitioning tree that places rectangles in a texture atlas. Each leaf
// is a free or used rectangle; placing a rectangle splits a free leaf into the part it takes and the
// rest. Edge flags record which atlas edges a node touches, because a rectangle may use the padding
// that a node at the atlas's right or bottom edge does not need.
//
// A tree is built and used by one thread for one packing.
#include <cstdint>

struct AtlasNode
{
    enum EdgeFlags : uint32_t
    {
        kLeftEdge = 1,
        kRightEdge = 2,
        kTopEdge = 4, // y = 0
        kBottomEdge = 8,
        kAllEdges = 15,
    };

    AtlasNode() noexcept = default;
    AtlasNode(float inX, float inY, float inWidth, float inHeight, uint32_t inFlags) noexcept
        : x(inX), y(inY), width(inWidth), height(inHeight), flags(inFlags)
    {
    }
    ~AtlasNode() noexcept { Reset(); }
    AtlasNode(const AtlasNode&) = delete;
    AtlasNode& operator=(const AtlasNode&) = delete;

    // The leaf that now holds a w x h rectangle with that padding, or null. With align4 splits fall
    // on multiples of 4 pixels (block-compressed atlases).
    AtlasNode* Insert(float w, float h, float padX, float padY, bool align4) noexcept;
    // Destroys the children and clears the used and edge flags.
    void Reset() noexcept;

    AtlasNode* left = nullptr;
    AtlasNode* right = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    uint8_t used = 0;
    uint32_t flags = 0;
};
