// The scripts' mesh, mesh filter calls: meshes made from scripts, vertex channels and index lists
// crossing as managed arrays, the readable checks' messages, and the filter's shared and
// per-filter meshes. Every instance call takes the twin first; a missing or destroyed object
// raises the empty NullReferenceException. Main thread.
#include "Runtime/bindings/ScriptingBindingsRegistration.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "Platform/morlat/InternalCall.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingClassInspection.h"
#include "Runtime/bindings/BindingsHelpers.h"
#include "Runtime/core/hash/HalfFloat.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/math/ColorRGBA.h"
#include "Runtime/core/math/Vector2.h"
#include "Runtime/core/math/Vector4.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshFilter.h"

namespace
{
const char* const kChannelNames[kShaderChannelCount] = {"vertices", "normals", "colors", "uv",
                                                        "uv2",      "uv3",     "uv4",    "tangents"};

Mesh& MeshOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<Mesh>(self);
}

MeshFilter& FilterOf(MorlatObject* self)
{
    return *ObjectBindingsTwinToNative<MeshFilter>(self);
}

MorlatObject* MeshTwin(Mesh* mesh)
{
    return mesh != nullptr ? ScriptingWrapperFor(mesh) : nullptr;
}

// Elements a call may read from `array`: the count it was given, never more than the array holds.
uint32_t ElementsToRead(MorlatArray* array, int32_t count)
{
    if (array == nullptr || count <= 0)
        return 0;
    return uint32_t(std::min<uintptr_t>(uintptr_t(count), ScriptingArraySize(array)));
}

template <class T>
const T* ElementsOf(MorlatArray* array, uint32_t count)
{
    return array != nullptr && count != 0
               ? static_cast<const T*>(ScriptingArrayElementAddress(array, sizeof(T), 0))
               : nullptr;
}

// One component of a stored channel value as a float; formats a script cannot ask for read as 0.
float ComponentAsFloat(const uint8_t* at, int format, int component)
{
    switch (format)
    {
    case kChannelFormatFloat:
    {
        float value;
        std::memcpy(&value, at + 4 * component, 4);
        return value;
    }
    case kChannelFormatFloat16:
    {
        uint16_t half;
        std::memcpy(&half, at + 2 * component, 2);
        return HalfToFloat(half);
    }
    case kChannelFormatColor:
        return float(at[component]) / 255.0f;
    default:
        return 0.0f;
    }
}

// The channel's values as `dimension` floats per vertex, missing components 0.
void ExtractChannelFloats(const Mesh& mesh, int channel, int dimension, float* destination)
{
    const VertexData& vertices = mesh.GetSharedMeshData().vertexData;
    const uint32_t count = vertices.GetVertexCount();
    std::fill(destination, destination + size_t(count) * size_t(dimension), 0.0f);
    const ChannelInfo& info = vertices.GetChannel(channel);
    uint32_t stride = 0;
    const uint8_t* base = vertices.GetChannelDataAndStride(channel, 0, stride);
    if (base == nullptr || info.dimension == 0)
        return;
    const int have = std::min<int>(dimension, info.dimension);
    for (uint32_t v = 0; v < count; ++v)
        for (int c = 0; c < have; ++c)
            destination[size_t(v) * size_t(dimension) + size_t(c)] =
                ComponentAsFloat(base + size_t(v) * stride, info.format, c);
}

MorlatArray* NewIntArray(const std::vector<int32_t>& values)
{
    MorlatArray* array =
        ScriptingArrayNew(GetCommonScriptingClasses().int_32, sizeof(int32_t), values.size());
    if (array != nullptr && !values.empty())
        std::memcpy(ScriptingArrayElementAddress(array, sizeof(int32_t), 0), values.data(),
                    values.size() * sizeof(int32_t));
    return array;
}

// ---- VemroEngine.Mesh ----

void Mesh_Internal_Create(MorlatObject* self)
{
    Mesh* mesh =
        static_cast<Mesh*>(Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    if (mesh == nullptr)
        return;
    mesh->Reset();
    BindManagedTwin(self, mesh);
    mesh->AfterLoad(kAfterLoadCreated);
}

void Mesh_Clear(MorlatObject* self, bool keepVertexLayout)
{
    MeshOf(self).Clear(keepVertexLayout);
}

void Mesh_RecalculateBounds(MorlatObject* self)
{
    Mesh& mesh = MeshOf(self);
    if (!mesh.GetIsReadable())
    {
        const core::string text =
            FormatString("Not allowed to call RecalculateBounds() on mesh '%s'", mesh.GetName());
        LogMessage(text.c_str(), 0, "", __LINE__, kError, mesh.GetInstanceID(), 0, nullptr);
        return;
    }
    mesh.RecalculateBounds();
}

int32_t Mesh_get_vertexCount(MorlatObject* self)
{
    return int32_t(MeshOf(self).GetVertexCount());
}

int32_t Mesh_get_subMeshCount(MorlatObject* self)
{
    return int32_t(MeshOf(self).GetSubMeshCount());
}

void Mesh_set_subMeshCount(MorlatObject* self, int32_t count)
{
    Mesh& mesh = MeshOf(self);
    if (count < 0)
    {
        LogMessage("subMeshCount can't be set to negative value", 0, "", __LINE__, kError,
                   mesh.GetInstanceID(), 0, nullptr);
        return;
    }
    mesh.SetSubMeshCount(uint32_t(count), true);
}

void Mesh_MarkDynamic(MorlatObject* self)
{
    Mesh& mesh = MeshOf(self);
    if (mesh.GetIsReadable())
        mesh.MarkDynamic();
}

bool Mesh_get_canAccess(MorlatObject* self)
{
    return MeshOf(self).GetIsReadable();
}

void LogCantAccess(const Mesh& mesh, const char* what)
{
    const core::string text = FormatString("Not allowed to access %s on mesh '%s' (isReadable is false; "
                                           "Read/Write must be enabled in import settings)",
                                           what, mesh.GetName());
    LogMessage(text.c_str(), 0, "", __LINE__, kError, mesh.GetInstanceID(), 0, nullptr);
}

void Mesh_PrintErrorCantAccessMesh(MorlatObject* self, int32_t channel)
{
    Mesh& mesh = MeshOf(self);
    LogCantAccess(mesh, channel >= 0 && channel < kShaderChannelCount ? kChannelNames[channel] : "");
}

void Mesh_PrintErrorCantAccessMeshForIndices(MorlatObject* self)
{
    LogCantAccess(MeshOf(self), "triangles/indices");
}

void Mesh_PrintErrorBadSubmeshIndexTriangles(MorlatObject* self)
{
    LogMessage("Failed getting triangles. Submesh index is out of bounds.", 0, "", __LINE__, kError,
               MeshOf(self).GetInstanceID(), 0, nullptr);
}

void Mesh_PrintErrorBadSubmeshIndexIndices(MorlatObject* self)
{
    LogMessage("Failed getting indices. Submesh index is out of bounds.", 0, "", __LINE__, kError,
               MeshOf(self).GetInstanceID(), 0, nullptr);
}

void Mesh_SetArrayForChannelImpl(MorlatObject* self, int32_t channel, int32_t format, int32_t dimension,
                                 MorlatArray* values, int32_t count)
{
    Mesh& mesh = MeshOf(self);
    const uint32_t n = ElementsToRead(values, count);
    switch (channel)
    {
    case kShaderChannelVertex:
        mesh.SetVertices(ElementsOf<Vector3f>(values, n), n);
        break;
    case kShaderChannelNormal:
        mesh.SetNormals(ElementsOf<Vector3f>(values, n), n);
        break;
    case kShaderChannelColor:
        if (format != 0)
            mesh.SetColors32(ElementsOf<ColorRGBA32>(values, n), n);
        else
            mesh.SetColors(ElementsOf<ColorRGBAf>(values, n), n);
        break;
    case kShaderChannelTangent:
        mesh.SetTangents(ElementsOf<Vector4f>(values, n), n);
        break;
    case kShaderChannelTexCoord0:
    case kShaderChannelTexCoord1:
    case kShaderChannelTexCoord2:
    case kShaderChannelTexCoord3:
        if (dimension >= 2 && dimension <= 4)
        {
            const float* floats = values != nullptr && n != 0
                                      ? static_cast<const float*>(
                                            ScriptingArrayElementAddress(values, uint32_t(dimension) * 4u, 0))
                                      : nullptr;
            mesh.SetUVs(channel - kShaderChannelTexCoord0, floats, dimension, n);
        }
        break;
    default:
        break;
    }
}

MorlatArray* Mesh_GetAllocArrayFromChannelImpl(MorlatObject* self, int32_t channel, int32_t format,
                                               int32_t dimension)
{
    Mesh& mesh = MeshOf(self);
    const uint32_t count = mesh.GetVertexCount();
    const CoreScriptingClasses& classes = GetCoreScriptingClasses();
    if (channel == kShaderChannelColor && format != 0)
    {
        MorlatArray* array = ScriptingArrayNew(classes.color32, sizeof(ColorRGBA32), count);
        if (array != nullptr && count != 0)
            mesh.GetColors32(
                static_cast<ColorRGBA32*>(ScriptingArrayElementAddress(array, sizeof(ColorRGBA32), 0)));
        return array;
    }
    if (channel < 0 || channel >= kShaderChannelCount)
        return nullptr;
    ScriptingClass* klass = nullptr;
    if (channel == kShaderChannelColor)
    {
        klass = classes.color;
        dimension = 4;
    }
    else if (dimension == 4)
        klass = classes.vector4;
    else if (dimension == 3)
        klass = classes.vector3;
    else if (dimension == 2)
        klass = classes.vector2;
    else
        return nullptr;
    const uint32_t elementSize = uint32_t(dimension) * 4u;
    MorlatArray* array = ScriptingArrayNew(klass, elementSize, count);
    if (array != nullptr && count != 0)
        ExtractChannelFloats(mesh, channel, dimension,
                             static_cast<float*>(ScriptingArrayElementAddress(array, elementSize, 0)));
    return array;
}

bool Mesh_HasChannel(MorlatObject* self, int32_t channel)
{
    Mesh& mesh = MeshOf(self);
    return channel >= 0 && channel < kShaderChannelCount &&
           mesh.GetSharedMeshData().vertexData.HasChannel(channel);
}

MorlatArray* Mesh_ExtractArrayFromList(MorlatObject* list)
{
    if (list == nullptr)
        return nullptr;
    MorlatClassField* items = GetScriptingGenericListItemsField(morlat_object_get_class(list));
    if (items == nullptr)
        RaiseArgumentException("%s", "The list is no System.Collections.Generic.List`1");
    return *reinterpret_cast<MorlatArray**>(reinterpret_cast<char*>(list) + morlat_field_get_offset(items));
}

MorlatArray* Mesh_GetTrianglesImpl(MorlatObject* self, int32_t subMesh)
{
    Mesh& mesh = MeshOf(self);
    std::vector<int32_t> triangles;
    if (subMesh == -1)
        mesh.GetTriangles(triangles);
    else
        mesh.GetTriangles(triangles, uint32_t(subMesh));
    return NewIntArray(triangles);
}

MorlatArray* Mesh_GetIndicesImpl(MorlatObject* self, int32_t subMesh)
{
    Mesh& mesh = MeshOf(self);
    std::vector<int32_t> indices;
    if (subMesh == -1)
    {
        for (uint32_t s = 0; s < mesh.GetSubMeshCount(); ++s)
        {
            std::vector<int32_t> part;
            mesh.GetIndices(part, s);
            indices.insert(indices.end(), part.begin(), part.end());
        }
    }
    else
        mesh.GetIndices(indices, uint32_t(subMesh));
    return NewIntArray(indices);
}

void Mesh_SetTrianglesImpl(MorlatObject* self, int32_t subMesh, MorlatArray* triangles, int32_t count,
                           bool calculateBounds)
{
    Mesh& mesh = MeshOf(self);
    if (subMesh == -1)
    {
        mesh.SetSubMeshCount(1, true);
        subMesh = 0;
    }
    // A count beyond the array would read past it: only what the array holds is taken.
    const uint32_t n = triangles != nullptr ? ElementsToRead(triangles, count) : uint32_t(std::max(count, 0));
    mesh.SetTriangles(ElementsOf<int32_t>(triangles, n), n, uint32_t(subMesh), kPrimitiveTriangles,
                      calculateBounds ? 0u : uint32_t(Mesh::kKeepSubMeshBounds));
}

// ---- VemroEngine.MeshFilter ----

MorlatObject* MeshFilter_get_mesh(MorlatObject* self)
{
    return MeshTwin(FilterOf(self).GetInstantiatedMesh());
}

void MeshFilter_set_mesh(MorlatObject* self, MorlatObject* mesh)
{
    FilterOf(self).SetSharedMesh(mesh != nullptr ? ScriptingObjectGetInstanceID(mesh) : 0);
}

MorlatObject* MeshFilter_get_sharedMesh(MorlatObject* self)
{
    return MeshTwin(ResolveMeshInstanceID(FilterOf(self).GetSharedMeshID()));
}

void MeshFilter_set_sharedMesh(MorlatObject* self, MorlatObject* mesh)
{
    FilterOf(self).SetSharedMesh(mesh != nullptr ? ScriptingObjectGetInstanceID(mesh) : 0);
}

const morlat::InternalCallEntry kMeshCalls[] = {
    morlat::InternalCall("VemroEngine.Mesh::Internal_Create", &Mesh_Internal_Create),
    morlat::InternalCall("VemroEngine.Mesh::Clear", &Mesh_Clear),
    morlat::InternalCall("VemroEngine.Mesh::RecalculateBounds", &Mesh_RecalculateBounds),
    morlat::InternalCall("VemroEngine.Mesh::get_vertexCount", &Mesh_get_vertexCount),
    morlat::InternalCall("VemroEngine.Mesh::get_subMeshCount", &Mesh_get_subMeshCount),
    morlat::InternalCall("VemroEngine.Mesh::set_subMeshCount", &Mesh_set_subMeshCount),
    morlat::InternalCall("VemroEngine.Mesh::MarkDynamic", &Mesh_MarkDynamic),
    morlat::InternalCall("VemroEngine.Mesh::get_canAccess", &Mesh_get_canAccess),
    morlat::InternalCall("VemroEngine.Mesh::PrintErrorCantAccessMesh", &Mesh_PrintErrorCantAccessMesh),
    morlat::InternalCall("VemroEngine.Mesh::PrintErrorCantAccessMeshForIndices",
                         &Mesh_PrintErrorCantAccessMeshForIndices),
    morlat::InternalCall("VemroEngine.Mesh::PrintErrorBadSubmeshIndexTriangles",
                         &Mesh_PrintErrorBadSubmeshIndexTriangles),
    morlat::InternalCall("VemroEngine.Mesh::PrintErrorBadSubmeshIndexIndices",
                         &Mesh_PrintErrorBadSubmeshIndexIndices),
    morlat::InternalCall("VemroEngine.Mesh::SetArrayForChannelImpl", &Mesh_SetArrayForChannelImpl),
    morlat::InternalCall("VemroEngine.Mesh::GetAllocArrayFromChannelImpl",
                         &Mesh_GetAllocArrayFromChannelImpl),
    morlat::InternalCall("VemroEngine.Mesh::HasChannel", &Mesh_HasChannel),
    morlat::InternalCall("VemroEngine.Mesh::ExtractArrayFromList", &Mesh_ExtractArrayFromList),
    morlat::InternalCall("VemroEngine.Mesh::GetTrianglesImpl", &Mesh_GetTrianglesImpl),
    morlat::InternalCall("VemroEngine.Mesh::GetIndicesImpl", &Mesh_GetIndicesImpl),
    morlat::InternalCall("VemroEngine.Mesh::SetTrianglesImpl", &Mesh_SetTrianglesImpl),
    morlat::InternalCall("VemroEngine.MeshFilter::get_mesh", &MeshFilter_get_mesh),
    morlat::InternalCall("VemroEngine.MeshFilter::set_mesh", &MeshFilter_set_mesh),
    morlat::InternalCall("VemroEngine.MeshFilter::get_sharedMesh", &MeshFilter_get_sharedMesh),
    morlat::InternalCall("VemroEngine.MeshFilter::set_sharedMesh", &MeshFilter_set_sharedMesh),
};
} // namespace

InternalCallTable GetMeshBindingsTable() noexcept
{
    return InternalCallTable{kMeshCalls, std::size(kMeshCalls)};
}
