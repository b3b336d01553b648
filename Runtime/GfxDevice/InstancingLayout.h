#pragma once
// GPU instancing: many copies of one mesh with one material in a draw, each copy reading its own
// values (world matrix, colour, any instanced property) from arrays in a constant buffer. The
// layout of a shader pass says which properties are per instance and how many instances fit in
// one buffer; the draw operations cut runs of renderers into draws and constant-buffer batches,
// fill the per-instance arrays into a sheet per batch and draw.
//
// Built by the owner of the shader pass; drawing runs on the thread that issues graphics
// commands. Per-instance sheets are thread-shared, so a threaded device may keep them.
#include <cstdint>

#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/graphics/MeshBuffers.h"
#include "Runtime/lighting/RenderNodeQueue.h"

class GpuProgramParameters;
class MemoryPool;
class ShaderPropertySheet;

// Kinds of a layout property: 0 used as a plain value, 1 float, 2 vector, 3 matrix per instance.
enum InstancedPropertyKind : int32_t
{
    kInstancedPlain = 0,
    kInstancedFloat = 1,
    kInstancedVector = 2,
    kInstancedMatrix = 3,
};

class InstancingLayout
{
public:
    struct Property
    {
        int32_t nameID;
        int32_t kind; // InstancedPropertyKind
    };

    InstancingLayout() noexcept;
    InstancingLayout(const InstancingLayout&) = delete;
    InstancingLayout& operator=(const InstancingLayout&) = delete;

    // Builds the layout from the parameter lists of the six stages (null for a stage without one).
    void Build(const GpuProgramParameters* const stages[kShaderTypeCount]) noexcept;
    void Reset() noexcept;

    // Whether a renderer's sheet can feed instances: only floats, vectors and matrices, no arrays,
    // and each listed property with its listed instanced kind. An empty sheet is compatible.
    bool IsSheetCompatible(const ShaderPropertySheet* sheet) const noexcept;

    void DrawMeshInstances(const RenderNodeQueue& queue, const RenderNodeItem* items, uint32_t count,
                           const InstancingDrawArgs& args) const noexcept;
    void DrawSpriteInstances(const RenderNodeQueue& queue, const RenderNodeItem* items, uint32_t count,
                             uint32_t channelMask) const noexcept;
    // Instances given as arrays in a sheet ("vemro_ObjectToWorldArray" gives their count).
    void DrawExplicitInstances(const ShaderPropertySheet& sheet, const MeshBuffers& drawRecord,
                               const DrawBuffersRange& range, uint32_t channelMask) const noexcept;

    void SetFallbackSheet(const ShaderPropertySheet* sheet) noexcept { m_FallbackSheet = sheet; }

    uint32_t GetMaxInstances() const noexcept { return m_MaxInstances; }
    bool HasObjectToWorld() const noexcept { return m_HasObjectToWorld; }
    bool HasWorldToObject() const noexcept { return m_HasWorldToObject; }
    bool HasLODFade() const noexcept { return m_HasLODFade; }
    bool HasSpriteFlip() const noexcept { return m_HasSpriteFlip; }
    bool HasSpriteColor() const noexcept { return m_HasSpriteColor; }
    const dynamic_array<Property>& GetProperties() const noexcept { return m_Properties; }
    uint32_t GetPropertyCount() const noexcept { return m_PropertyCount; }
    uint32_t GetPerInstanceSize() const noexcept { return m_PerInstanceSize; }

private:
    struct SheetRun;
    struct InstanceDraw;
    template <class DrawChange, class DrawOne>
    void DrawInstanceRuns(const RenderNodeQueue& queue, const RenderNodeItem* items, uint32_t count,
                          DrawChange drawChanges, DrawOne drawOne) const noexcept;
    ShaderPropertySheet* CreatePerInstanceSheet(uint32_t instances) const noexcept;
    void FillRun(ShaderPropertySheet& sheet, const RenderNodeQueue& queue, const RenderNodeItem* items,
                 uint32_t firstItem, uint32_t itemCount, uint32_t offset) const noexcept;
    const Property* FindProperty(int32_t nameID) const noexcept;

    uint32_t m_MaxInstances;
    bool m_HasObjectToWorld;
    bool m_HasWorldToObject;
    bool m_HasLODFade;
    bool m_HasSpriteFlip;
    bool m_HasSpriteColor;
    const ShaderPropertySheet* m_FallbackSheet;
    dynamic_array<Property> m_Properties; // sorted by name identifier
    uint32_t m_PropertyCount;
    uint32_t m_PerInstanceSize;
};

// The LOD cross-fade value an instance gets: v <= 0 gives -v, otherwise floor(v x 16) capped at
// 15, times 1/16.
float QuantizeInstanceLODFade(float value) noexcept;

// Copied from the graphics capabilities whenever they are finalised.
bool IsInstancingSupported() noexcept;

// The pools the intermediate renderers of instanced and indirect mesh draws are allocated from
// (start-up to shut-down).
MemoryPool* GetInstancedMeshIntermediateRendererPool() noexcept;
MemoryPool* GetIndirectMeshIntermediateRendererPool() noexcept;
