#include "tools/sfbuild/CameraTree.h"

namespace sfbuild
{
namespace
{
constexpr uint32_t kStrongInternal = 0x41;
constexpr uint32_t kOnOffValue = 0x100;
constexpr uint32_t kLayerMaskFlags = 0x400001;

void AppendPointer(TreeNodes& nodes, const char* type, const char* name, uint32_t flags, uint32_t childFlags)
{
    nodes.push_back(FieldNode(type, name, 12, 1, flags));
    nodes.push_back(FieldNode("int", "m_FileID", 4, 2, childFlags));
    nodes.push_back(FieldNode("SInt64", "m_PathID", 8, 2, childFlags));
}

void AppendFloats(TreeNodes& nodes, const char* type, const char* name,
                  std::initializer_list<const char*> fields)
{
    nodes.push_back(FieldNode(type, name, int32_t(4 * fields.size()), 1));
    for (const char* field : fields)
        nodes.push_back(FieldNode("float", field, 4, 2));
}
} // namespace

TreeNodes CameraTree(bool olderOrthographicName)
{
    TreeNodes nodes;
    nodes.push_back(FieldNode("Camera", "Base", 111, 0, kDescendantAligns, 2));
    AppendPointer(nodes, "PPtr<GameObject>", "m_GameObject", kStrongInternal, kStrongInternal);
    nodes.push_back(FieldNode("UInt8", "m_Enabled", 1, 1, kAlignAfter | kOnOffValue | kInternal));
    nodes.push_back(FieldNode("unsigned int", "m_ClearFlags", 4, 1));
    AppendFloats(nodes, "ColorRGBA", "m_BackGroundColor", {"r", "g", "b", "a"});
    AppendFloats(nodes, "Rectf", "m_NormalizedViewPortRect", {"x", "y", "width", "height"});
    for (const char* name : {"near clip plane", "far clip plane", "field of view"})
        nodes.push_back(FieldNode("float", name, 4, 1));
    nodes.push_back(
        FieldNode("bool", olderOrthographicName ? "is ortho graphic" : "orthographic", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("float", "orthographic size", 4, 1));
    nodes.push_back(FieldNode("float", "m_Depth", 4, 1));
    nodes.push_back(FieldNode("BitField", "m_CullingMask", 4, 1, kLayerMaskFlags, 2));
    nodes.push_back(FieldNode("unsigned int", "m_Bits", 4, 2, kLayerMaskFlags));
    nodes.push_back(FieldNode("int", "m_RenderingPath", 4, 1));
    AppendPointer(nodes, "PPtr<RenderTexture>", "m_TargetTexture", 0, kInternal);
    nodes.push_back(FieldNode("int", "m_TargetDisplay", 4, 1));
    nodes.push_back(FieldNode("int", "m_TargetEye", 4, 1));
    for (const char* name : {"m_HDR", "m_AllowMSAA", "m_ForceIntoRT"})
        nodes.push_back(FieldNode("bool", name, 1, 1));
    nodes.push_back(FieldNode("bool", "m_OcclusionCulling", 1, 1, kAlignAfter));
    nodes.push_back(FieldNode("float", "m_StereoConvergence", 4, 1));
    nodes.push_back(FieldNode("float", "m_StereoSeparation", 4, 1));
    nodes.push_back(FieldNode("bool", "m_StereoMirrorMode", 1, 1));
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i].index = int32_t(i);
    return nodes;
}
} // namespace sfbuild
