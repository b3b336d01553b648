#include "Runtime/core/geometry/AtlasNode.h"

#include <algorithm>

#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
float AtlasAlignedCut(float cut, bool align4)
{
    if (!align4)
        return cut;
    const int32_t whole = int32_t(cut);
    return float((whole + 3) & ~3);
}
} // namespace

void AtlasNode::Reset() noexcept
{
    if (left != nullptr)
        VEMRO_DELETE(left, kMemTexture);
    if (right != nullptr)
        VEMRO_DELETE(right, kMemTexture);
    left = nullptr;
    right = nullptr;
    used = 0;
    flags = 0;
}

AtlasNode* AtlasNode::Insert(float w, float h, float padX, float padY, bool align4) noexcept
{
    // Iterative over the split that follows a fit, recursive only into the left child first.
    AtlasNode* node = this;
    for (;;)
    {
        if (node->left != nullptr)
        {
            if (AtlasNode* placed = node->left->Insert(w, h, padX, padY, align4))
                return placed;
            node = node->right;
            continue;
        }
        if (node->used != 0)
            return nullptr;

        float px = padX;
        float py = padY;
        if (!(w <= node->width - padX + 0.5f))
        {
            if ((node->flags & kRightEdge) == 0 || !(w <= node->width))
                return nullptr;
            px = node->width - w;
        }
        if (!(h <= node->height - padY + 0.5f))
        {
            if ((node->flags & kBottomEdge) == 0 || !(h <= node->height))
                return nullptr;
            py = node->height - h;
        }

        const float dw = node->width - w;
        const float dh = node->height - h;
        if ((dw <= std::max(2.0f * px, 1e-5f) && dh <= std::max(2.0f * py, 1e-5f)) ||
            (align4 && dw < 4.0f && dh < 4.0f))
        {
            node->used = 1;
            return node;
        }

        AtlasNode* first;
        AtlasNode* second;
        if (dw > dh)
        {
            const float cut = AtlasAlignedCut(px + w, align4);
            // Side by side: both keep the node's top and bottom edges, each keeps its own side's edge.
            const uint32_t kept = node->flags & (kTopEdge | kBottomEdge);
            first = VEMRO_NEW(AtlasNode, kMemTexture)(node->x, node->y, cut, node->height,
                                                      kept | (node->flags & kLeftEdge));
            second = VEMRO_NEW(AtlasNode, kMemTexture)(node->x + cut, node->y, node->width - cut,
                                                       node->height, kept | (node->flags & kRightEdge));
        }
        else
        {
            const float cut = AtlasAlignedCut(py + h, align4);
            const uint32_t kept = node->flags & (kLeftEdge | kRightEdge);
            first = VEMRO_NEW(AtlasNode, kMemTexture)(node->x, node->y, node->width, cut,
                                                      kept | (node->flags & kTopEdge));
            second = VEMRO_NEW(AtlasNode, kMemTexture)(
                node->x, node->y + cut, node->width, node->height - cut, kept | (node->flags & kBottomEdge));
        }
        node->left = first;
        node->right = second;
        node = first;
    }
}
