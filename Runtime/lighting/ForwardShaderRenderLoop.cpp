#include "Runtime/lighting/ForwardShaderRenderLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/core/jobs/Jobs.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/lighting/ForwardLightsBlock.h"
#include "Runtime/lighting/ForwardShaderLights.h"
#include "Runtime/lighting/RenderLoopServices.h"
#include "Runtime/lighting/RenderLoopSort.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/lighting/WorldMatrixHelpers.h"
#include "Runtime/player/BuildSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/shaders/IntShader.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/Shader.h"
#include "Runtime/shaders/ShaderKeywords.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kNoGroupTopBits = 0xFFFFF000u;
constexpr int kPathGroupVertex = 0;
constexpr int kPathGroupVertexLightmapped = 1;
constexpr int kPathGroupForward = 2;

inline uint32_t PassIndexOf(const ForwardPassEntry& e) noexcept
{
    return e.flags & kForwardPassIndexMask;
}
inline ShaderPassType PassTypeOf(const ForwardPassEntry& e) noexcept
{
    return ShaderPassType((e.flags & kForwardPassTypeMask) >> kForwardPassTypeShift);
}
inline bool IsLightmapped(const RenderNode& node) noexcept
{
    return node.data.lightmapIndex < 0xFFFE;
}
inline uint32_t LightmapWord(const RenderNode& node) noexcept
{
    return uint32_t(node.data.lightmapIndex) << 16 | node.data.lightmapIndexDynamic;
}
inline int32_t ShaderID(const RenderObjectRecord& o) noexcept
{
    return o.shader != nullptr ? o.shader->GetInstanceID() : 0;
}
inline uint32_t TopByte(float value) noexcept
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits >> 24;
}

// -1: a before b, 1: b before a, 0: equal so far.
#define VEMRO_ORDER(x, y)                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        if ((x) != (y))                                                                                      \
            return (x) < (y);                                                                                \
    } while (0)

// The chain both sorts share once neither key above decided: static batches first and among
// themselves by batch, then lightmaps, shader, material and pass. Returns -1, 0 or 1.
int CompareBatchingChain(const ForwardPassEntry& a, const ForwardPassEntry& b, const RenderObjectRecord& oa,
                         const RenderObjectRecord& ob, const RenderNode& na, const RenderNode& nb,
                         bool distanceSort) noexcept
{
    const bool batchedA = na.data.staticBatch.subMeshCount != 0;
    const bool batchedB = nb.data.staticBatch.subMeshCount != 0;
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    int c;
    if (batchedA && batchedB)
    {
        if ((c = order(oa.batchKey, ob.batchKey)) != 0)
            return c;
        if ((c = order(int32_t(na.kindValue), int32_t(nb.kindValue))) != 0)
            return c;
        return order(na.data.staticBatch.firstSubMesh, nb.data.staticBatch.firstSubMesh);
    }
    if (batchedA != batchedB)
        return batchedA ? -1 : 1;
    if (distanceSort && (c = order(TopByte(oa.sortDistance), TopByte(ob.sortDistance))) != 0)
        return c;
    if ((c = order(LightmapWord(na), LightmapWord(nb))) != 0)
        return c;
    if ((c = order(ShaderID(oa), ShaderID(ob))) != 0)
        return c;
    if ((c = order(oa.batchKey, ob.batchKey)) != 0)
        return c;
    return order(PassIndexOf(a), PassIndexOf(b));
}

// What the light assignment gives an object without lights or probes: no lights, zero SH, full
// occlusion. Written directly: it is the common case, and the assignment's scratch arrays cost an
// allocation per object.
void AppendUnlitLightsBlock(dynamic_array<uint8_t>& buffer) noexcept
{
    ForwardLightsBlock block;
    block.sh.Clear();
    block.mainLight = nullptr;
    block.mainLightOcclusion = 1.f;
    block.pixelLightCount = 0;
    block.vertexLightCount = 0;
    block.pixelLightFade = 1.f;
    block.vertexLightFade = 1.f;
    const size_t start = buffer.size();
    buffer.resize_uninitialized(start + sizeof(ForwardLightsBlock));
    std::memcpy(buffer.data() + start, &block, sizeof(ForwardLightsBlock));
}

struct PassSortJob
{
    ForwardShaderRenderLoop* loop;
    bool opaque;
    bool distanceSort;
};

void SortPassesJob(void* userData)
{
    PassSortJob* job = static_cast<PassSortJob*>(userData);
    ForwardShaderRenderLoop& loop = *job->loop;
    const RenderObjectRecord* objects = loop.objects.data();
    const RenderNode* nodes = loop.context->nodes;
    ForwardPassEntry* first = loop.passes.data();
    ForwardPassEntry* last = first + loop.passes.size();
    if (job->opaque)
    {
        const bool distance = job->distanceSort;
        RenderLoopSort(first, last,
                       [objects, nodes, distance](const ForwardPassEntry& a, const ForwardPassEntry& b)
                       { return CompareOpaqueForwardPasses(a, b, objects, nodes, distance); });
    }
    else
        RenderLoopSort(first, last,
                       [objects, nodes](const ForwardPassEntry& a, const ForwardPassEntry& b)
                       { return CompareTransparentForwardPasses(a, b, objects, nodes); });
    DeleteWithLabel(job, kMemTempJobAlloc);
}

JobFence SchedulePassSort(ForwardShaderRenderLoop& loop, const JobFence& dependsOn, bool opaque,
                          bool distanceSort) noexcept
{
    PassSortJob* job = VEMRO_NEW(PassSortJob, kMemTempJobAlloc)();
    job->loop = &loop;
    job->opaque = opaque;
    job->distanceSort = distanceSort;
    // Fewer than two entries are in order already: no worker needs waking for them.
    if (!JobQueueExists() || loop.passes.size() < 2)
    {
        WaitForFence(dependsOn);
        SortPassesJob(job);
        return JobFence();
    }
    JobFence fence;
    ScheduleJobDepends(fence, &SortPassesJob, job, dependsOn);
    return fence;
}

// Built-in vectors the ranges keep current.
struct ForwardBuiltins
{
    int lightmapST, dynamicLightmapST, lodFade, worldTransformParams, probeVolumeParams, probeVolumeSizeInv,
        probeVolumeMin;
};

const ForwardBuiltins& GetForwardBuiltins() noexcept
{
    static const ForwardBuiltins builtins = []
    {
        auto find = [](const char* name)
        {
            int index = -1;
            FindBuiltinVectorParam(name, &index);
            return index;
        };
        ForwardBuiltins b;
        b.lightmapST = find("vemro_LightmapST");
        b.dynamicLightmapST = find("vemro_DynamicLightmapST");
        b.lodFade = find("vemro_LODFade");
        b.worldTransformParams = find("vemro_WorldTransformParams");
        b.probeVolumeParams = find("vemro_ProbeVolumeParams");
        b.probeVolumeSizeInv = find("vemro_ProbeVolumeSizeInv");
        b.probeVolumeMin = find("vemro_ProbeVolumeMin");
        return b;
    }();
    return builtins;
}

struct ForwardKeywords
{
    int32_t instancing, lodFadePercentage, lodFadeCrossfade, shadowMask;
    int32_t shadows[6];
};

const ForwardKeywords& GetForwardKeywords() noexcept
{
    static const ForwardKeywords keywords = []
    {
        ForwardKeywords k;
        k.instancing = ShaderKeyword::Create("INSTANCING_ON");
        k.lodFadePercentage = ShaderKeyword::Create("LOD_FADE_PERCENTAGE");
        k.lodFadeCrossfade = ShaderKeyword::Create("LOD_FADE_CROSSFADE");
        k.shadowMask = ShaderKeyword::Create("SHADOWS_SHADOWMASK");
        const char* const names[6] = {"SHADOWS_DEPTH", "SHADOWS_SCREEN",        "SHADOWS_CUBE",
                                      "SHADOWS_SOFT",  "SHADOWS_SPLIT_SPHERES", "SHADOWS_SINGLE_CASCADE"};
        for (int i = 0; i < 6; ++i)
            k.shadows[i] = ShaderKeyword::Create(names[i]);
        return k;
    }();
    return keywords;
}

void SetKeyword(ShaderKeywordSet& set, int32_t keyword, bool on) noexcept
{
    if (keyword < 0)
        return;
    if (on)
        set.Enable(keyword);
    else
        set.Disable(keyword);
}

void DisableShadowKeywords(ShaderKeywordSet& set) noexcept
{
    for (int32_t keyword : GetForwardKeywords().shadows)
        SetKeyword(set, keyword, false);
}

// What decides whether a draw needs its pass set up again.
struct DrawState
{
    const SharedMaterialData* material = nullptr;
    const Pass* pass = nullptr;
    uint32_t flagWord = 0;
    uint32_t lightmaps = 0;
    const ForwardLightsBlock* lights = nullptr;
};

bool SameLights(const ForwardLightsBlock* a, const ForwardLightsBlock* b) noexcept
{
    if (a == b)
        return true;
    if (a == nullptr || b == nullptr)
        return false;
    if (a->mainLight != b->mainLight || a->pixelLightCount != b->pixelLightCount ||
        a->vertexLightCount != b->vertexLightCount)
        return false;
    auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-6f; };
    if (!near(a->mainLightOcclusion, b->mainLightOcclusion) || !near(a->pixelLightFade, b->pixelLightFade) ||
        !near(a->vertexLightFade, b->vertexLightFade))
        return false;
    const int count = a->pixelLightCount + a->vertexLightCount;
    for (int i = 0; i < count; ++i)
        if (a->GetLights()[i] != b->GetLights()[i] ||
            !near(a->GetLightOcclusions()[i], b->GetLightOcclusions()[i]))
            return false;
    return true;
}

bool SameDrawState(const DrawState& a, const DrawState& b) noexcept
{
    return a.material == b.material && a.pass == b.pass && a.flagWord == b.flagWord &&
           a.lightmaps == b.lightmaps && SameLights(a.lights, b.lights);
}

// Consecutive draws of one applied pass: pending items drawn together when their nodes' entry
// points and batching keys match.
class ForwardBatch
{
public:
    ForwardBatch(const RenderNodeQueue& queue, bool dynamicBatching) noexcept
        : m_Queue(queue), m_Items(kMemTempJobAlloc), m_DynamicBatching(dynamicBatching)
    {
        m_Items.reserve(128);
    }

    void SetPass(int32_t channelMask, bool multiPass, int32_t disableBatching) noexcept
    {
        m_ChannelMask = channelMask;
        m_MultiPass = multiPass;
        m_DisableBatching = disableBatching;
    }

    void Add(uint32_t nodeIndex, int32_t subMesh) noexcept
    {
        if (m_ChannelMask == -1)
            return;
        const RenderNode& node = m_Queue.GetNode(nodeIndex);
        const uint32_t key = uint32_t(node.kindWord);
        if (!m_Items.empty() &&
            (node.drawWithAppliedPass != m_Draw || node.drawBatch != m_DrawBatch || key != m_Key))
            Flush();
        m_Draw = node.drawWithAppliedPass;
        m_DrawBatch = node.drawBatch;
        m_Key = key;
        const bool alone = (uint32_t(m_ChannelMask) & (1u << kShaderChannelVertex)) == 0 || (key & 1u) == 0 ||
                           m_DisableBatching == 1 || (m_DisableBatching == 2 && node.lodFade != 0.f);
        RenderNodeItem item;
        item.nodeIndex = nodeIndex;
        item.subMeshIndex = subMesh;
        if (alone)
        {
            Flush();
            DrawOne(item);
            return;
        }
        m_Items.push_back(item);
    }

    void Flush() noexcept
    {
        const size_t count = m_Items.size();
        if (count == 0)
            return;
        if (count == 1 || m_DrawBatch == nullptr || !m_DynamicBatching || m_MultiPass)
        {
            for (const RenderNodeItem& item : m_Items)
                DrawOne(item);
        }
        else
            m_DrawBatch(m_Queue, m_Items.data(), uint32_t(count), uint32_t(m_ChannelMask));
        m_Items.clear();
    }

private:
    void DrawOne(const RenderNodeItem& item) noexcept
    {
        const RenderNode& node = m_Queue.GetNode(item.nodeIndex);
        if (node.drawWithAppliedPass == nullptr)
            return;
        ApplyWorldMatrixAndType(node.worldMatrix, node.transformType);
        node.drawWithAppliedPass(m_Queue, item.nodeIndex, uint32_t(m_ChannelMask), item.subMeshIndex);
    }

    const RenderNodeQueue& m_Queue;
    dynamic_array<RenderNodeItem> m_Items;
    RenderNodeDrawCallback m_Draw = nullptr;
    RenderNodeDrawBatchCallback m_DrawBatch = nullptr;
    uint32_t m_Key = 0;
    int32_t m_ChannelMask = -1;
    bool m_MultiPass = false;
    int32_t m_DisableBatching = 0;
    bool m_DynamicBatching;
};

// The callback nodes of the frame: after the ordinary nodes, their layer holding their queue.
struct CallbackCursor
{
    const RenderNodeQueue* queue = nullptr;
    uint32_t index = 0;
    uint32_t count = 0;

    int32_t QueueOf(uint32_t i) const noexcept { return int32_t(queue->GetNode(i).layer); }

    // Runs every callback node whose queue is not above `upTo` (and below `end`).
    void RunUpTo(int32_t upTo, int32_t end, ShaderPassContext& passContext, DrawState& previous,
                 ForwardBatch& batch) noexcept
    {
        bool flushed = false;
        while (index < count && QueueOf(index) <= upTo && QueueOf(index) < end)
        {
            if (!flushed)
            {
                batch.Flush();
                flushed = true;
            }
            SetKeyword(passContext.keywords, GetForwardKeywords().instancing, false);
            previous = DrawState();
            const RenderNode& node = queue->GetNode(index);
            if (node.drawCallback != nullptr)
                node.drawCallback(*queue, index, 0u, 0);
            ++index;
        }
    }
};

CallbackCursor MakeCallbackCursor(const RenderNodeQueue& queue) noexcept
{
    CallbackCursor cursor;
    cursor.queue = &queue;
    cursor.count = queue.GetCount();
    uint32_t first = 0;
    while (first < cursor.count && queue.GetNode(first).callbackNode != 1)
        ++first;
    cursor.index = first;
    return cursor;
}

void ForwardShaderRenderLoopJob(AsyncCommandArg* argument, void* userData)
{
    ForwardShaderRenderLoopScratch& scratch = *static_cast<ForwardShaderRenderLoopScratch*>(argument);
    const ForwardShaderRenderLoop& loop = *static_cast<const ForwardShaderRenderLoop*>(userData);
    GfxDevice& device = *scratch.device;
    const RenderLoopContext& context = *scratch.context;
    if (context.scene == nullptr)
        return;
    const RenderNodeQueue& queue = context.scene->queue;
    ShaderPassContext& passContext = scratch.passContext;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const ForwardBuiltins& ids = GetForwardBuiltins();
    const ForwardKeywords& keywords = GetForwardKeywords();

    const bool scissor = device.IsScissorEnabled();
    const RectInt scissorRect = device.GetScissorRect();

    ForwardBatch batch(queue, (loop.flags & kForwardLoopDynamicBatching) != 0);
    ProbeSHCache shCache;
    SphericalHarmonicsL2 zeroSH;
    zeroSH.Clear();
    shCache.Apply(zeroSH, builtins);
    const Vector4f identityST(1.f, 1.f, 0.f, 0.f);
    auto setVector = [&builtins](int index, const Vector4f& value)
    {
        if (index >= 0)
            builtins.SetVector(index, value);
    };
    setVector(ids.lightmapST, identityST);
    setVector(ids.dynamicLightmapST, identityST);
    setVector(ids.lodFade, Vector4f(0.f, 0.f, 0.f, 0.f));
    setVector(ids.probeVolumeParams, Vector4f(0.f, 1.f, 1.f, 0.f));
    setVector(ids.probeVolumeSizeInv, Vector4f(1.f, 1.f, 1.f, 0.f));
    setVector(ids.probeVolumeMin, Vector4f(-INFINITY, -INFINITY, -INFINITY, -INFINITY));
    bool identityLightmapSet = true;
    float lastFade = 0.f;

    // Where this range starts interleaving callback nodes: after those the range before it ran.
    CallbackCursor callbacks = MakeCallbackCursor(queue);
    int32_t currentQueue = scratch.lowestQueue - 1;
    if (scratch.first > 0)
    {
        currentQueue = loop.objects[loop.passes[scratch.first - 1].objectIndex].renderQueue;
        while (callbacks.index < callbacks.count && callbacks.QueueOf(callbacks.index) <= currentQueue)
            ++callbacks.index;
    }
    while (callbacks.index < callbacks.count && callbacks.QueueOf(callbacks.index) < scratch.lowestQueue)
        ++callbacks.index;

    // Per-light values of lit draws; made the first time a draw has lights.
    ShaderPropertySheet* lightSheet = nullptr;
    auto getLightSheet = [&lightSheet]() -> ShaderPropertySheet&
    {
        if (lightSheet == nullptr)
            lightSheet = ShaderPropertySheet::Create(kMemTempJobAlloc);
        return *lightSheet;
    };

    DrawState previous;
    bool previousWasAdd = false;
    const ForwardPassEntry* entries = loop.passes.data();
    for (int32_t e = scratch.first; e < scratch.end; ++e)
    {
        const ForwardPassEntry& entry = entries[e];
        const RenderObjectRecord& object = loop.objects[entry.objectIndex];
        const RenderNode& node = queue.GetNode(object.nodeIndex);
        if (object.renderQueue > currentQueue)
        {
            batch.Flush();
            callbacks.RunUpTo(object.renderQueue, scratch.endQueue, passContext, previous, batch);
            currentQueue = object.renderQueue;
        }
        const ShaderPassType type = PassTypeOf(entry);
        const SharedMaterialData* material = node.materials[object.materialIndex].sharedMaterialData;
        const ForwardLightsBlock& lights =
            GetForwardLightsBlock(loop.lightBuffer, loop.lightOffsets[entry.objectIndex]);

        DrawState state;
        state.material = material;
        state.pass = entry.pass;
        state.flagWord = uint32_t(object.subShader) & 0x7FFFu;
        if ((node.transformType & kOddNegativeScaleTransform) != 0)
            state.flagWord |= 1u << 15;
        if (node.lodFade != 0.f)
            state.flagWord |= 1u << 16;
        if (node.lodFade < 0.f)
            state.flagWord |= 1u << 17;
        state.lightmaps = LightmapWord(node);
        state.lights = &lights;

        const bool setup = type == kPassForwardAdd || previousWasAdd || !SameDrawState(state, previous);
        previousWasAdd = type == kPassForwardAdd;
        if (setup)
        {
            batch.Flush();
            previous = state;
            SetKeyword(passContext.keywords, keywords.lodFadePercentage, node.lodFade < 0.f);
            SetKeyword(passContext.keywords, keywords.lodFadeCrossfade, node.lodFade > 0.f);
            setVector(ids.worldTransformParams,
                      Vector4f(0.f, 0.f, 0.f, (state.flagWord & (1u << 15)) != 0 ? -1.f : 1.f));
        }

        // Lightmap scale-offsets, LOD fade and SH, each only when it changes.
        if (IsLightmapped(node) && node.data.staticBatch.subMeshCount == 0)
        {
            batch.Flush();
            setVector(ids.lightmapST, node.data.lightmapST);
            setVector(ids.dynamicLightmapST, node.data.lightmapSTDynamic);
            identityLightmapSet = false;
        }
        else if (!identityLightmapSet)
        {
            batch.Flush();
            setVector(ids.lightmapST, identityST);
            setVector(ids.dynamicLightmapST, identityST);
            identityLightmapSet = true;
        }
        const float fade = node.lodFade;
        const bool sameSign = (fade < 0.f) == (lastFade < 0.f) && (fade == 0.f) == (lastFade == 0.f);
        const float absFade = std::fabs(fade);
        const bool sameFade =
            sameSign && (fade < 0.f ? std::fabs(fade - lastFade) <= 1e-6f
                                    : std::floor(absFade * 16.f) == std::floor(std::fabs(lastFade) * 16.f));
        if (!sameFade)
        {
            batch.Flush();
            setVector(ids.lodFade,
                      Vector4f(absFade, std::min(std::floor(absFade * 16.f), 15.f) / 16.f, 0.f, 0.f));
            lastFade = fade;
        }
        const SphericalHarmonicsL2& sh = type == kPassForwardBase ? lights.sh : zeroSH;
        if (!(shCache.valid && shCache.last == sh))
        {
            batch.Flush();
            shCache.Apply(sh, builtins);
        }

        if (type == kPassForwardAdd)
        {
            // Every additive light draws this pass once at once.
            const ActiveLight* const* list = lights.GetLights();
            const float* occlusions = lights.GetLightOcclusions();
            for (int l = 0; l < lights.pixelLightCount && material != nullptr; ++l)
            {
                float factor = occlusions[l];
                if (l == lights.pixelLightCount - 1)
                    factor *= lights.pixelLightFade;
                ShaderPropertySheet& sheet = getLightSheet();
                ForwardLightDrawState draw{builtins, passContext.keywords, sheet};
                SetupForwardPixelLight(*list[l]->lightData, draw, list[l]->cookie, TextureSnapshot(),
                                       TextureSnapshot(), factor);
                DisableShadowKeywords(passContext.keywords);
                device.SetShaderPropertiesCopied(sheet);
                batch.SetPass(SetPassWithSharedMaterialData(*material, passContext, object.shader, entry.pass,
                                                            int(PassIndexOf(entry)), nullptr, nullptr),
                              true, 0);
                batch.Add(object.nodeIndex, object.subMesh);
                batch.Flush();
            }
            continue;
        }

        if (setup)
        {
            if (type == kPassForwardBase)
            {
                DisableShadowKeywords(passContext.keywords);
                if (lights.mainLight == nullptr)
                    SetKeyword(passContext.keywords, keywords.shadowMask, false);
                if (lights.mainLight != nullptr || lights.vertexLightCount > 0)
                {
                    ForwardLightDrawState draw{builtins, passContext.keywords, getLightSheet()};
                    SetupForwardBaseLights(lights, draw, TextureSnapshot(), TextureSnapshot());
                    device.SetShaderPropertiesCopied(*lightSheet);
                }
            }
            else if ((type == kPassVertex || type == kPassVertexLM || type == kPassVertexLMRGBM) &&
                     lights.vertexLightCount > 0)
            {
                ForwardLightDrawState draw{builtins, passContext.keywords, getLightSheet()};
                SetupVertexLitLights(lights, draw);
            }
            const IntShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
            SetKeyword(passContext.keywords, keywords.instancing, false);
            const int32_t channels =
                material != nullptr
                    ? SetPassWithSharedMaterialData(*material, passContext, object.shader, entry.pass,
                                                    int(PassIndexOf(entry)), nullptr, nullptr)
                    : -1;
            batch.SetPass(channels, (entry.flags & kForwardPassMultiPass) != 0,
                          runtime != nullptr ? runtime->GetDisableBatching() : 0);
        }
        batch.Add(object.nodeIndex, object.subMesh);
    }
    batch.Flush();
    SetKeyword(passContext.keywords, keywords.instancing, false);
    DisableShadowKeywords(passContext.keywords);
    if (scissor)
        device.SetScissorRect(scissorRect);
    else
        device.DisableScissor();
    if (scratch.last)
        callbacks.RunUpTo(scratch.endQueue - 1, scratch.endQueue, passContext, previous, batch);
    if (lightSheet != nullptr)
        lightSheet->Release();
}
} // namespace

ForwardShaderRenderLoop::ForwardShaderRenderLoop(MemLabelIdentifier label) noexcept
    : AsyncCommandArg(label), objects(label), lightOffsets(label), lightBuffer(label), passes(label)
{
    lighting.ambientProbe.Clear();
}

ForwardShaderRenderLoop::~ForwardShaderRenderLoop() noexcept
{
    if (context != nullptr)
        context->Release();
}

ForwardShaderRenderLoop* ForwardShaderRenderLoop::Create(RenderLoopContext& context) noexcept
{
    ForwardShaderRenderLoop* loop = VEMRO_NEW(ForwardShaderRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
    context.AddRef();
    loop->context = &context;
    return loop;
}

ForwardShaderRenderLoopScratch::ForwardShaderRenderLoopScratch(MemLabelIdentifier label) noexcept
    : AsyncCommandArg(label)
{
}

ForwardShaderRenderLoopScratch::~ForwardShaderRenderLoopScratch() noexcept
{
    if (context != nullptr)
        context->Release();
}

ForwardShaderRenderLoopScratch* ForwardShaderRenderLoopScratch::Create(RenderLoopContext& context) noexcept
{
    ForwardShaderRenderLoopScratch* scratch =
        VEMRO_NEW(ForwardShaderRenderLoopScratch, kMemTempJobAlloc)(kMemTempJobAlloc);
    context.AddRef();
    scratch->context = &context;
    return scratch;
}

void ForwardShaderRenderLoopScratch::ReleaseArg() noexcept
{
    Release();
}

bool IsForwardPassApplicable(bool softVegetation, int32_t passFlags, ShaderPassType type, bool lightmapped,
                             bool rgbmLightmaps, bool vertexLit, bool hasAdditiveLights,
                             const SharedMaterialData* material) noexcept
{
    if ((passFlags & kPassFlagSoftVegetation) != 0 && !softVegetation)
        return false;
    if (vertexLit)
    {
        if (type > kPassVertexLMRGBM)
            return false;
        if (type == kPassVertex && lightmapped)
            return false;
        if ((type == kPassVertexLM || type == kPassVertexLMRGBM) && !lightmapped)
            return false;
        if ((type == kPassVertexLM && rgbmLightmaps) || (type == kPassVertexLMRGBM && !rgbmLightmaps))
            return false;
    }
    else
    {
        if (type != kPassAlways && type != kPassForwardBase && type != kPassForwardAdd)
            return false;
        if (type == kPassForwardAdd && !hasAdditiveLights)
            return false;
    }
    if (material != nullptr && !material->disabledPasses.empty())
    {
        const ShaderTagID tag = GetPassTypeTagID(type);
        for (ShaderTagID disabled : material->disabledPasses)
            if (disabled == tag)
                return false;
    }
    return true;
}

bool CompareOpaqueForwardPasses(const ForwardPassEntry& a, const ForwardPassEntry& b,
                                const RenderObjectRecord* objects, const RenderNode* nodes,
                                bool distanceSort) noexcept
{
    const RenderObjectRecord& oa = objects[a.objectIndex];
    const RenderObjectRecord& ob = objects[b.objectIndex];
    VEMRO_ORDER(oa.sortingKey, ob.sortingKey);
    VEMRO_ORDER(oa.renderQueue, ob.renderQueue);
    const bool firstA = (a.flags & kForwardPassFirst) != 0;
    const bool firstB = (b.flags & kForwardPassFirst) != 0;
    if (firstA != firstB)
        return firstA;
    const RenderNode& na = nodes[oa.nodeIndex];
    const RenderNode& nb = nodes[ob.nodeIndex];
    const int chain = CompareBatchingChain(a, b, oa, ob, na, nb, distanceSort);
    if (chain != 0)
        return chain < 0;
    if (na.data.staticBatch.subMeshCount != 0 && nb.data.staticBatch.subMeshCount != 0)
        return a.objectIndex < b.objectIndex;
    // Mesh, distance and probe override count down.
    VEMRO_ORDER(ob.meshWord, oa.meshWord);
    VEMRO_ORDER(ob.sortDistance, oa.sortDistance);
    VEMRO_ORDER(uint16_t(nb.reflectionProbeOverride), uint16_t(na.reflectionProbeOverride));
    return a.objectIndex < b.objectIndex;
}

bool CompareTransparentForwardPasses(const ForwardPassEntry& a, const ForwardPassEntry& b,
                                     const RenderObjectRecord* objects, const RenderNode* nodes) noexcept
{
    const RenderObjectRecord& oa = objects[a.objectIndex];
    const RenderObjectRecord& ob = objects[b.objectIndex];
    VEMRO_ORDER(oa.sortingKey, ob.sortingKey);
    VEMRO_ORDER(oa.renderQueue, ob.renderQueue);
    VEMRO_ORDER(oa.sortDistance, ob.sortDistance);
    const bool ungroupedA = (oa.groupWord & kNoGroupTopBits) == kNoGroupTopBits;
    const bool ungroupedB = (ob.groupWord & kNoGroupTopBits) == kNoGroupTopBits;
    if (!(ungroupedA && ungroupedB))
        VEMRO_ORDER(oa.groupWord, ob.groupWord);
    const RenderNode& na = nodes[oa.nodeIndex];
    const RenderNode& nb = nodes[ob.nodeIndex];
    VEMRO_ORDER(na.reflectionProbeOverride, nb.reflectionProbeOverride);
    if (oa.nodeIndex == ob.nodeIndex && oa.batchKey != ob.batchKey)
        VEMRO_ORDER(oa.materialIndex, ob.materialIndex);
    const bool firstA = (a.flags & kForwardPassFirst) != 0;
    const bool firstB = (b.flags & kForwardPassFirst) != 0;
    if (firstA != firstB)
        return firstA;
    const int chain = CompareBatchingChain(a, b, oa, ob, na, nb, false);
    if (chain != 0)
        return chain < 0;
    return a.objectIndex < b.objectIndex;
}

JobFence ScheduleOpaquePassSort(ForwardShaderRenderLoop& loop, const JobFence& dependsOn,
                                bool distanceSort) noexcept
{
    return SchedulePassSort(loop, dependsOn, true, distanceSort);
}

JobFence ScheduleTransparentPassSort(ForwardShaderRenderLoop& loop, const JobFence& dependsOn) noexcept
{
    return SchedulePassSort(loop, dependsOn, false, false);
}

void FireCameraRenderEvent(Camera& camera, int32_t event) noexcept
{
    switch (event)
    {
    case kCameraEventBeforeForwardOpaque:
        camera.InvokeCameraCallbacks(1);
        break;
    case kCameraEventBeforeForwardAlpha:
        camera.InvokeCameraCallbacks(0);
        break;
    case kCameraEventAfterForwardAlpha:
        camera.InvokeCameraCallbacks(2);
        break;
    default:
        break;
    }
}

void ForwardShaderRenderLoop::ExecuteJobs(const JobFence& sortFence, bool opaque,
                                          ShaderPassContext& passContext) noexcept
{
    GfxDevice& device = GetGfxDevice();
    const int32_t count = int32_t(passes.size());
    int32_t jobs = (flags & kForwardLoopInstancedPass) != 0 ? 1 : device.GetAsyncCommandWorkerCount();
    jobs = std::max(jobs, 1);
    const int32_t rangeSize = std::max(device.GetAsyncCommandBatchLimit(), count / jobs + 1);
    dynamic_array<AsyncCommandArg*> scratches(kMemTempJobAlloc);
    const int32_t width = device.GetCurrentTargetWidth();
    const int32_t height = device.GetCurrentTargetHeight();
    int32_t first = 0;
    do
    {
        ForwardShaderRenderLoopScratch* scratch = ForwardShaderRenderLoopScratch::Create(*context);
        scratch->passContext = passContext;
        scratch->first = first;
        scratch->end = std::min(count, first + rangeSize);
        scratch->lowestQueue = opaque ? 0 : kOpaqueCallEndQueue;
        scratch->endQueue = opaque ? kOpaqueCallEndQueue : kTransparentCallEndQueue;
        scratch->targetWidth = width;
        scratch->targetHeight = height;
        scratches.push_back(scratch);
        first = scratch->end;
    } while (first < count);
    static_cast<ForwardShaderRenderLoopScratch*>(scratches.back())->last = true;
    // The device releases each scratch once its command has run.
    device.ExecuteAsync(int(scratches.size()), &ForwardShaderRenderLoopJob, scratches.data(), this,
                        sortFence);
}

void ForwardShaderRenderLoop::PerformRendering(ForwardShaderRenderLoop* loop, const JobFence& sortFence,
                                               bool afterDeferred, bool clearCamera, bool opaque,
                                               uint8_t flagsByte) noexcept
{
    (void)flagsByte; // bit 7 skips the VR device's hook; no VR device exists here
    RenderLoopContext& context = *loop->context;
    Camera& camera = *context.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext* defaultContext = GetDefaultPassContext();
    ShaderPassContext passContext = defaultContext != nullptr ? *defaultContext : ShaderPassContext();

    device.SetViewMatrix(context.cameraParameters.worldToCamera);
    if (clearCamera)
        camera.ClearNoSkybox(false);
    else
        device.IgnoreNextRestoreOnActiveTargets();

    const BuildSettings* build = GetBuildSettingsPtr();
    const bool dynamicBatching = build != nullptr ? build->GetEnableDynamicBatching() : true;
    if (dynamicBatching && !afterDeferred && !passContext.spreadAsyncCommandsOverWorkers)
        loop->flags |= kForwardLoopDynamicBatching;
    loop->flags |= kForwardLoopInstancing;
    FireCameraRenderEvent(camera, opaque ? kCameraEventBeforeForwardOpaque : kCameraEventBeforeForwardAlpha);

    loop->ExecuteJobs(sortFence, opaque, passContext);

    device.SetViewMatrix(context.cameraParameters.worldToCamera);
    FireCameraRenderEvent(camera, opaque ? kCameraEventAfterForwardOpaque : kCameraEventAfterForwardAlpha);
    device.ReleaseAsyncCommandArg(loop);
}

void DoForwardShaderRenderLoop(RenderLoopContext& context, RenderObjectList& objects, CullResults& results,
                               bool opaque, bool afterDeferred, bool clearCamera, uint8_t flagsByte) noexcept
{
    if (!IsGfxDevice() || context.camera == nullptr)
        return;
    const QualitySettings* qualitySettings = GetQualitySettingsPtr();
    const QualitySetting* quality = qualitySettings != nullptr ? &qualitySettings->GetCurrent() : nullptr;
    const bool softVegetation = quality != nullptr && quality->softVegetation;
    const GraphicsCaps* caps = GetGraphicsCaps();
    // RGBM lightmaps need a lightmap-encoding cap no device reports yet.
    const bool rgbm = false;

    ForwardShaderRenderLoop* loop = ForwardShaderRenderLoop::Create(context);
    loop->objects.assign(objects.begin(), objects.end());
    const size_t count = loop->objects.size();
    loop->lightOffsets.reserve(count);
    loop->lightBuffer.reserve(count * kForwardLightListReserve);
    loop->passes.reserve(count);
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        loop->lighting.ambientProbe = settings->GetAmbientProbe();

    const bool vertexLit = results.renderingPath == kRenderingPathVertexLit;
    ForwardLightSettings lightSettings;
    lightSettings.pixelLightLimit = vertexLit || quality == nullptr ? 0 : quality->pixelLightCount;
    lightSettings.probeContext = &loop->lighting;

    const RenderNode* nodes = context.nodes;
    // The scene's per-node light lists are made in jobs; the loop reads them once they end.
    SharedRendererScene* scene = context.scene;
    const ObjectLightLists* objectLights = scene != nullptr ? &scene->GetObjectLights() : nullptr;
    const ActiveLights& activeLights = scene != nullptr ? scene->activeLights : loop->noLights;
    const uint32_t tableNodes = objectLights != nullptr && !objectLights->offsets.empty()
                                    ? uint32_t(objectLights->offsets.size() - 1)
                                    : 0;
    for (size_t i = 0; i < count; ++i)
    {
        RenderObjectRecord& object = loop->objects[i];
        loop->lightOffsets.push_back(uint32_t(loop->lightBuffer.size()));
        const RenderNode& node = nodes[object.nodeIndex];
        const bool lightmapped = IsLightmapped(node);
        const bool probeLit = node.data.GetLightProbeUsage() != 0 && !lightmapped;
        const IntShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;

        uint8_t lightFlags = 0;
        if (lightmapped)
            lightFlags |= kForwardLightsDropNonPixel;
        if (probeLit)
            lightFlags |= kForwardLightsUseProbes;
        bool objectVertexLit = vertexLit;
        int32_t subShader = object.subShader;
        if (runtime != nullptr && subShader < 0)
        {
            subShader = vertexLit ? -1 : runtime->GetBestSubShaderForRenderPath(kPathGroupForward);
            if (subShader < 0)
            {
                subShader = runtime->GetBestSubShaderForRenderPath(lightmapped ? kPathGroupVertexLightmapped
                                                                               : kPathGroupVertex);
                objectVertexLit = true;
            }
            object.subShader = int16_t(subShader);
        }
        const SubShader* sub =
            runtime != nullptr && subShader >= 0 && subShader < runtime->GetSubShaderCount()
                ? &runtime->GetSubShader(subShader)
                : nullptr;
        if (objectVertexLit)
            lightFlags |= kForwardLightsVertexLit;
        else if (sub != nullptr)
        {
            if (!sub->HasForwardAddPass())
                lightFlags |= kForwardLightsNoPixelLights;
            if (sub->HasDirectionalOnlyForwardBase())
                lightFlags |= kForwardLightsMainOnly;
        }

        ForwardLightsObject lightObject;
        lightObject.layer = node.layer;
        lightObject.worldBounds = node.data.worldAABB;
        lightObject.lightProbeUsage = node.data.GetLightProbeUsage();
        lightObject.probeWeights = node.lightProbes;
        lightSettings.flags = lightFlags;
        const ObjectLightEntry* nodeLights = nullptr;
        int nodeLightCount = 0;
        bool fadingLights = false;
        if (object.nodeIndex < tableNodes)
        {
            const uint32_t begin = objectLights->offsets[object.nodeIndex];
            const uint32_t end = objectLights->offsets[object.nodeIndex + 1] & ~kObjectLightsFadingBit;
            fadingLights = (begin & kObjectLightsFadingBit) != 0;
            nodeLights = objectLights->lights.data() + (begin & ~kObjectLightsFadingBit);
            nodeLightCount = int(end - (begin & ~kObjectLightsFadingBit));
        }
        // Shadow-mask fades need the lightmap settings' shadow-mask mode, which no scene sets yet.
        if (probeLit || nodeLightCount > 0)
            BuildForwardLightsBlock(loop->lightBuffer, nodeLights, nodeLightCount, activeLights, lightObject,
                                    fadingLights, lightSettings, 0.f);
        else
            AppendUnlitLightsBlock(loop->lightBuffer);
        if (sub == nullptr || node.materials == nullptr)
            continue;
        const SharedMaterialData* material = node.materials[object.materialIndex].sharedMaterialData;
        const ForwardLightsBlock& block = GetForwardLightsBlock(loop->lightBuffer, loop->lightOffsets.back());
        const bool additive = block.pixelLightCount > 0;

        const int passCount = sub->GetValidPassCount();
        int qualifying = 0;
        for (int p = 0; p < passCount && qualifying < 2; ++p)
        {
            const Pass* pass = sub->GetPass(p);
            if (IsForwardPassApplicable(softVegetation, pass->GetPassFlags(), pass->GetPassType(),
                                        lightmapped, rgbm, objectVertexLit, additive, material))
                ++qualifying;
        }
        bool firstPass = true;
        for (int p = 0; p < passCount; ++p)
        {
            Pass* pass = sub->GetPass(p);
            const ShaderPassType type = pass->GetPassType();
            if (!IsForwardPassApplicable(softVegetation, pass->GetPassFlags(), type, lightmapped, rgbm,
                                         objectVertexLit, additive, material))
                continue;
            ForwardPassEntry entry;
            entry.pass = pass;
            entry.objectIndex = int32_t(i);
            entry.flags = uint32_t(p) & kForwardPassIndexMask;
            entry.flags |= (uint32_t(type) << kForwardPassTypeShift) & kForwardPassTypeMask;
            if (firstPass)
                entry.flags |= kForwardPassFirst;
            if (qualifying > 1)
                entry.flags |= kForwardPassMultiPass;
            if (lightmapped || probeLit)
                entry.flags |= kForwardPassLightmappedOrProbeLit;
            loop->passes.push_back(entry);
            firstPass = false;
        }
    }

    // Distance order helps only GPUs without hidden-surface removal.
    bool distanceSort = false;
    if (opaque)
    {
        const int32_t mode = context.camera->GetOpaqueSortMode();
        distanceSort =
            mode == 1 || (mode == 0 && !(caps != nullptr && caps->skipOpaqueDistanceSortByDefault));
    }
    loop->distanceSort = distanceSort;
    const JobFence fence = opaque ? ScheduleOpaquePassSort(*loop, JobFence(), distanceSort)
                                  : ScheduleTransparentPassSort(*loop, JobFence());
    ForwardShaderRenderLoop::PerformRendering(loop, fence, afterDeferred, clearCamera, opaque, flagsByte);
}

void InstallForwardRenderLoop() noexcept
{
    RenderLoopOperations operations = SetRenderLoopOperations(RenderLoopOperations());
    operations.forwardLoop =
        [](RenderLoopContext& context, RenderObjectList& list, CullResults& results, bool opaque)
    {
        // The deferred paths hand their leftovers, a list of their own, as an opaque call.
        const bool afterDeferred = opaque && &list != &context.opaqueList;
        if (afterDeferred)
            DoForwardShaderRenderLoop(context, list, results, true, true, false, 128);
        else if (opaque)
            DoForwardShaderRenderLoop(context, list, results, true, false, true, 0);
        else
            DoForwardShaderRenderLoop(context, list, results, false, false, false, 0);
    };
    SetRenderLoopOperations(operations);
}
