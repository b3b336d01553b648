// The mesh's editing operations: vertex channels, sub-mesh indices and count, bounds, normals and
// clearing. Each one makes the shared data private before writing, so render jobs holding a
// snapshot never see a half-edited mesh.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/Matrix3x3.h"
#include "Runtime/graphics/Mesh.h"

namespace
{
constexpr uint32_t kMaxVertexCount = 65535;

// Triangles of a strip: one per position, degenerate ones skipped, odd ones flipped to keep the
// winding; fewer than three indices make none.
void AppendStripTriangles(const uint16_t* indices, uint32_t count, std::vector<int32_t>& out)
{
    for (uint32_t j = 0; j + 2 < count; ++j)
    {
        int32_t a = indices[j], b = indices[j + 1];
        const int32_t c = indices[j + 2];
        if (a == b || a == c || b == c)
            continue;
        if ((j & 1u) != 0)
            std::swap(a, b);
        out.push_back(a);
        out.push_back(b);
        out.push_back(c);
    }
}

void AppendQuadTriangles(const uint16_t* indices, uint32_t count, std::vector<int32_t>& out)
{
    for (uint32_t j = 0; j + 3 < count; j += 4)
    {
        const int32_t a = indices[j], b = indices[j + 1], c = indices[j + 2], d = indices[j + 3];
        out.insert(out.end(), {a, b, c, a, c, d});
    }
}

// The sub-mesh's indices as they lie inside the data: a range that starts or runs past the end
// reads as shorter (or empty) rather than past the buffer.
uint32_t SubMeshIndicesInside(const SharedMeshData& data, const SubMesh& subMesh, const uint16_t*& outFirst)
{
    const size_t first = subMesh.nativeFirstByte / 2;
    if (first >= data.indices.size())
    {
        outFirst = nullptr;
        return 0;
    }
    outFirst = data.indices.data() + first;
    return uint32_t(std::min<size_t>(subMesh.nativeIndexCount, data.indices.size() - first));
}

bool GetSubMeshTriangles(const SharedMeshData& data, const SubMesh& subMesh, std::vector<int32_t>& out)
{
    const uint16_t* indices = nullptr;
    const uint32_t count = SubMeshIndicesInside(data, subMesh, indices);
    switch (subMesh.topology)
    {
    case kPrimitiveTriangles:
        out.insert(out.end(), indices, indices + count);
        return true;
    case kPrimitiveTriangleStrip:
        AppendStripTriangles(indices, count, out);
        return true;
    case kPrimitiveQuads:
        AppendQuadTriangles(indices, count, out);
        return true;
    default:
        return false;
    }
}

// Positions as float x3; null when the mesh has none in that form.
const uint8_t* PositionData(const VertexData& vertices, uint32_t& stride)
{
    return vertices.GetChannelDataWithFormat(kShaderChannelVertex, kChannelFormatFloat, 3, stride);
}

Vector3f PositionAt(const uint8_t* base, uint32_t stride, uint32_t i)
{
    Vector3f p;
    std::memcpy(&p, base + size_t(i) * stride, sizeof(p));
    return p;
}

AABB ToCenterExtent(const MinMaxAABB& box)
{
    return AABB(box.GetCenter(), box.GetExtent());
}
} // namespace

void Mesh::EditError(const char* message) const noexcept
{
    LogMessage(message, 0, "", __LINE__, kError, GetInstanceID(), 0, nullptr);
}

// Vertices ------------------------------------------------------------------------------------------

void Mesh::SetVertices(const Vector3f* positions, uint32_t count) noexcept
{
    if (count > kMaxVertexCount)
    {
        EditError("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.");
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    if (count < oldCount)
        for (uint16_t index : m_SharedData->indices)
            if (index >= count)
            {
                EditError("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                          "referenced by the triangles array.");
                return;
            }
    UnshareMeshData();
    const uint32_t positionMask = 1u << kShaderChannelVertex;
    if (count != oldCount)
    {
        const uint32_t channels = m_SharedData->GetChannelMask() | positionMask;
        ResizeVertices(count, channels);
        const uint32_t others = channels & ~positionMask;
        if (oldCount != 0 && count > oldCount && others != 0)
            m_SharedData->vertexData.InitDefaultValues(oldCount, count - oldCount, others);
    }
    const ChannelInfo& channel = m_SharedData->vertexData.GetChannel(kShaderChannelVertex);
    if (channel.format != kDefaultChannelFormats[kShaderChannelVertex][0] ||
        channel.dimension != kDefaultChannelFormats[kShaderChannelVertex][1])
        AddChannel(kShaderChannelVertex);
    uint32_t stride = 0;
    uint8_t* destination = m_SharedData->vertexData.GetChannelDataAndStride(kShaderChannelVertex, 0, stride);
    const uint32_t written = std::min(GetVertexCount(), count);
    for (uint32_t i = 0; destination != nullptr && i < written; ++i, destination += stride)
        std::memcpy(destination, &positions[i], sizeof(Vector3f));

    m_StateFlags |= kVertexDataDirty;
    InvalidateGeometryCaches();
    NotifyObjectUsers(kDidModifyMesh);
    // New positions at the same count keep the bounds the caller may have set.
    if (count != oldCount)
        RecalculateBounds();
}

bool Mesh::SetPerVertexChannel(int channel, const void* values, uint32_t count, int format, int dimension,
                               uint32_t elementSize) noexcept
{
    UnshareMeshData();
    if (values == nullptr || count == 0)
    {
        RemoveChannel(channel);
        SetChannelsDirty(1u << channel, false);
        return true;
    }
    if (count != GetVertexCount())
    {
        char text[256];
        std::snprintf(text, sizeof(text),
                      "Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                      "Mesh.vertices array.",
                      GetShaderChannelName(channel));
        LogMessage(text, 0, "", __LINE__, kError, 0, 0, nullptr);
        return false;
    }
    const ChannelInfo& info = m_SharedData->vertexData.GetChannel(channel);
    if (info.format != format || info.dimension != dimension)
        SetChannelFormat(channel, format, dimension);
    uint32_t stride = 0;
    uint8_t* destination = m_SharedData->vertexData.GetChannelDataAndStride(channel, 0, stride);
    const uint8_t* source = static_cast<const uint8_t*>(values);
    for (uint32_t i = 0; destination != nullptr && i < count;
         ++i, destination += stride, source += elementSize)
        std::memcpy(destination, source, elementSize);
    SetChannelsDirty(1u << channel, false);
    return true;
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count) noexcept
{
    SetPerVertexChannel(kShaderChannelNormal, normals, count, kChannelFormatFloat, 3, sizeof(Vector3f));
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count) noexcept
{
    SetPerVertexChannel(kShaderChannelTangent, tangents, count, kChannelFormatFloat, 4, sizeof(Vector4f));
}

void Mesh::SetUVs(int set, const float* uvs, int dimension, uint32_t count) noexcept
{
    if (set < 0 || set > 3 || dimension < 1 || dimension > 4)
        return;
    SetPerVertexChannel(kShaderChannelTexCoord0 + set, uvs, count, kChannelFormatFloat, dimension,
                        uint32_t(sizeof(float)) * uint32_t(dimension));
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count) noexcept
{
    const bool removing = colors == nullptr || count == 0;
    if (SetPerVertexChannel(kShaderChannelColor, colors, count, kChannelFormatColor, 4,
                            sizeof(ColorRGBA32)) &&
        !removing)
        ApplyDeviceColorOrder();
    if (removing)
        RestoreStoredColorOrder();
}

void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count) noexcept
{
    const bool removing = colors == nullptr || count == 0;
    if (SetPerVertexChannel(kShaderChannelColor, colors, count, kChannelFormatFloat, 4, sizeof(ColorRGBAf)) ||
        removing)
        RestoreStoredColorOrder();
}

void Mesh::GetColors32(ColorRGBA32* destination) const noexcept
{
    const VertexData& vertices = m_SharedData->vertexData;
    const uint32_t n = vertices.GetVertexCount();
    uint32_t stride = 0;
    if (const uint8_t* bytes =
            vertices.GetChannelDataWithFormat(kShaderChannelColor, kChannelFormatColor, 4, stride))
    {
        for (uint32_t i = 0; i < n; ++i)
            std::memcpy(&destination[i], bytes + size_t(i) * stride, sizeof(ColorRGBA32));
        return;
    }
    const uint8_t* floats =
        vertices.GetChannelDataWithFormat(kShaderChannelColor, kChannelFormatFloat, 4, stride);
    for (uint32_t i = 0; i < n; ++i)
    {
        float c[4] = {0, 0, 0, 0};
        if (floats != nullptr)
            std::memcpy(c, floats + size_t(i) * stride, sizeof(c));
        uint8_t out[4];
        for (int k = 0; k < 4; ++k)
            out[k] = uint8_t(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
        destination[i] = ColorRGBA32(out[0], out[1], out[2], out[3]);
    }
}

void Mesh::ExtractVertices(Vector3f* destination) const noexcept
{
    const VertexData& vertices = m_SharedData->vertexData;
    uint32_t stride = 0;
    const uint8_t* base = PositionData(vertices, stride);
    for (uint32_t i = 0; i < vertices.GetVertexCount(); ++i)
        destination[i] = base != nullptr ? PositionAt(base, stride, i) : Vector3f(0, 0, 0);
}

// Indices -------------------------------------------------------------------------------------------

void Mesh::ReplaceSubMeshIndices(uint32_t subMeshIndex, uint32_t count) noexcept
{
    SharedMeshData& data = *m_SharedData;
    SubMesh& subMesh = data.subMeshes[subMeshIndex];
    const uint16_t* unused = nullptr;
    const uint32_t oldCount = SubMeshIndicesInside(data, subMesh, unused);
    const size_t first = std::min<size_t>(subMesh.nativeFirstByte / 2, data.indices.size());
    if (count < oldCount)
        data.indices.erase(data.indices.begin() + first, data.indices.begin() + first + (oldCount - count));
    else if (count > oldCount)
    {
        const size_t end = first + oldCount;
        const size_t added = count - oldCount;
        const size_t oldSize = data.indices.size();
        data.indices.resize_initialized(oldSize + added, uint16_t(0));
        std::memmove(data.indices.data() + end + added, data.indices.data() + end,
                     (oldSize - end) * sizeof(uint16_t));
        std::fill(data.indices.data() + end, data.indices.data() + end + added, uint16_t(0));
    }
    subMesh.nativeFirstByte = uint32_t(first * 2);
    subMesh.nativeIndexCount = count;
    for (size_t i = subMeshIndex + 1; i < data.subMeshes.size(); ++i)
        data.subMeshes[i].nativeFirstByte =
            data.subMeshes[i - 1].nativeFirstByte + 2 * data.subMeshes[i - 1].nativeIndexCount;
}

void Mesh::RecalculateSubMeshVertexRange(SubMesh& subMesh) const noexcept
{
    const uint16_t* indices = nullptr;
    const uint32_t count = SubMeshIndicesInside(*m_SharedData, subMesh, indices);
    if (count == 0)
    {
        subMesh.firstVertex = 0;
        subMesh.vertexCount = 0;
        return;
    }
    const auto [lowest, highest] = std::minmax_element(indices, indices + count);
    subMesh.firstVertex = *lowest;
    subMesh.vertexCount = uint32_t(*highest) - *lowest + 1;
}

bool Mesh::SetTriangles(const void* indices, uint32_t count, uint32_t subMeshIndex, GfxPrimitiveType topology,
                        uint32_t options) noexcept
{
    UnshareMeshData();
    const bool reserveOnly = (options & kReserveOnly) != 0;
    if (indices == nullptr && count > 0 && !reserveOnly)
    {
        EditError("failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMeshIndex >= GetSubMeshCount())
    {
        EditError("Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        EditError(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    const bool source16 = (options & kIndices16) != 0;
    auto indexAt = [&](uint32_t i) -> uint32_t {
        return source16 ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
    };
    const uint32_t vertexCount = GetVertexCount();
    if (!reserveOnly)
        for (uint32_t i = 0; i < count; ++i)
            // The whole 32-bit value is checked: its low 16 bits alone could pass as a valid vertex.
            if (indexAt(i) >= vertexCount)
            {
                char text[256];
                std::snprintf(
                    text, sizeof(text),
                    "Failed setting triangles. Some indices are referencing out of bounds vertices. "
                    "IndexCount: %d, VertexCount: %d",
                    int(count), int(vertexCount));
                EditError(text);
                return false;
            }

    ReplaceSubMeshIndices(subMeshIndex, count);
    SubMesh& subMesh = m_SharedData->subMeshes[subMeshIndex];
    subMesh.topology = topology;
    if (!reserveOnly)
    {
        uint16_t* destination = m_SharedData->indices.data() + subMesh.nativeFirstByte / 2;
        for (uint32_t i = 0; i < count; ++i)
            destination[i] = uint16_t(indexAt(i));
    }
    if ((options & kWholeMeshRange) != 0)
    {
        subMesh.firstVertex = 0;
        subMesh.vertexCount = vertexCount;
        subMesh.localAABB = m_LocalAABB;
    }
    else
    {
        RecalculateSubMeshVertexRange(subMesh);
        if ((options & kKeepSubMeshBounds) == 0)
            RecalculateSubMeshBounds(subMeshIndex);
    }
    m_StateFlags |= kIndexDataDirty;
    InvalidateGeometryCaches();
    NotifyObjectUsers(kDidModifyMesh);
    return true;
}

void Mesh::GetTriangles(std::vector<int32_t>& destination, uint32_t subMeshIndex) const noexcept
{
    destination.clear();
    if (subMeshIndex >= GetSubMeshCount())
    {
        EditError("Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    if (!GetSubMeshTriangles(*m_SharedData, m_SharedData->subMeshes[subMeshIndex], destination))
        EditError("Failed getting triangles. Submesh topology is lines or points.");
}

void Mesh::GetTriangles(std::vector<int32_t>& destination) const noexcept
{
    destination.clear();
    for (const SubMesh& subMesh : m_SharedData->subMeshes)
        if (!GetSubMeshTriangles(*m_SharedData, subMesh, destination))
            EditError("Failed getting triangles. Submesh topology is lines or points.");
}

void Mesh::GetIndices(std::vector<int32_t>& destination, uint32_t subMeshIndex) const noexcept
{
    destination.clear();
    if (subMeshIndex >= GetSubMeshCount())
    {
        EditError("Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const uint16_t* indices = nullptr;
    const uint32_t count =
        SubMeshIndicesInside(*m_SharedData, m_SharedData->subMeshes[subMeshIndex], indices);
    destination.assign(indices, indices + count);
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds) noexcept
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t current = GetSubMeshCount();
    if (count == 0)
    {
        data.indices.clear();
        data.indices.shrink_to_fit();
        data.subMeshes.clear();
    }
    else if (count < current)
    {
        data.indices.resize_initialized(
            std::min<size_t>(data.indices.size(), data.subMeshes[count].nativeFirstByte / 2));
        data.subMeshes.resize_initialized(count);
    }
    else if (count > current)
    {
        SubMesh added;
        added.nativeFirstByte = uint32_t(data.indices.size() * 2);
        added.topology = GfxPrimitiveType(0);
        data.subMeshes.resize_initialized(count, added);
        if (recalculateBounds)
            RecalculateBounds();
    }
}

// Bounds and normals --------------------------------------------------------------------------------

AABB Mesh::CalculateSubMeshBounds(const SubMesh& subMesh) const noexcept
{
    const uint16_t* indices = nullptr;
    const uint32_t count = SubMeshIndicesInside(*m_SharedData, subMesh, indices);
    uint32_t stride = 0;
    const uint8_t* positions = PositionData(m_SharedData->vertexData, stride);
    const uint32_t vertexCount = GetVertexCount();
    MinMaxAABB box;
    for (uint32_t i = 0; positions != nullptr && i < count; ++i)
        // Indices written in place may name vertices that do not exist.
        if (indices[i] < vertexCount)
            box.Encapsulate(PositionAt(positions, stride, indices[i]));
    return box.IsValid() ? ToCenterExtent(box) : AABB::zero;
}

void Mesh::RecalculateBounds() noexcept
{
    UnshareMeshData();
    const uint32_t vertexCount = GetVertexCount();
    uint32_t stride = 0;
    const uint8_t* positions = PositionData(m_SharedData->vertexData, stride);
    MinMaxAABB box;
    for (uint32_t i = 0; positions != nullptr && i < vertexCount; ++i)
        box.Encapsulate(PositionAt(positions, stride, i));
    for (const BlendShapeVertex& shapeVertex : m_Shapes.vertices)
        if (positions != nullptr && shapeVertex.index < vertexCount)
            box.Encapsulate(PositionAt(positions, stride, shapeVertex.index) + shapeVertex.vertex);
    m_LocalAABB = box.IsValid() ? ToCenterExtent(box) : AABB::zero;
    for (SubMesh& subMesh : m_SharedData->subMeshes)
        subMesh.localAABB = CalculateSubMeshBounds(subMesh);
    NotifyBoundsChanged();
}

void Mesh::RecalculateSubMeshBounds(uint32_t subMeshIndex) noexcept
{
    if (subMeshIndex >= GetSubMeshCount())
        return;
    UnshareMeshData();
    SubMesh& subMesh = m_SharedData->subMeshes[subMeshIndex];
    subMesh.localAABB = CalculateSubMeshBounds(subMesh);
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds) noexcept
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::RecalculateNormals() noexcept
{
    UnshareMeshData();
    const uint32_t vertexCount = GetVertexCount();
    if (vertexCount == 0)
    {
        SetChannelsDirty(1u << kShaderChannelNormal, false);
        return;
    }
    AddChannel(kShaderChannelVertex);
    AddChannel(kShaderChannelNormal);
    std::vector<int32_t> triangles;
    for (const SubMesh& subMesh : m_SharedData->subMeshes)
        GetSubMeshTriangles(*m_SharedData, subMesh, triangles);

    const VertexData& vertices = m_SharedData->vertexData;
    uint32_t positionStride = 0, normalStride = 0;
    const uint8_t* positions = PositionData(vertices, positionStride);
    uint8_t* normals =
        vertices.GetChannelDataWithFormat(kShaderChannelNormal, kChannelFormatFloat, 3, normalStride);
    if (positions == nullptr || normals == nullptr)
        return;
    std::vector<Vector3f> sums(vertexCount, Vector3f(0, 0, 0));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint32_t a = uint32_t(triangles[t]), b = uint32_t(triangles[t + 1]),
                       c = uint32_t(triangles[t + 2]);
        // Indices reserved but not yet written may reach past the vertices.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const Vector3f pa = PositionAt(positions, positionStride, a);
        const Vector3f face = Cross(PositionAt(positions, positionStride, b) - pa,
                                    PositionAt(positions, positionStride, c) - pa);
        sums[a] = sums[a] + face;
        sums[b] = sums[b] + face;
        sums[c] = sums[c] + face;
    }
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const float length = Magnitude(sums[i]);
        const Vector3f normal = length > 0.0f ? sums[i] / length : Vector3f(0, 0, 0);
        std::memcpy(normals + size_t(i) * normalStride, &normal, sizeof(normal));
    }
    SetChannelsDirty(1u << kShaderChannelNormal, false);
}

void Mesh::Clear(bool keepVertexLayout) noexcept
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t oldChannels = data.GetChannelMask();
    data.subMeshes.clear();
    data.subMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    data.indices.clear();
    data.indices.shrink_to_fit();
    if (GetVertexCount() != 0)
    {
        if (keepVertexLayout)
        {
            uint32_t layout[kMaxVertexStreams];
            data.vertexData.GetStreamChannelMasks(layout);
            VertexChannelFormats formats;
            data.vertexData.GetChannelFormats(formats);
            data.vertexData.Resize(0, 0, 0, layout, formats);
        }
        else
        {
            VertexData empty;
            data.vertexData.Swap(empty);
            m_StateFlags |= kVertexDataDirty;
        }
    }
    data.skin.clear();
    data.skin.shrink_to_fit();
    RestoreStoredColorOrder();
    ClearSkinCache();
    SetChannelsDirty(oldChannels, true);
}

namespace
{
// Normalised, or zero when the result is too short to have a direction.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = Magnitude(v);
    return length > 0.00001f ? v / length : Vector3f(0, 0, 0);
}

template <class Transform>
void TransformChannel(VertexData& vertices, int channel, int dimension, Transform transform)
{
    uint32_t stride = 0;
    uint8_t* data = vertices.GetChannelDataWithFormat(channel, kChannelFormatFloat, dimension, stride);
    for (uint32_t i = 0; data != nullptr && i < vertices.GetVertexCount(); ++i, data += stride)
    {
        Vector3f v;
        std::memcpy(&v, data, sizeof(v));
        v = transform(v);
        std::memcpy(data, &v, sizeof(v));
    }
}
} // namespace

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix) noexcept
{
    // A snapshot keeps the source readable even when it is this mesh.
    SharedMeshData* from = source.AcquireSharedMeshData();
    const AABB bounds = source.m_LocalAABB;
    const bool deviceOrder = (source.m_StateFlags & kColorsInDeviceOrder) != 0;
    UnshareMeshData();
    SharedMeshData& to = *m_SharedData;
    VertexData copy(from->vertexData);
    to.vertexData.Swap(copy);
    TransformChannel(to.vertexData, kShaderChannelVertex, 3,
                     [&](const Vector3f& p) { return matrix.MultiplyPoint3(p); });
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertTranspose();
    TransformChannel(to.vertexData, kShaderChannelNormal, 3,
                     [&](const Vector3f& n) { return NormalizeOrZero(normalMatrix.MultiplyVector3(n)); });
    // Only xyz of a tangent turns; w (the handedness) stays in place.
    TransformChannel(to.vertexData, kShaderChannelTangent, 4,
                     [&](const Vector3f& t) { return NormalizeOrZero(matrix.MultiplyVector3(t)); });
    to.indices.assign(from->indices.begin(), from->indices.end());
    to.subMeshes.assign(from->subMeshes.begin(), from->subMeshes.end());
    to.skin.assign(from->skin.begin(), from->skin.end());
    const uint32_t channels = from->GetChannelMask();
    from->Release();

    m_LocalAABB = bounds;
    if (deviceOrder)
        m_StateFlags |= kColorsInDeviceOrder;
    else
        m_StateFlags &= uint8_t(~kColorsInDeviceOrder);
    m_CollisionDataDirty = true;
    SetChannelsDirty(channels, true);
    ClearSkinCache();
}

bool Mesh::ClearIfBoundsAbnormal() noexcept
{
    const Vector3f& c = m_LocalAABB.m_Center;
    if (std::isfinite(c.x * c.x + c.y * c.y + c.z * c.z))
        return false;
    const Vector3f lo = m_LocalAABB.GetMin(), hi = m_LocalAABB.GetMax();
    char text[640];
    std::snprintf(
        text, sizeof(text),
        "Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or "
        "NANs) due to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). "
        "Please make sure the mesh is exported without any errors.",
        GetName(), lo.x, lo.y, lo.z, hi.x, hi.y, hi.z);
    // Logged without an object: the fault lies in the exported file, not in a scene object.
    LogMessage(text, 0, "", __LINE__, kError, 0, 0, nullptr);
    m_LocalAABB = AABB::zero;
    Clear(true);
    return true;
}
