#include "ScriptApi/Mesh.h"

#include "Platform/morlat/Box.h"
#include "Platform/morlat/Exception.h"
#include "Platform/morlat/String.h"
#include "ScriptApi/Debug.h"
#include "ScriptApi/InternalCallFrame.h"

namespace VemroEngine
{
namespace
{
typedef System::Object* ManagedRef;
using Channel = Mesh::InternalShaderChannel;
using ChannelType = Mesh::InternalVertexChannelType;

WrapperSlot<void (*)(ManagedRef)> gCreateSlot("VemroEngine.Mesh::Internal_Create(VemroEngine.Mesh)");
WrapperSlot<void (*)(ManagedRef, bool)> gClearSlot("VemroEngine.Mesh::Clear(System.Boolean)");
WrapperSlot<void (*)(ManagedRef)> gRecalculateBoundsSlot("VemroEngine.Mesh::RecalculateBounds()");
WrapperSlot<int32_t (*)(ManagedRef)> gVertexCountSlot("VemroEngine.Mesh::get_vertexCount()");
WrapperSlot<int32_t (*)(ManagedRef)> gGetSubMeshCountSlot("VemroEngine.Mesh::get_subMeshCount()");
WrapperSlot<void (*)(ManagedRef, int32_t)>
    gSetSubMeshCountSlot("VemroEngine.Mesh::set_subMeshCount(System.Int32)");
WrapperSlot<void (*)(ManagedRef)> gMarkDynamicSlot("VemroEngine.Mesh::MarkDynamic()");
WrapperSlot<bool (*)(ManagedRef)> gCanAccessSlot("VemroEngine.Mesh::get_canAccess()");
WrapperSlot<void (*)(ManagedRef, int32_t)>
    gCantAccessSlot("VemroEngine.Mesh::PrintErrorCantAccessMesh(VemroEngine.Mesh/InternalShaderChannel)");
WrapperSlot<void (*)(ManagedRef)>
    gCantAccessIndicesSlot("VemroEngine.Mesh::PrintErrorCantAccessMeshForIndices()");
WrapperSlot<void (*)(ManagedRef)>
    gBadSubmeshTrianglesSlot("VemroEngine.Mesh::PrintErrorBadSubmeshIndexTriangles()");
WrapperSlot<void (*)(ManagedRef)>
    gBadSubmeshIndicesSlot("VemroEngine.Mesh::PrintErrorBadSubmeshIndexIndices()");
WrapperSlot<void (*)(ManagedRef, int32_t, int32_t, int32_t, System::Array*, int32_t)>
    gSetArraySlot("VemroEngine.Mesh::SetArrayForChannelImpl(VemroEngine.Mesh/InternalShaderChannel,"
                  "VemroEngine.Mesh/InternalVertexChannelType,System.Int32,System.Array,System.Int32)");
WrapperSlot<System::Array* (*)(ManagedRef, int32_t, int32_t, int32_t)>
    gGetArraySlot("VemroEngine.Mesh::GetAllocArrayFromChannelImpl(VemroEngine.Mesh/InternalShaderChannel,"
                  "VemroEngine.Mesh/InternalVertexChannelType,System.Int32)");
WrapperSlot<bool (*)(ManagedRef, int32_t)>
    gHasChannelSlot("VemroEngine.Mesh::HasChannel(VemroEngine.Mesh/InternalShaderChannel)");
WrapperSlot<System::Array* (*)(ManagedRef)>
    gExtractArraySlot("VemroEngine.Mesh::ExtractArrayFromList(System.Object)");
WrapperSlot<System::Array* (*)(ManagedRef, int32_t)>
    gGetTrianglesSlot("VemroEngine.Mesh::GetTrianglesImpl(System.Int32)");
WrapperSlot<System::Array* (*)(ManagedRef, int32_t)>
    gGetIndicesSlot("VemroEngine.Mesh::GetIndicesImpl(System.Int32)");
WrapperSlot<void (*)(ManagedRef, int32_t, System::Array*, int32_t, bool)> gSetTrianglesSlot(
    "VemroEngine.Mesh::SetTrianglesImpl(System.Int32,System.Array,System.Int32,System.Boolean)");

WrapperSlot<ManagedRef (*)(ManagedRef)> gFilterGetMeshSlot("VemroEngine.MeshFilter::get_mesh()");
WrapperSlot<void (*)(ManagedRef, ManagedRef)>
    gFilterSetMeshSlot("VemroEngine.MeshFilter::set_mesh(VemroEngine.Mesh)");
WrapperSlot<ManagedRef (*)(ManagedRef)> gFilterGetSharedMeshSlot("VemroEngine.MeshFilter::get_sharedMesh()");
WrapperSlot<void (*)(ManagedRef, ManagedRef)>
    gFilterSetSharedMeshSlot("VemroEngine.MeshFilter::set_sharedMesh(VemroEngine.Mesh)");

// The total element count of an array; 0 for none.
int32_t SafeLength(const morlat::Ref<System::Array>& values)
{
    return values.IsNull() ? 0 : values->get_Length();
}

template <class T>
morlat::Ref<morlat::Array<T>> EmptyArray()
{
    return morlat::Array<T>::New(0);
}

morlat::Ref<morlat::Array<int32_t>> IntArray(System::Array* array)
{
    return morlat::Cast<morlat::Array<int32_t>>(morlat::Ref<System::Array>(array));
}
} // namespace

Mesh::Mesh()
{
    gCreateSlot.Get()(this);
}

void Mesh::Clear(bool keepVertexLayout)
{
    gClearSlot.Get()(this, keepVertexLayout);
}

void Mesh::RecalculateBounds()
{
    gRecalculateBoundsSlot.Get()(this);
}

int32_t Mesh::get_vertexCount()
{
    return gVertexCountSlot.Get()(this);
}

int32_t Mesh::get_subMeshCount()
{
    return gGetSubMeshCountSlot.Get()(this);
}

void Mesh::set_subMeshCount(int32_t value)
{
    gSetSubMeshCountSlot.Get()(this, value);
}

void Mesh::MarkDynamic()
{
    gMarkDynamicSlot.Get()(this);
}

bool Mesh::get_canAccess()
{
    return gCanAccessSlot.Get()(this);
}

Mesh::InternalShaderChannel Mesh::GetUVChannel(int32_t uvIndex)
{
    if (uvIndex < 0 || uvIndex > 3)
        morlat::RaiseNew<System::ArgumentException>(MORLAT_LITERAL(u"GetUVChannel called for bad uvIndex"),
                                                    MORLAT_LITERAL(u"uvIndex"));
    return InternalShaderChannel(int32_t(InternalShaderChannel::TexCoord0) + uvIndex);
}

int32_t Mesh::DefaultDimensionForChannel(InternalShaderChannel channel)
{
    switch (channel)
    {
    case InternalShaderChannel::Vertex:
    case InternalShaderChannel::Normal:
        return 3;
    case InternalShaderChannel::TexCoord0:
    case InternalShaderChannel::TexCoord1:
    case InternalShaderChannel::TexCoord2:
    case InternalShaderChannel::TexCoord3:
        return 2;
    case InternalShaderChannel::Tangent:
    case InternalShaderChannel::Color:
        return 4;
    }
    morlat::RaiseNew<System::ArgumentException>(
        MORLAT_LITERAL(u"DefaultDimensionForChannel called for bad channel"), MORLAT_LITERAL(u"channel"));
}

void Mesh::SetSizedArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format,
                                   int32_t dimension, morlat::Ref<System::Array> values, int32_t valuesCount)
{
    if (get_canAccess())
        gSetArraySlot.Get()(this, int32_t(channel), int32_t(format), dimension, values.Get(), valuesCount);
    else
        gCantAccessSlot.Get()(this, int32_t(channel));
}

template <class T>
morlat::Ref<morlat::Array<T>> Mesh::GetAllocArrayFromChannel(InternalShaderChannel channel,
                                                             InternalVertexChannelType format,
                                                             int32_t dimension)
{
    if (get_canAccess())
    {
        if (gHasChannelSlot.Get()(this, int32_t(channel)))
            return morlat::Cast<morlat::Array<T>>(morlat::Ref<System::Array>(
                gGetArraySlot.Get()(this, int32_t(channel), int32_t(format), dimension)));
    }
    else
        gCantAccessSlot.Get()(this, int32_t(channel));
    return EmptyArray<T>();
}

template <class T>
void Mesh::SetArrayForChannel(InternalShaderChannel channel, morlat::Ref<morlat::Array<T>> values)
{
    morlat::Ref<System::Array> array(values.Get());
    SetSizedArrayForChannel(channel, InternalVertexChannelType::Float, DefaultDimensionForChannel(channel),
                            array, SafeLength(array));
}

template <class T>
void Mesh::SetListForChannel(InternalShaderChannel channel, InternalVertexChannelType format,
                             int32_t dimension, morlat::Ref<System::Collections::Generic::List<T>> values)
{
    SetSizedArrayForChannel(channel, format, dimension,
                            morlat::Ref<System::Array>(gExtractArraySlot.Get()(values.Get())),
                            values.IsNull() ? 0 : values->get_Count());
}

morlat::Ref<morlat::Array<Vector3>> Mesh::get_vertices()
{
    return GetAllocArrayFromChannel<Vector3>(InternalShaderChannel::Vertex);
}
void Mesh::set_vertices(morlat::Ref<morlat::Array<Vector3>> value)
{
    SetArrayForChannel(InternalShaderChannel::Vertex, value);
}
morlat::Ref<morlat::Array<Vector3>> Mesh::get_normals()
{
    return GetAllocArrayFromChannel<Vector3>(InternalShaderChannel::Normal);
}
void Mesh::set_normals(morlat::Ref<morlat::Array<Vector3>> value)
{
    SetArrayForChannel(InternalShaderChannel::Normal, value);
}
morlat::Ref<morlat::Array<Vector4>> Mesh::get_tangents()
{
    return GetAllocArrayFromChannel<Vector4>(InternalShaderChannel::Tangent);
}
void Mesh::set_tangents(morlat::Ref<morlat::Array<Vector4>> value)
{
    SetArrayForChannel(InternalShaderChannel::Tangent, value);
}
morlat::Ref<morlat::Array<Vector2>> Mesh::get_uv()
{
    return GetAllocArrayFromChannel<Vector2>(InternalShaderChannel::TexCoord0);
}
void Mesh::set_uv(morlat::Ref<morlat::Array<Vector2>> value)
{
    SetArrayForChannel(InternalShaderChannel::TexCoord0, value);
}
morlat::Ref<morlat::Array<Vector2>> Mesh::get_uv2()
{
    return GetAllocArrayFromChannel<Vector2>(InternalShaderChannel::TexCoord1);
}
void Mesh::set_uv2(morlat::Ref<morlat::Array<Vector2>> value)
{
    SetArrayForChannel(InternalShaderChannel::TexCoord1, value);
}
morlat::Ref<morlat::Array<Vector2>> Mesh::get_uv3()
{
    return GetAllocArrayFromChannel<Vector2>(InternalShaderChannel::TexCoord2);
}
morlat::Ref<morlat::Array<Vector2>> Mesh::get_uv4()
{
    return GetAllocArrayFromChannel<Vector2>(InternalShaderChannel::TexCoord3);
}
morlat::Ref<morlat::Array<Color>> Mesh::get_colors()
{
    return GetAllocArrayFromChannel<Color>(InternalShaderChannel::Color);
}
void Mesh::set_colors(morlat::Ref<morlat::Array<Color>> value)
{
    SetArrayForChannel(InternalShaderChannel::Color, value);
}
morlat::Ref<morlat::Array<Color32>> Mesh::get_colors32()
{
    return GetAllocArrayFromChannel<Color32>(InternalShaderChannel::Color, InternalVertexChannelType::Color,
                                             1);
}

void Mesh::SetVertices(morlat::Ref<System::Collections::Generic::List<Vector3>> inVertices)
{
    SetListForChannel(InternalShaderChannel::Vertex, InternalVertexChannelType::Float, 3, inVertices);
}
void Mesh::SetNormals(morlat::Ref<System::Collections::Generic::List<Vector3>> inNormals)
{
    SetListForChannel(InternalShaderChannel::Normal, InternalVertexChannelType::Float, 3, inNormals);
}
void Mesh::SetTangents(morlat::Ref<System::Collections::Generic::List<Vector4>> inTangents)
{
    SetListForChannel(InternalShaderChannel::Tangent, InternalVertexChannelType::Float, 4, inTangents);
}
void Mesh::SetColors(morlat::Ref<System::Collections::Generic::List<Color32>> inColors)
{
    SetListForChannel(InternalShaderChannel::Color, InternalVertexChannelType::Color, 1, inColors);
}
void Mesh::SetUVs(int32_t channel, morlat::Ref<System::Collections::Generic::List<Vector2>> uvs)
{
    if (channel < 0 || channel > 3)
    {
        Debug::LogError(MORLAT_LITERAL(u"The uv index is invalid (must be in [0..3]"));
        return;
    }
    SetListForChannel(GetUVChannel(channel), InternalVertexChannelType::Float, 2, uvs);
}

bool Mesh::CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles)
{
    if (!get_canAccess())
    {
        gCantAccessIndicesSlot.Get()(this);
        return false;
    }
    if (submesh < 0 || submesh >= get_subMeshCount())
    {
        if (errorAboutTriangles)
            gBadSubmeshTrianglesSlot.Get()(this);
        else
            gBadSubmeshIndicesSlot.Get()(this);
        return false;
    }
    return true;
}

void Mesh::set_triangles(morlat::Ref<morlat::Array<int32_t>> value)
{
    if (get_canAccess())
    {
        morlat::Ref<System::Array> array(value.Get());
        gSetTrianglesSlot.Get()(this, -1, array.Get(), SafeLength(array), true);
    }
    else
        gCantAccessIndicesSlot.Get()(this);
}

morlat::Ref<morlat::Array<int32_t>> Mesh::GetTriangles(int32_t submesh)
{
    return CheckCanAccessSubmesh(submesh, true) ? IntArray(gGetTrianglesSlot.Get()(this, submesh))
                                                : EmptyArray<int32_t>();
}

morlat::Ref<morlat::Array<int32_t>> Mesh::GetIndices(int32_t submesh)
{
    return CheckCanAccessSubmesh(submesh, false) ? IntArray(gGetIndicesSlot.Get()(this, submesh))
                                                 : EmptyArray<int32_t>();
}

void Mesh::SetTriangles(morlat::Ref<morlat::Array<int32_t>> triangles, int32_t submesh, bool calculateBounds)
{
    if (!CheckCanAccessSubmesh(submesh, true))
        return;
    morlat::Ref<System::Array> array(triangles.Get());
    gSetTrianglesSlot.Get()(this, submesh, array.Get(), SafeLength(array), calculateBounds);
}

void Mesh::SetTriangles(morlat::Ref<System::Collections::Generic::List<int32_t>> triangles, int32_t submesh,
                        bool calculateBounds)
{
    if (!CheckCanAccessSubmesh(submesh, true))
        return;
    gSetTrianglesSlot.Get()(this, submesh, gExtractArraySlot.Get()(triangles.Get()),
                            triangles.IsNull() ? 0 : triangles->get_Count(), calculateBounds);
}

morlat::Ref<Mesh> MeshFilter::get_mesh()
{
    return morlat::Cast<Mesh>(morlat::Ref<System::Object>(gFilterGetMeshSlot.Get()(this)));
}

void MeshFilter::set_mesh(morlat::Ref<Mesh> value)
{
    gFilterSetMeshSlot.Get()(this, value.Get());
}

morlat::Ref<Mesh> MeshFilter::get_sharedMesh()
{
    return morlat::Cast<Mesh>(morlat::Ref<System::Object>(gFilterGetSharedMeshSlot.Get()(this)));
}

void MeshFilter::set_sharedMesh(morlat::Ref<Mesh> value)
{
    gFilterSetSharedMeshSlot.Get()(this, value.Get());
}

} // namespace VemroEngine

MORLAT_DESCRIBE(VemroEngine::Mesh, r)
{
    using VemroEngine::Mesh;
    r.property("vertexCount", &Mesh::get_vertexCount);
    r.property("subMeshCount", &Mesh::get_subMeshCount, &Mesh::set_subMeshCount);
    r.property("canAccess", &Mesh::get_canAccess);
    r.property("vertices", &Mesh::get_vertices, &Mesh::set_vertices);
    r.property("normals", &Mesh::get_normals, &Mesh::set_normals);
    r.property("tangents", &Mesh::get_tangents, &Mesh::set_tangents);
    r.property("uv", &Mesh::get_uv, &Mesh::set_uv);
    r.property("uv2", &Mesh::get_uv2, &Mesh::set_uv2);
    r.property("uv3", &Mesh::get_uv3);
    r.property("uv4", &Mesh::get_uv4);
    r.property("colors", &Mesh::get_colors, &Mesh::set_colors);
    r.property("colors32", &Mesh::get_colors32);
    r.method("Clear", &Mesh::Clear);
    r.method("RecalculateBounds", &Mesh::RecalculateBounds);
    r.method("MarkDynamic", &Mesh::MarkDynamic);
    r.method("set_triangles", &Mesh::set_triangles);
    r.method("GetTriangles", &Mesh::GetTriangles);
    r.method("GetIndices", &Mesh::GetIndices);
}

MORLAT_DESCRIBE(VemroEngine::MeshFilter, r)
{
    using VemroEngine::MeshFilter;
    r.property("mesh", &MeshFilter::get_mesh, &MeshFilter::set_mesh);
    r.property("sharedMesh", &MeshFilter::get_sharedMesh, &MeshFilter::set_sharedMesh);
}
