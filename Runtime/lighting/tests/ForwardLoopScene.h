#pragma once
// A frame's render nodes and render objects made by hand for the forward loop's tests: shaders
// built by the shader builder with the light modes asked for, materials of them, nodes whose
// single-node entry point records what was drawn (node, sub-mesh and the vertex program's text)
// and whose batch entry point records the batches, and the render of one list through the loop
// with a camera's render-loop context. The tests' device is a recording one whose programs are
// their text (ShaderTestDevice).
#include <gtest/gtest.h>

#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderLoop.h"
#include "Runtime/camera/CullResults.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/ForwardShaderRenderLoop.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderTags.h"
#include "Runtime/shaders/tests/ShaderTestDevice.h"
#include "tools/shaderbuild/ShaderBuilder.h"
#include "TestSupport/BuiltShader.h"

namespace forward_test
{
struct Draw
{
    uint32_t node;
    int32_t subMesh;
    std::string program;                                   // the bound vertex program's text
    Vector4f lightPosition = Vector4f(0.f, 0.f, 0.f, 0.f); // "_WorldSpaceLightPos0" at the draw
    Vector4f lightColor = Vector4f(0.f, 0.f, 0.f, 0.f);    // "_LightColor0" at the draw
    bool operator==(const Draw& other) const
    {
        return node == other.node && subMesh == other.subMesh && program == other.program;
    }
};

struct Recorder
{
    std::mutex lock; // ranges may draw from job workers
    std::vector<Draw> draws;
    std::vector<std::vector<uint32_t>> batches;
    std::vector<uint32_t> callbacks;
    shader_test::ShaderTestDevice* device = nullptr;

    std::vector<uint32_t> Nodes()
    {
        std::lock_guard<std::mutex> guard(lock);
        std::vector<uint32_t> nodes;
        for (const Draw& d : draws)
            nodes.push_back(d.node);
        return nodes;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> guard(lock);
        draws.clear();
        batches.clear();
        callbacks.clear();
    }
};

inline Recorder& GetRecorder()
{
    static Recorder recorder;
    return recorder;
}

inline std::string BoundVertexProgram()
{
    Recorder& r = GetRecorder();
    const GpuProgram* program = r.device != nullptr ? r.device->bound[kShaderVertex] : nullptr;
    return program != nullptr ? static_cast<const shader_test::TextGpuProgram*>(program)->text
                              : std::string();
}

inline Vector4f BuiltinVector(const char* name)
{
    int index = -1;
    Recorder& r = GetRecorder();
    if (r.device == nullptr || !FindBuiltinVectorParam(name, &index))
        return Vector4f(0.f, 0.f, 0.f, 0.f);
    return r.device->GetBuiltinParamValues().GetVector(index);
}

inline void RecordDraw(const RenderNodeQueue&, uint32_t node, uint32_t, int32_t subMesh)
{
    Draw draw{node, subMesh, BoundVertexProgram()};
    draw.lightPosition = BuiltinVector("_WorldSpaceLightPos0");
    draw.lightColor = BuiltinVector("_LightColor0");
    std::lock_guard<std::mutex> guard(GetRecorder().lock);
    GetRecorder().draws.push_back(draw);
}

inline void RecordBatch(const RenderNodeQueue&, const RenderNodeItem* items, uint32_t count, uint32_t)
{
    const std::string program = BoundVertexProgram();
    std::lock_guard<std::mutex> guard(GetRecorder().lock);
    std::vector<uint32_t> batch;
    for (uint32_t i = 0; i < count; ++i)
    {
        batch.push_back(items[i].nodeIndex);
        GetRecorder().draws.push_back(Draw{items[i].nodeIndex, items[i].subMeshIndex, program});
    }
    GetRecorder().batches.push_back(batch);
}

inline void RecordCallbackNode(const RenderNodeQueue& queue, uint32_t node, uint32_t, int32_t)
{
    std::lock_guard<std::mutex> guard(GetRecorder().lock);
    GetRecorder().callbacks.push_back(queue.GetNode(node).layer);
    GetRecorder().draws.push_back(Draw{node, -1, "callback"}); // where it ran among the draws
}

// The recorder runs the OpenGL ES program types the shader builder writes.
inline void AcceptBuilderPrograms()
{
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.gles.programTypeCount = 0;
    for (int32_t type = 2; type <= 8 && caps.gles.programTypeCount < kGraphicsCapsMaxProgramTypes; ++type)
        caps.gles.programTypes[caps.gles.programTypeCount++] = type;
}

// One pass per light mode ("" for none); each pass's program text names its light mode.
inline Shader* MakeShader(const char* name, const std::vector<std::string>& lightModes,
                          const char* queue = nullptr)
{
    ShaderDescription description;
    description.name = name;
    if (queue != nullptr)
        description.subShaderTags[kShaderTagQueue] = GetShaderTagID(queue);
    for (const std::string& mode : lightModes)
    {
        ShaderDescriptionPass pass;
        if (!mode.empty())
            pass.state.m_Tags[kShaderTagLightMode] = GetShaderTagID(mode.c_str());
        ShaderDescriptionVariant variant;
        variant.glslES3 = "#ifdef VERTEX\n// " + std::string(name) + " " + (mode.empty() ? "ALWAYS" : mode) +
                          "\nin vec4 in_POSITION0;\nvoid main() { gl_Position = in_POSITION0; }\n#endif\n"
                          "#ifdef FRAGMENT\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
        variant.glslES2 = variant.glslES3;
        variant.channelMask = 1;
        pass.variants.push_back(variant);
        description.passes.push_back(pass);
    }
    return vemro_test::LoadBuiltShader(description);
}

inline Material* MakeMaterial(Shader* shader)
{
    Material* material = Material::CreateMaterial(shader, 0);
    material->GetProperties(); // built before the loop reads its snapshot
    return material;
}

class Scene
{
public:
    Scene() : m_Scene(VEMRO_NEW(SharedRendererScene, kMemTempJobAlloc)(kMemTempJobAlloc)) {}
    ~Scene()
    {
        m_Scene->Release();
        // Materials go before the shaders they were made from.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DeleteObjectInternal(*it);
    }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Shader* AddShader(const char* name, const std::vector<std::string>& lightModes,
                      const char* queue = nullptr)
    {
        Shader* shader = MakeShader(name, lightModes, queue);
        m_Objects.push_back(shader);
        return shader;
    }
    Material* AddMaterial(Shader* shader)
    {
        Material* material = MakeMaterial(shader);
        m_Objects.push_back(material);
        return material;
    }

    // A node drawn through the recorder; kind 0 draws alone, 1 may batch.
    uint32_t AddNode(std::vector<Material*> materials, uint64_t kindWord = 0)
    {
        RenderNodeQueue& queue = m_Scene->queue;
        const uint32_t index = queue.AddEmpty(1);
        RenderNode& node = queue.GetNode(index);
        node.materialCount = int32_t(materials.size());
        node.materials = static_cast<RenderNodeMaterial*>(
            queue.GetScratch().Reserve(sizeof(RenderNodeMaterial) * materials.size()));
        for (size_t i = 0; i < materials.size(); ++i)
        {
            RenderNodeMaterial* slot = new (&node.materials[i]) RenderNodeMaterial();
            slot->sharedMaterialData = materials[i]->GetSharedMaterialData();
            slot->sharedMaterialData->AddRef(); // the queue gives it back when cleared
        }
        node.worldMatrix.SetIdentity();
        node.drawWithAppliedPass = &RecordDraw;
        node.drawCallback = &RecordDraw;
        node.drawBatch = &RecordBatch;
        node.kindWord = kindWord;
        return index;
    }
    RenderNode& Node(uint32_t index) { return m_Scene->queue.GetNode(index); }
    SharedRendererScene& Shared() { return *m_Scene; }
    // Where the node is, for the light lists: its world matrix is the identity.
    void PlaceNode(uint32_t index, const Vector3f& center, float halfSize, uint32_t layer)
    {
        RenderNode& node = Node(index);
        node.data.worldAABB = AABB(center, Vector3f(halfSize, halfSize, halfSize));
        node.data.localAABB = node.data.worldAABB;
        node.layer = layer;
    }

    // A node run at `queue` between the drawn objects.
    uint32_t AddCallbackNode(uint32_t queueValue)
    {
        RenderNodeQueue& queue = m_Scene->queue;
        const uint32_t index = queue.AddEmpty(1);
        RenderNode& node = queue.GetNode(index);
        node.callbackNode = 1;
        node.layer = queueValue;
        node.drawCallback = &RecordCallbackNode;
        return index;
    }

    // A render object of slot `slot` of the node, as the camera's list builder makes it.
    RenderObjectRecord Object(uint32_t node, int16_t queue, float sortDistance,
                              uint32_t sortingKey = 0x80008000u, uint32_t groupWord = 0xFFFFFFFFu,
                              uint16_t slot = 0)
    {
        const SharedMaterialData* data = Node(node).materials[slot].sharedMaterialData;
        RenderObjectRecord record{};
        record.shader = data->shader;
        record.batchKey = (uint32_t(data->materialInstanceID) & 0xFFFu) << 20;
        record.nodeIndex = node;
        record.renderQueue = queue;
        record.subMesh = slot;
        record.subShader = -1;
        record.materialIndex = slot;
        record.sortDistance = sortDistance;
        record.viewDepth = 0.f;
        record.meshWord = slot;
        record.sortingKey = sortingKey;
        record.groupWord = groupWord;
        return record;
    }

    // Draws the list through the forward loop as the camera's render would: the opaque call or
    // the transparent one.
    // With `lights`, the scene first takes the lights of that cull and their per-node lists.
    void Render(Camera& camera, const std::vector<RenderObjectRecord>& objects, bool opaque,
                int32_t renderingPath = kRenderingPathForward, CullResults* lights = nullptr)
    {
        if (lights != nullptr)
        {
            lights->renderingPath = renderingPath;
            m_Scene->TakeLightsFromCull(*lights);
        }
        CameraRenderLoop* loop = CameraRenderLoop::Create();
        RenderLoopContext* context = RenderLoopContext::Create(&camera, m_Scene, *loop);
        RenderObjectList& list = opaque ? context->opaqueList : context->transparentList;
        list.assign(objects.begin(), objects.end());
        CullResults results;
        results.renderingPath = renderingPath;
        DoForwardShaderRenderLoop(*context, list, results, opaque, false, false, 0);
        CameraRenderLoop::Destroy(loop);
    }

private:
    SharedRendererScene* m_Scene;
    std::vector<::Object*> m_Objects;
};
} // namespace forward_test
