#pragma once
// The image filters a camera runs over its picture: script components that post-process it, kept
// in two lists (after opaque geometry, and at the end) ordered by the component's place on its
// game object. Running a list chains render textures, each filter reading the previous one's
// output; the last writes the destination. Main thread.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"

class Camera;
class RenderTexture;
struct ShaderPassContext;
namespace Vemro
{
class Component;
}

typedef void (*ImageFilterFunction)(void* userData, RenderTexture* source, RenderTexture* destination);

struct ImageFilterEntry
{
    void* component;              // the filtering component (user data); a Vemro::Component
    ImageFilterFunction callback; // called with (component, source, destination)
    uint8_t transformsToLDR;      // the component's script says it leaves low dynamic range
    uint8_t opaque;               // runs after opaque geometry
};

class ImageFilters
{
public:
    ImageFilters() noexcept;
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;

    typedef dynamic_array<ImageFilterEntry> FilterList;

    // Replaces any entry of the same component and callback; the entry goes right after the last
    // one whose component index is at most its own.
    void AddImageFilter(const ImageFilterEntry& entry) noexcept;
    // Takes out the entries of the same component and callback, from either list.
    void RemoveImageFilter(const ImageFilterEntry& entry) noexcept;
    bool HasImageFilter(const ImageFilterEntry& entry) const noexcept;

    const FilterList& GetOpaqueFilters() const noexcept { return m_OpaqueFilters; }
    const FilterList& GetAfterAllFilters() const noexcept { return m_AfterAllFilters; }

    // Runs the list from source to destination (null: the back buffer). An empty list copies
    // source into destination when they differ.
    static void DoRender(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                         const FilterList& filters) noexcept;

    // The opaque filters, in place on the target the camera is drawing into (null: the back
    // buffer): the stack's current target, after the opaque geometry.
    void DoRenderOpaque(ShaderPassContext& passContext, RenderTexture* target) const noexcept;
    // The other filters, from the stack's intermediate target to its final one, after everything.
    void DoRenderAfterAll(ShaderPassContext& passContext, RenderTexture* source,
                          RenderTexture* destination) const noexcept;

private:
    // A filter may add or remove filters (a script disabling or destroying itself or another), so
    // the run walks a copy and skips entries that left the lists meanwhile.
    void RunCopy(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                 const FilterList& filters) const noexcept;

    FilterList m_OpaqueFilters;
    FilterList m_AfterAllFilters;
};

// Copies source into destination with the plain, texture-array or depth copy material, all
// passes; keepViewport binds the destination without resetting the viewport.
void CopyTextureToTarget(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                         int depthSlice, bool keepViewport) noexcept;

// Scripts live above the camera: the scripting bridge installs what adds the image filters of the
// script behaviours on a camera's game object. Null (the default) adds none.
typedef void (*CameraScriptImageFiltersHook)(Camera& camera);
void SetCameraScriptImageFiltersHook(CameraScriptImageFiltersHook hook) noexcept;
// Runs the installed hook for a camera made in code after its image-filtering behaviours.
void AddCameraScriptImageFilters(Camera& camera) noexcept;
