#include "tools/sfbuild/MeshComponentTrees.h"

namespace sfbuild
{
namespace
{
constexpr uint32_t kOwnerLinkFlags = 0x41;
constexpr uint32_t kOnOffFlag = 0x100;
constexpr uint32_t kRendererWideFlags = 0x800001;

void AppendMeshPointer(TreeNodes& nodes, const char* type, const char* name, int depth, uint32_t flags,
                       uint32_t childFlags)
{
    nodes.push_back(FieldNode(type, name, 12, depth, flags));
    nodes.push_back(FieldNode("int", "m_FileID", 4, depth + 1, childFlags));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, depth + 1, childFlags));
}

void AppendRendererVector4(TreeNodes& nodes, const char* name)
{
    nodes.push_back(FieldNode("Vector4f", name, 16, 1, kRendererWideFlags));
    for (const char* field : {"x", "y", "z", "w"})
        nodes.push_back(FieldNode("float", field, 4, 2, kRendererWideFlags));
}

void NumberMeshNodes(TreeNodes& nodes)
{
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].index = int32_t(i);
}
} // namespace

TreeNodes MeshFilterTree(bool olderMeshName)
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("MeshFilter", "Base", 24, 0));
    AppendMeshPointer(nodes, "PPtr<GameObject>", "m_GameObject", 1, kOwnerLinkFlags, kOwnerLinkFlags);
    AppendMeshPointer(nodes, "PPtr<Mesh>", olderMeshName ? "m_LodMesh" : "m_Mesh", 1, 0, kInternal);
    NumberMeshNodes(nodes);
    return nodes;
}

TreeNodes MeshRendererTree()
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("MeshRenderer", "Base", -1, 0, kDescendantAligns));
    AppendMeshPointer(nodes, "PPtr<GameObject>", "m_GameObject", 1, kOwnerLinkFlags, kOwnerLinkFlags);
    nodes.push_back(FieldNode("bool", "m_Enabled", 1, 1, kInternal));
    nodes.push_back(FieldNode("UInt8", "m_CastShadows", 1, 1));
    nodes.push_back(FieldNode("UInt8", "m_ReceiveShadows", 1, 1, kOnOffFlag));
    nodes.push_back(FieldNode("UInt8", "m_MotionVectors", 1, 1));
    nodes.push_back(FieldNode("UInt8", "m_LightProbeUsage", 1, 1));
    nodes.push_back(FieldNode("UInt8", "m_ReflectionProbeUsage", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("UInt16", "m_LightmapIndex", 2, 1, kRendererWideFlags));
    nodes.push_back(FieldNode("UInt16", "m_LightmapIndexDynamic", 2, 1, kRendererWideFlags));
    AppendRendererVector4(nodes, "m_LightmapTilingOffset");
    AppendRendererVector4(nodes, "m_LightmapTilingOffsetDynamic");
    nodes.push_back(FieldNode("vector", "m_Materials", -1, 1));
    TreeNode array = FieldNode("Array", "Array", -1, 2);
    array.isArray = 1;
    nodes.push_back(array);
    nodes.push_back(FieldNode("int", "size", 4, 3));
    AppendMeshPointer(nodes, "PPtr<Material>", "data", 3, 0, kInternal);
    nodes.push_back(FieldNode("StaticBatchInfo", "m_StaticBatchInfo", 4, 1, kInternal));
    nodes.push_back(FieldNode("UInt16", "firstSubMesh", 2, 2, kInternal));
    nodes.push_back(FieldNode("UInt16", "subMeshCount", 2, 2, kInternal));
    AppendMeshPointer(nodes, "PPtr<Transform>", "m_StaticBatchRoot", 1, kInternal, kInternal);
    AppendMeshPointer(nodes, "PPtr<Transform>", "m_ProbeAnchor", 1, 0, kInternal);
    AppendMeshPointer(nodes, "PPtr<GameObject>", "m_LightProbeVolumeOverride", 1, kAlignAfter, kInternal);
    nodes.push_back(FieldNode("int", "m_SortingLayerID", 4, 1, kRendererWideFlags));
    nodes.push_back(FieldNode("SInt16", "m_SortingLayer", 2, 1, kInternal));
    nodes.push_back(FieldNode("SInt16", "m_SortingOrder", 2, 1, kInternal | kAlignAfter));
    AppendMeshPointer(nodes, "PPtr<Mesh>", "m_AdditionalVertexStreams", 1, 0, kInternal);
    NumberMeshNodes(nodes);
    return nodes;
}
} // namespace sfbuild
