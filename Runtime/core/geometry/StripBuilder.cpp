#include "Runtime/core/geometry/StripBuilder.h"

#include <algorithm>
#include <cstring>

// ---- RadixSorter ----

RadixSorter::RadixSorter(MemLabelIdentifier label) noexcept : m_Ranks(label), m_Ranks2(label), m_Count(0)
{
    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    std::memset(m_Offsets, 0, sizeof(m_Offsets));
}

const uint32_t* RadixSorter::Sort(const uint32_t* keys, uint32_t count, bool signedKeys) noexcept
{
    // Ranks carry over only between sorts of the same keys; ranks made for more keys would index
    // past these.
    if (count != m_Count || m_Ranks.size() != count)
    {
        m_Ranks.clear();
        m_Ranks2.clear();
        m_Ranks.resize_uninitialized(count);
        m_Ranks2.resize_uninitialized(count);
        if (m_Ranks.size() != count || m_Ranks2.size() != count)
        {
            m_Count = 0;
            m_Ranks.clear();
            return nullptr;
        }
        for (uint32_t i = 0; i < count; ++i)
            m_Ranks[i] = i;
        m_Count = count;
    }
    if (count == 0)
        return m_Ranks.data();

    std::memset(m_Histogram, 0, sizeof(m_Histogram));
    bool sorted = true;
    uint32_t previous = keys[m_Ranks[0]];
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t key = keys[m_Ranks[i]];
        sorted = sorted && (signedKeys ? int32_t(previous) <= int32_t(key) : previous <= key);
        previous = key;
        const uint32_t raw = keys[i];
        ++m_Histogram[raw & 0xFF];
        ++m_Histogram[256 + ((raw >> 8) & 0xFF)];
        ++m_Histogram[512 + ((raw >> 16) & 0xFF)];
        ++m_Histogram[768 + (raw >> 24)];
    }
    if (sorted)
        return m_Ranks.data();

    for (uint32_t pass = 0; pass < 4; ++pass)
    {
        const uint32_t* histogram = m_Histogram + 256 * pass;
        // All keys share this byte: the pass would not move anything.
        uint32_t firstUsed = 0;
        while (histogram[firstUsed] == 0)
            ++firstUsed;
        if (histogram[firstUsed] == count)
            continue;

        if (pass == 3 && signedKeys)
        {
            // Negative keys (top byte 128..255) come first.
            uint32_t negatives = 0;
            for (uint32_t b = 128; b < 256; ++b)
                negatives += histogram[b];
            m_Offsets[128] = 0;
            for (uint32_t b = 129; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
            m_Offsets[0] = negatives;
            for (uint32_t b = 1; b < 128; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
        }
        else
        {
            m_Offsets[0] = 0;
            for (uint32_t b = 1; b < 256; ++b)
                m_Offsets[b] = m_Offsets[b - 1] + histogram[b - 1];
        }

        const uint32_t shift = pass * 8;
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t rank = m_Ranks[i];
            m_Ranks2[m_Offsets[(keys[rank] >> shift) & 0xFF]++] = rank;
        }
        m_Ranks.swap(m_Ranks2);
    }
    return m_Ranks.data();
}

// ---- BlockList ----

BlockList::BlockList(MemLabelIdentifier label) noexcept
    : m_Label(label), m_Blocks(label), m_Collapsed(nullptr), m_Count(0)
{
}

bool BlockList::Add(uint32_t value) noexcept
{
    if (m_Blocks.empty() || m_Blocks.back().used == m_Blocks.back().capacity)
    {
        const size_t capacity = m_Blocks.empty() ? 4096 / sizeof(uint32_t) : m_Blocks.back().capacity * 2;
        uint32_t* values = static_cast<uint32_t*>(
            MallocWithLabel(capacity * sizeof(uint32_t), m_Label, alignof(uint32_t), __FILE__, __LINE__));
        if (values == nullptr)
            return false;
        const size_t blocks = m_Blocks.size();
        m_Blocks.push_back(Block{values, capacity, 0});
        if (m_Blocks.size() == blocks)
        {
            FreeWithLabel(values, m_Label);
            return false;
        }
    }
    Block& block = m_Blocks.back();
    block.values[block.used++] = value;
    ++m_Count;
    return true;
}

uint32_t* BlockList::Collapse() noexcept
{
    if (m_Collapsed != nullptr)
    {
        FreeWithLabel(m_Collapsed, m_Label);
        m_Collapsed = nullptr;
    }
    if (m_Count == 0)
        return nullptr;
    m_Collapsed = static_cast<uint32_t*>(
        MallocWithLabel(m_Count * sizeof(uint32_t), m_Label, alignof(uint32_t), __FILE__, __LINE__));
    if (m_Collapsed == nullptr)
        return nullptr;
    uint32_t* out = m_Collapsed;
    for (const Block& block : m_Blocks)
    {
        std::copy(block.values, block.values + block.used, out);
        out += block.used;
    }
    return m_Collapsed;
}

void BlockList::Reset() noexcept
{
    for (Block& block : m_Blocks)
        FreeWithLabel(block.values, m_Label);
    m_Blocks.clear_dealloc();
    if (m_Collapsed != nullptr)
        FreeWithLabel(m_Collapsed, m_Label);
    m_Collapsed = nullptr;
    m_Count = 0;
}

// ---- TriangleAdjacency ----

namespace
{
// The local edge of a face with these two vertices, in the order 0 (c0-c1), 1 (c0-c2), 2 (c1-c2);
// -1 when the face has no such edge.
int StripLocalEdge(const AdjacentTriangle& face, uint32_t v0, uint32_t v1)
{
    const uint32_t* c = face.vertices;
    const uint32_t pairs[3][2] = {{c[0], c[1]}, {c[0], c[2]}, {c[1], c[2]}};
    for (int edge = 0; edge < 3; ++edge)
    {
        if ((pairs[edge][0] == v0 && pairs[edge][1] == v1) || (pairs[edge][0] == v1 && pairs[edge][1] == v0))
            return edge;
    }
    return -1;
}

// Whether the face's vertex cycle (w0 -> w1 -> w2 -> w0) runs from `from` to `to`.
bool StripHasDirectedEdge(const AdjacentTriangle& face, uint32_t from, uint32_t to)
{
    const uint32_t* w = face.vertices;
    return (w[0] == from && w[1] == to) || (w[1] == from && w[2] == to) || (w[2] == from && w[0] == to);
}
} // namespace

bool TriangleAdjacency::Init(uint32_t faceCount, const uint16_t* indices16,
                             const uint32_t* indices32) noexcept
{
    m_Faces.clear_dealloc();
    if (faceCount > kMaxStripFaces || (faceCount != 0 && indices16 == nullptr && indices32 == nullptr))
        return false;
    m_Faces.resize_uninitialized(faceCount);
    if (m_Faces.size() != faceCount)
        return false;

    const MemLabelIdentifier label = m_Faces.get_memory_label();
    const uint32_t edgeCount = faceCount * 3;
    dynamic_array<uint32_t> smaller(label), larger(label), owners(label);
    smaller.resize_uninitialized(edgeCount);
    larger.resize_uninitialized(edgeCount);
    owners.resize_uninitialized(edgeCount);
    if (smaller.size() != edgeCount || larger.size() != edgeCount || owners.size() != edgeCount)
    {
        m_Faces.clear_dealloc();
        return false;
    }
    for (uint32_t k = 0; k < faceCount; ++k)
    {
        AdjacentTriangle& face = m_Faces[k];
        for (int i = 0; i < 3; ++i)
        {
            face.vertices[i] = indices16 != nullptr ? indices16[3 * k + i] : indices32[3 * k + i];
            face.links[i] = kNoNeighbour;
        }
        const uint32_t* c = face.vertices;
        const uint32_t pairs[3][2] = {{c[0], c[1]}, {c[0], c[2]}, {c[1], c[2]}};
        for (int edge = 0; edge < 3; ++edge)
        {
            smaller[3 * k + edge] = std::min(pairs[edge][0], pairs[edge][1]);
            larger[3 * k + edge] = std::max(pairs[edge][0], pairs[edge][1]);
            owners[3 * k + edge] = k;
        }
    }

    // Three stable passes leave the edges ordered by larger vertex, then smaller vertex, then face,
    // so that the records of one edge lie next to each other.
    RadixSorter sorter(label);
    sorter.Sort(owners.data(), edgeCount, true);
    sorter.Sort(smaller.data(), edgeCount, true);
    const uint32_t* ranks = sorter.Sort(larger.data(), edgeCount, true);
    if (ranks == nullptr && edgeCount != 0)
    {
        m_Faces.clear_dealloc();
        return false;
    }

    uint32_t start = 0;
    while (start < edgeCount)
    {
        const uint32_t first = ranks[start];
        uint32_t end = start + 1;
        while (end < edgeCount && smaller[ranks[end]] == smaller[first] &&
               larger[ranks[end]] == larger[first])
            ++end;
        const uint32_t groupSize = end - start;
        if (groupSize > 2)
        {
            m_Faces.clear_dealloc();
            return false;
        }
        if (groupSize == 2)
        {
            const uint32_t faceA = owners[ranks[start]];
            const uint32_t faceB = owners[ranks[start + 1]];
            const int edgeA = StripLocalEdge(m_Faces[faceA], smaller[first], larger[first]);
            const int edgeB = StripLocalEdge(m_Faces[faceB], smaller[first], larger[first]);
            if (edgeA < 0 || edgeB < 0)
            {
                m_Faces.clear_dealloc();
                return false;
            }
            m_Faces[faceA].links[edgeA] = faceB | (uint32_t(edgeB) << 30);
            m_Faces[faceB].links[edgeB] = faceA | (uint32_t(edgeA) << 30);
        }
        start = end;
    }
    return true;
}

// ---- StripBuilder ----

struct StripBuilder::StripTry
{
    uint32_t length = 0;
    uint32_t firstLength = 0;
    dynamic_array<uint32_t>* tagged = nullptr; // faces this try tagged, to untag afterwards
};

namespace
{
enum : uint8_t
{
    kStripTagFree = 0,
    kStripTagDone = 1,  // in an accepted strip
    kStripTagTrial = 2, // taken by the try being walked
};
} // namespace

StripBuilder::StripBuilder(MemLabelIdentifier label) noexcept
    : m_Adjacency(label), m_HasTable(false), m_Tags(label), m_StripLengths(label), m_StripVertices(label),
      m_StripCount(0), m_JoinedVertices(label),
      m_JoinedLength(0), m_TryStrips{dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label),
                                     dynamic_array<uint32_t>(label)},
      m_TryFaces{dynamic_array<uint32_t>(label), dynamic_array<uint32_t>(label),
                 dynamic_array<uint32_t>(label)}
{
}

bool StripBuilder::Init(uint32_t faceCount, const uint16_t* indices16, const uint32_t* indices32) noexcept
{
    Reset();
    m_HasTable = m_Adjacency.Init(faceCount, indices16, indices32);
    return m_HasTable;
}

void StripBuilder::Reset() noexcept
{
    m_Adjacency.Reset();
    m_HasTable = false;
    m_Tags.clear_dealloc();
    m_StripLengths.Reset();
    m_StripVertices.Reset();
    m_StripCount = 0;
    m_JoinedVertices.Reset();
    m_JoinedLength = 0;
    for (int i = 0; i < 3; ++i)
    {
        m_TryStrips[i].clear_dealloc();
        m_TryFaces[i].clear_dealloc();
    }
}

uint32_t StripBuilder::TrackStrip(uint32_t face, uint32_t a, uint32_t b, uint32_t parity, uint32_t* strip,
                                  uint32_t* faces, StripTry& attempt) noexcept
{
    uint32_t length = 2;
    *strip++ = a;
    *strip++ = b;
    for (;;)
    {
        const AdjacentTriangle& current = m_Adjacency.GetFace(face);
        // The vertex that is neither a nor b; a face with repeated vertices may have none.
        uint32_t f = current.vertices[2];
        for (uint32_t v : current.vertices)
        {
            if (v != a && v != b)
            {
                f = v;
                break;
            }
        }
        *strip++ = f;
        *faces++ = face;
        if (m_Tags[face] == kStripTagFree)
        {
            m_Tags[face] = kStripTagTrial;
            attempt.tagged->push_back(face);
        }
        ++length;

        const int edge = StripLocalEdge(current, b, f);
        if (edge < 0 || current.links[edge] == kNoNeighbour)
            break;
        const uint32_t next = current.links[edge] & kMaxStripFaces;
        if (m_Tags[next] != kStripTagFree)
            break;
        // The neighbour must run along the shared edge the way the strip's alternation needs.
        const AdjacentTriangle& neighbour = m_Adjacency.GetFace(next);
        if (parity == 0 ? !StripHasDirectedEdge(neighbour, f, b) : !StripHasDirectedEdge(neighbour, b, f))
            break;
        parity ^= 1;
        a = b;
        b = f;
        face = next;
    }
    return length;
}

uint32_t StripBuilder::ComputeBestStrip(uint32_t face) noexcept
{
    const AdjacentTriangle& seed = m_Adjacency.GetFace(face);
    const uint32_t* c = seed.vertices;
    const uint32_t starts[3][2] = {{c[0], c[1]}, {c[2], c[0]}, {c[1], c[2]}};
    StripTry tries[3];
    dynamic_array<uint32_t> tagged(kMemTempAlloc);

    for (int t = 0; t < 3; ++t)
    {
        uint32_t* strip = m_TryStrips[t].data();
        uint32_t* faces = m_TryFaces[t].data();
        tagged.clear();
        tries[t].tagged = &tagged;

        const uint32_t first = TrackStrip(face, starts[t][0], starts[t][1], 0, strip, faces, tries[t]);
        std::reverse(strip, strip + first);
        std::reverse(faces, faces + (first - 2));
        const uint32_t second = TrackStrip(face, strip[first - 3], strip[first - 2], 1, strip + first - 3,
                                           faces + first - 3, tries[t]);
        tries[t].firstLength = first;
        tries[t].length = first + second - 3;

        // Each try starts from the accepted strips' tags alone.
        for (uint32_t f : tagged)
            m_Tags[f] = kStripTagFree;
    }

    int best = 0;
    if (tries[1].length > tries[best].length)
        best = 1;
    if (tries[2].length > tries[best].length)
        best = 2;

    uint32_t* strip = m_TryStrips[best].data();
    const uint32_t* faces = m_TryFaces[best].data();
    uint32_t length = tries[best].length;
    const uint32_t faceCount = length - 2;
    for (uint32_t i = 0; i < faceCount; ++i)
        m_Tags[faces[i]] = kStripTagDone;

    // A first walk of odd length started the strip on the wrong parity: restore every face's winding.
    if ((tries[best].firstLength & 1) != 0)
    {
        if (length == 3 || length == 4)
            std::swap(strip[1], strip[2]);
        else
        {
            std::reverse(strip, strip + length);
            if (((length - tries[best].firstLength) & 1) != 0)
            {
                // Doubling the first vertex shifts the strip by one; the buffer holds F + 5 entries
                // for a strip of at most F + 2.
                std::copy_backward(strip, strip + length, strip + length + 1);
                ++length;
            }
        }
    }
    for (uint32_t i = 0; i < length; ++i)
        m_StripVertices.Add(strip[i]);
    m_StripLengths.Add(length);
    return faceCount;
}

void StripBuilder::ConnectAllStrips(uint32_t* lengths, const uint32_t* vertices, StripResult& result) noexcept
{
    m_JoinedVertices.Reset();
    m_JoinedLength = 0;
    const uint32_t* previousEnd = nullptr;
    for (uint32_t i = 0; i < m_StripCount; ++i)
    {
        const uint32_t* stripVertices = vertices;
        vertices += lengths[i];
        const uint32_t first = stripVertices[0];
        if (i > 0)
        {
            // Two degenerate joins; after an odd total a third keeps the next strip's winding, unless
            // the strip already starts with a doubled vertex, which is then dropped instead.
            const bool odd = (m_JoinedLength & 1) != 0;
            m_JoinedVertices.Add(previousEnd[-1]);
            m_JoinedVertices.Add(first);
            m_JoinedLength += 2;
            if (odd)
            {
                if (lengths[i] >= 2 && stripVertices[1] == first)
                {
                    ++stripVertices;
                    --lengths[i];
                }
                else
                {
                    m_JoinedVertices.Add(first);
                    ++m_JoinedLength;
                }
            }
        }
        for (uint32_t k = 0; k < lengths[i]; ++k)
            m_JoinedVertices.Add(stripVertices[k]);
        m_JoinedLength += lengths[i];
        previousEnd = stripVertices + lengths[i];
    }
    result.stripCount = 1;
    result.stripLengths = &m_JoinedLength;
    result.strips = m_JoinedVertices.Collapse();
}

bool StripBuilder::Compute(StripResult& result) noexcept
{
    if (!m_HasTable)
        return false;
    const uint32_t faceCount = m_Adjacency.GetFaceCount();

    dynamic_array<uint32_t> degrees(kMemTempAlloc);
    degrees.resize_uninitialized(faceCount);
    for (uint32_t f = 0; f < faceCount; ++f)
    {
        const AdjacentTriangle& face = m_Adjacency.GetFace(f);
        degrees[f] = uint32_t(face.links[0] != kNoNeighbour) + uint32_t(face.links[1] != kNoNeighbour) +
                     uint32_t(face.links[2] != kNoNeighbour);
    }
    RadixSorter sorter(kMemTempAlloc);
    const uint32_t* order = sorter.Sort(degrees.data(), faceCount, true);

    m_Tags.clear();
    m_Tags.resize_initialized(faceCount, kStripTagFree);
    for (int t = 0; t < 3; ++t)
    {
        m_TryStrips[t].resize_uninitialized(faceCount + 5);
        m_TryFaces[t].resize_uninitialized(faceCount + 2);
    }
    if (m_Tags.size() != faceCount || (faceCount != 0 && order == nullptr))
        return false;
    m_StripLengths.Reset();
    m_StripVertices.Reset();
    m_StripCount = 0;

    uint32_t covered = 0;
    uint32_t position = 0;
    while (covered < faceCount)
    {
        while (m_Tags[order[position]] != kStripTagFree)
            ++position;
        covered += ComputeBestStrip(order[position]);
        ++m_StripCount;
    }

    uint32_t* lengths = m_StripLengths.Collapse();
    const uint32_t* vertices = m_StripVertices.Collapse();
    if (m_StripCount != 0 && (lengths == nullptr || vertices == nullptr))
        return false;
    ConnectAllStrips(lengths, vertices, result);
    return true;
}
