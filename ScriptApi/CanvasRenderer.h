#pragma once
// What a UI element hands to canvas rendering: colour, clipping, materials, the mesh, and the
// conversions between a list of UI vertices and separate channel lists, which native code reads
// and fills in place. Main thread.
#include <cstdint>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/corlib/List.h"
#include "ScriptApi/Color.h"
#include "ScriptApi/Object.h"
#include "ScriptApi/Rect.h"
#include "ScriptApi/UIVertex.h"
#include "ScriptApi/Vector.h"

namespace VemroEngine
{

class Material;
class Mesh;
class Texture;

class CanvasRenderer final : public Component
{
    MORLAT_CLASS(CanvasRenderer, Component, "VemroEngine.dll", "VemroEngine", "CanvasRenderer")
    MORLAT_MEMBERS(CanvasRenderer);
    CanvasRenderer() = default;

    template <class T>
    using List = morlat::Ref<System::Collections::Generic::List<T>>;

    void SetColor(Color color);
    Color GetColor();
    void EnableRectClipping(Rect rect);
    void DisableRectClipping();
    void set_hasPopInstruction(bool value);
    int32_t get_materialCount();
    void set_materialCount(int32_t value);
    void SetMaterial(morlat::Ref<Material> material, int32_t index);
    // Makes room for at least one material first.
    void SetMaterial(morlat::Ref<Material> material, morlat::Ref<Texture> texture);
    void set_popMaterialCount(int32_t value);
    void SetPopMaterial(morlat::Ref<Material> material, int32_t index);
    void SetTexture(morlat::Ref<Texture> texture);
    void SetAlphaTexture(morlat::Ref<Texture> texture);
    void SetMesh(morlat::Ref<Mesh> mesh);
    void Clear();
    bool get_cull();
    void set_cull(bool value);
    int32_t get_absoluteDepth();
    bool get_hasMoved();

    static void SplitUIVertexStreams(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                     List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                     List<Vector4> tangents, List<int32_t> indicies);
    static void CreateUIVertexStream(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                     List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                     List<Vector4> tangents, List<int32_t> indicies);
    static void AddUIVertexStream(List<UIVertex> verts, List<Vector3> positions, List<Color32> colors,
                                  List<Vector2> uv0S, List<Vector2> uv1S, List<Vector3> normals,
                                  List<Vector4> tangents);
};

} // namespace VemroEngine
