#pragma once
// Turns an indexed triangle list into one triangle strip: an adjacency table from radix-sorted edges,
// a greedy walk that tries three starting edges from each seed triangle, and a joiner that links
// the strips with degenerate triangles. Every triangle keeps its winding. The terrain uses it and
// keeps its triangle list when the result is not a single strip.
//
// A builder is used by one thread at a time; it owns its results until Reset or destruction.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

// Sorts 32-bit keys by their bytes, least significant first, and hands out the ranks: the key
// indices in sorted order. The ranks of one sort are the starting order of the next sort of the same
// number of keys, so sorting by several keys in turn orders by the last, then the earlier ones.
class RadixSorter
{
public:
    explicit RadixSorter(MemLabelIdentifier label = kMemGeometry) noexcept;
    RadixSorter(const RadixSorter&) = delete;
    RadixSorter& operator=(const RadixSorter&) = delete;

    // Null only when the rank arrays could not be allocated (reported by the memory manager).
    const uint32_t* Sort(const uint32_t* keys, uint32_t count, bool signedKeys) noexcept;
    const uint32_t* GetRanks() const noexcept { return m_Ranks.data(); }

private:
    dynamic_array<uint32_t> m_Ranks;
    dynamic_array<uint32_t> m_Ranks2;
    uint32_t m_Count; // keys the ranks were made for
    uint32_t m_Histogram[4 * 256];
    uint32_t m_Offsets[256];
};

// Appends 32-bit values into blocks that double in size (4096 bytes first), so that nothing is
// copied while the list grows; Collapse makes one contiguous copy at the end.
class BlockList
{
public:
    explicit BlockList(MemLabelIdentifier label = kMemGeometry) noexcept;
    ~BlockList() noexcept { Reset(); }
    BlockList(const BlockList&) = delete;
    BlockList& operator=(const BlockList&) = delete;

    bool Add(uint32_t value) noexcept;
    size_t GetCount() const noexcept { return m_Count; }
    // All values in order in one buffer the list owns; null for an empty list.
    uint32_t* Collapse() noexcept;
    void Reset() noexcept;

private:
    struct Block
    {
        uint32_t* values;
        size_t capacity; // values
        size_t used;
    };
    MemLabelIdentifier m_Label;
    dynamic_array<Block> m_Blocks;
    uint32_t* m_Collapsed;
    size_t m_Count;
};

// Per face its three vertices and one link per local edge (0: c0-c1, 1: c0-c2, 2: c1-c2). A link
// holds the neighbour's face index in its low 30 bits and the neighbour's local edge in its top 2
// bits; all bits set means no neighbour.
struct AdjacentTriangle
{
    uint32_t vertices[3];
    uint32_t links[3];
};
static_assert(sizeof(AdjacentTriangle) == 24, "three vertices, three links");

enum : uint32_t
{
    kNoNeighbour = 0xFFFFFFFFu,
    kMaxStripFaces = 0x3FFFFFFFu, // a face index must fit the 30 link bits
};

class TriangleAdjacency
{
public:
    explicit TriangleAdjacency(MemLabelIdentifier label = kMemGeometry) noexcept : m_Faces(label) {}

    // False when an edge is shared by three or more faces (the mesh is not manifold there).
    bool Init(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32) noexcept;
    uint32_t GetFaceCount() const noexcept { return uint32_t(m_Faces.size()); }
    const AdjacentTriangle& GetFace(uint32_t face) const noexcept { return m_Faces[face]; }
    void Reset() noexcept { m_Faces.clear_dealloc(); }

private:
    dynamic_array<AdjacentTriangle> m_Faces;
};

// Strips as built, or the single joined strip after Compute.
struct StripResult
{
    uint32_t stripCount;
    const uint32_t* stripLengths; // vertex count of each strip
    const uint32_t* strips;       // the vertex indices of all strips, one after the other
};

class StripBuilder
{
public:
    explicit StripBuilder(MemLabelIdentifier label = kMemGeometry) noexcept;
    StripBuilder(const StripBuilder&) = delete;
    StripBuilder& operator=(const StripBuilder&) = delete;

    // Builds the adjacency table of the faces (three indices each, 16-bit ones when given, else the
    // 32-bit ones), discarding any earlier use. False (and no table) for a mesh that is not manifold
    // or has more faces than a link can address.
    bool Init(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32) noexcept;
    // Builds the strips and joins them into one. False without a table.
    bool Compute(StripResult& result) noexcept;
    void Reset() noexcept;

private:
    struct StripTry;
    uint32_t ComputeBestStrip(uint32_t face) noexcept;
    uint32_t TrackStrip(uint32_t face, uint32_t a, uint32_t b, uint32_t parity, uint32_t* strip,
                        uint32_t* faces, StripTry& attempt) noexcept;
    void ConnectAllStrips(uint32_t* lengths, const uint32_t* vertices, StripResult& result) noexcept;

    TriangleAdjacency m_Adjacency;
    bool m_HasTable;
    dynamic_array<uint8_t> m_Tags; // set for faces in accepted strips
    BlockList m_StripLengths;
    BlockList m_StripVertices;
    uint32_t m_StripCount;
    BlockList m_JoinedVertices;
    uint32_t m_JoinedLength;
    // Working buffers of the three tries, made once per Compute.
    dynamic_array<uint32_t> m_TryStrips[3];
    dynamic_array<uint32_t> m_TryFaces[3];
};
