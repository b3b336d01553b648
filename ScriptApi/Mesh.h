#pragma once
// Meshes and mesh filters as scripts see them. Vertex data crosses to the engine channel by
// channel as managed arrays: this side picks each property's channel, element format and
// dimension, checks that the mesh may be read or written before every transfer and that sub-mesh
// indices exist, and reports problems through the engine's error printers instead of exceptions
// (only an impossible channel or texture-coordinate index raises). The filter forwards its mesh
// properties. Main thread.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/corlib/List.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

class Mesh final : public Object
{
    MORLAT_CLASS(Mesh, Object, "VemroEngine.dll", "VemroEngine", "Mesh")
    MORLAT_MEMBERS(Mesh);

    enum class InternalShaderChannel : int32_t
    {
        Vertex = 0,
        Normal = 1,
        Color = 2,
        TexCoord0 = 3,
        TexCoord1 = 4,
        TexCoord2 = 5,
        TexCoord3 = 6,
        Tangent = 7,
    };
    enum class InternalVertexChannelType : int32_t
    {
        Float = 0,
        Color = 2, // four bytes per colour
    };

    // A new empty mesh of the engine's (the engine makes its own twins without this constructor).
    Mesh();

    void Clear(bool keepVertexLayout = true);
    void RecalculateBounds();
    int32_t get_vertexCount();
    int32_t get_subMeshCount();
    void set_subMeshCount(int32_t value);
    void MarkDynamic();
    bool get_canAccess();

    morlat::Ref<morlat::Array<Vector3>> get_vertices();
    void set_vertices(morlat::Ref<morlat::Array<Vector3>> value);
    morlat::Ref<morlat::Array<Vector3>> get_normals();
    void set_normals(morlat::Ref<morlat::Array<Vector3>> value);
    morlat::Ref<morlat::Array<Vector4>> get_tangents();
    void set_tangents(morlat::Ref<morlat::Array<Vector4>> value);
    morlat::Ref<morlat::Array<Vector2>> get_uv();
    void set_uv(morlat::Ref<morlat::Array<Vector2>> value);
    morlat::Ref<morlat::Array<Vector2>> get_uv2();
    void set_uv2(morlat::Ref<morlat::Array<Vector2>> value);
    morlat::Ref<morlat::Array<Vector2>> get_uv3();
    morlat::Ref<morlat::Array<Vector2>> get_uv4();
    morlat::Ref<morlat::Array<Color>> get_colors();
    void set_colors(morlat::Ref<morlat::Array<Color>> value);
    morlat::Ref<morlat::Array<Color32>> get_colors32();
    void SetVertices(morlat::Ref<System::Collections::Generic::List<Vector3>> inVertices);
    void SetNormals(morlat::Ref<System::Collections::Generic::List<Vector3>> inNormals);
    void SetTangents(morlat::Ref<System::Collections::Generic::List<Vector4>> inTangents);
    void SetColors(morlat::Ref<System::Collections::Generic::List<Color32>> inColors);
    // An index outside 0..3 is logged and sets nothing.
    void SetUVs(int32_t channel, morlat::Ref<System::Collections::Generic::List<Vector2>> uvs);

    void set_triangles(morlat::Ref<morlat::Array<int32_t>> value);
    morlat::Ref<morlat::Array<int32_t>> GetTriangles(int32_t submesh);
    morlat::Ref<morlat::Array<int32_t>> GetIndices(int32_t submesh);
    void SetTriangles(morlat::Ref<morlat::Array<int32_t>> triangles, int32_t submesh,
                      bool calculateBounds = true);
    void SetTriangles(morlat::Ref<System::Collections::Generic::List<int32_t>> triangles, int32_t submesh,
                      bool calculateBounds = true);

private:
    bool CheckCanAccessSubmesh(int32_t submesh, bool errorAboutTriangles);
    // Raise ArgumentException for values no channel has.
    static InternalShaderChannel GetUVChannel(int32_t uvIndex);
    static int32_t DefaultDimensionForChannel(InternalShaderChannel channel);

    void SetSizedArrayForChannel(InternalShaderChannel channel, InternalVertexChannelType format,
                                 int32_t dimension, morlat::Ref<System::Array> values, int32_t valuesCount);
    template <class T>
    morlat::Ref<morlat::Array<T>> GetAllocArrayFromChannel(InternalShaderChannel channel,
                                                           InternalVertexChannelType format,
                                                           int32_t dimension);
    template <class T>
    morlat::Ref<morlat::Array<T>> GetAllocArrayFromChannel(InternalShaderChannel channel)
    {
        return GetAllocArrayFromChannel<T>(channel, InternalVertexChannelType::Float,
                                           DefaultDimensionForChannel(channel));
    }
    template <class T>
    void SetArrayForChannel(InternalShaderChannel channel, morlat::Ref<morlat::Array<T>> values);
    template <class T>
    void SetListForChannel(InternalShaderChannel channel, InternalVertexChannelType format, int32_t dimension,
                           morlat::Ref<System::Collections::Generic::List<T>> values);
};

class MeshFilter final : public Component
{
    MORLAT_CLASS(MeshFilter, Component, "VemroEngine.dll", "VemroEngine", "MeshFilter")
    MORLAT_MEMBERS(MeshFilter);
    MeshFilter() = default;

    // The filter's own instance of its mesh, made on first use.
    morlat::Ref<Mesh> get_mesh();
    void set_mesh(morlat::Ref<Mesh> value);
    morlat::Ref<Mesh> get_sharedMesh();
    void set_sharedMesh(morlat::Ref<Mesh> value);
};

} // namespace VemroEngine
