#pragma once
// What a camera's culling hands to its rendering: the camera parameters it culled with, the
// shared renderer scene of the visible render nodes, and the replacement request of a camera that
// renders with a replacement shader. The culling code fills it; the render loop reads it.
#include <cstdint>

#include "Runtime/core/math/Matrix4x4.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"
#include "Runtime/lighting/RenderNodeQueue.h"

class Shader;

// The matrices the render loop copies at its start.
struct CameraRenderParameters
{
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    Matrix4x4f worldToClip;
};

// A sorting group's entry: where its members sort from and their shared sorting key.
struct SortingGroupEntry
{
    Vector3f sortPosition;
    uint32_t sortingKey = 0;
};

// The visible render nodes of one cull, shared by reference with the jobs that draw them.
class SharedRendererScene : public ThreadSharedObject
{
public:
    explicit SharedRendererScene(MemLabelIdentifier label) noexcept
        : ThreadSharedObject(label), sortingGroups(label)
    {
    }

    RenderNodeQueue queue;
    dynamic_array<SortingGroupEntry> sortingGroups;
};

struct ReplacementShaderRequest
{
    Shader* shader = nullptr;
    int32_t tag = 0;
};

struct CullResults
{
    CameraRenderParameters cameraParameters;
    SharedRendererScene* sharedScene = nullptr; // one reference held while set
    ReplacementShaderRequest replacement;
};
