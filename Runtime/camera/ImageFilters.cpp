#include "Runtime/camera/ImageFilters.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/camera/Blit.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/lighting/ActiveColorSpace.h"
#include "Runtime/objects/Component.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/platform/ScreenManager.h"
#include "Runtime/shaders/Material.h"

namespace
{
// Surface flag telling the device to read a multisampled target through its resolved buffer.
constexpr uint32_t kSurfaceUseResolvedBuffer = 4;

int ComponentIndexOf(const ImageFilterEntry& entry) noexcept
{
    const auto* component = static_cast<const Vemro::Component*>(entry.component);
    const GameObject* owner = component != nullptr ? component->GetGameObjectPtr() : nullptr;
    return owner != nullptr ? owner->GetComponentIndex(component) : -1;
}

void RemoveFrom(ImageFilters::FilterList& list, const ImageFilterEntry& entry) noexcept
{
    for (size_t i = 0; i < list.size();)
    {
        if (list[i].component == entry.component && list[i].callback == entry.callback)
            list.erase(list.begin() + i);
        else
            ++i;
    }
}

void MarkSurfacesUseResolvedBuffer(RenderTexture* texture, bool use) noexcept
{
    if (texture == nullptr || texture->GetAntiAliasing() <= 1)
        return;
    for (RenderSurfaceBase* surface : {texture->GetColorSurface(), texture->GetDepthSurface()})
    {
        if (surface == nullptr)
            continue;
        if (use)
            surface->flags |= kSurfaceUseResolvedBuffer;
        else
            surface->flags &= ~kSurfaceUseResolvedBuffer;
    }
}

// The target is written whole: its colour need not be kept, nor its depth restored.
bool PrepareTarget(RenderTexture* texture) noexcept
{
    if (texture != nullptr && !texture->IsCreated() && !texture->Create())
        return false;
    if (!IsGfxDevice())
        return true;
    RenderTexture::DiscardContentsParts(texture, true, false);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* depth =
        texture != nullptr ? texture->GetDepthSurface() : device.GetBackBufferDepthSurface();
    if (depth != nullptr)
        device.IgnoreNextRestoreOnSurface(depth);
    return true;
}

RenderTexture* GetFilterTemporary(const RenderTexture* like, bool hdr) noexcept
{
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    const int32_t format = hdr ? kRTFormatDefaultHDR : kRTFormatDefault;
    RenderTexture* temporary = nullptr;
    if (like != nullptr)
    {
        RenderTextureDesc desc = like->GetRenderTextureDesc();
        desc.colorFormat = format;
        if (IsActiveColorSpaceLinear())
            desc.flags |= kRTSRGB;
        temporary = pool->GetTempBufferFromDesc(desc);
    }
    else
    {
        const ScreenManager* screen = GetScreenManagerPtr();
        const int32_t width = screen != nullptr ? screen->GetWidth() : 0;
        const int32_t height = screen != nullptr ? screen->GetHeight() : 0;
        temporary = pool->GetTempBuffer(width, height, 0, format, 0, IsActiveColorSpaceLinear() ? 0 : 1);
    }
    if (temporary != nullptr)
        temporary->SetName("ImageEffects Temp");
    return temporary;
}

void ReleaseTemporary(RenderTexture* texture) noexcept
{
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->ReleaseTempBuffer(texture);
}

int CopySliceFor(const RenderTexture* destination) noexcept
{
    return destination != nullptr && destination->GetDimension() == kTexDim2DArray ? -1 : 0;
}
} // namespace

ImageFilters::ImageFilters() noexcept : m_OpaqueFilters(kMemRenderer), m_AfterAllFilters(kMemRenderer) {}

void ImageFilters::AddImageFilter(const ImageFilterEntry& entry) noexcept
{
    RemoveFrom(m_OpaqueFilters, entry);
    RemoveFrom(m_AfterAllFilters, entry);
    FilterList& list = entry.opaque ? m_OpaqueFilters : m_AfterAllFilters;
    const int index = ComponentIndexOf(entry);
    size_t at = 0;
    for (size_t i = list.size(); i > 0; --i)
    {
        if (ComponentIndexOf(list[i - 1]) <= index)
        {
            at = i;
            break;
        }
    }
    list.insert(list.begin() + at, entry);
}

void CopyTextureToTarget(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                         int depthSlice, bool keepViewport) noexcept
{
    Material* material = nullptr;
    if (source != nullptr && source->IsDepthFormat())
        material = GetBlitCopyDepthMaterial();
    else
        material = GetBlitCopyMaterial(source != nullptr && source->GetDimension() == kTexDim2DArray);
    if (material == nullptr)
        return;
    const uint32_t flags = kBlitSetRenderTarget | (keepViewport ? uint32_t(kBlitKeepViewport) : 0u);
    BlitWithMaterial(passContext, source, destination, depthSlice, *material, -1, flags, -1,
                     Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}

namespace
{
bool StillListed(const ImageFilters* live, const ImageFilterEntry& entry) noexcept
{
    return live == nullptr || live->HasImageFilter(entry);
}

// What is left when no filter writes the destination: the source copied into it when they differ.
void CopyIntoTarget(ShaderPassContext& passContext, RenderTexture* source,
                    RenderTexture* destination) noexcept
{
    if (source == destination)
        return;
    MarkSurfacesUseResolvedBuffer(destination, true);
    if (!PrepareTarget(destination))
        return;
    const RectInt viewport = IsGfxDevice() ? GetGfxDevice().GetViewport() : RectInt{};
    // Stacks render straight into their camera's target here, so no camera rectangle narrows
    // the copy: the whole destination is written.
    CopyTextureToTarget(passContext, source, destination, CopySliceFor(destination), false);
    if (IsGfxDevice())
        GetGfxDevice().SetViewport(viewport);
}

void RunFilterChain(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                    const ImageFilters::FilterList& filters, const ImageFilters* live) noexcept
{
    bool hdr = source != nullptr && IsHDRRTFormat(source->GetColorFormat());
    RenderTexture* current = source;
    for (size_t i = 0; i < filters.size(); ++i)
    {
        const ImageFilterEntry filter = filters[i];
        if (!StillListed(live, filter))
            continue;
        bool last = true;
        for (size_t j = i + 1; j < filters.size() && last; ++j)
            last = !StillListed(live, filters[j]);
        if (!last)
        {
            hdr = hdr && !filter.transformsToLDR;
            RenderTexture* temporary = GetFilterTemporary(current, hdr);
            // A temporary that cannot be made still reaches the filter: it decides what to do.
            if (temporary != nullptr)
            {
                PrepareTarget(temporary);
                temporary->Create();
            }
            filter.callback(filter.component, current, temporary);
            if (current != source)
                ReleaseTemporary(current);
            current = temporary;
            continue;
        }

        RenderTexture* target = destination;
        bool standIn = false;
        if (current != nullptr && current == destination)
        {
            target = GetFilterTemporary(destination, hdr && !filter.transformsToLDR);
            standIn = true;
        }
        // A stand-in the pool could not make is no reason to touch the back buffer.
        if (target != nullptr || !standIn)
        {
            MarkSurfacesUseResolvedBuffer(target, true);
            PrepareTarget(target);
            if (target != nullptr)
                target->Create();
        }
        filter.callback(filter.component, current, target);
        if (current != source)
            ReleaseTemporary(current);
        if (standIn && target != nullptr)
        {
            CopyTextureToTarget(passContext, target, destination, CopySliceFor(destination), false);
            ReleaseTemporary(target);
        }
        return;
    }
    // Every filter left the lists before its turn: what was drawn so far still reaches the target.
    CopyIntoTarget(passContext, current, destination);
    if (current != source)
        ReleaseTemporary(current);
}
} // namespace

void ImageFilters::RemoveImageFilter(const ImageFilterEntry& entry) noexcept
{
    RemoveFrom(m_OpaqueFilters, entry);
    RemoveFrom(m_AfterAllFilters, entry);
}

bool ImageFilters::HasImageFilter(const ImageFilterEntry& entry) const noexcept
{
    for (const FilterList* list : {&m_OpaqueFilters, &m_AfterAllFilters})
        for (const ImageFilterEntry& listed : *list)
            if (listed.component == entry.component && listed.callback == entry.callback)
                return true;
    return false;
}

void ImageFilters::DoRender(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                            const FilterList& filters) noexcept
{
    RunFilterChain(passContext, source, destination, filters, nullptr);
}

void ImageFilters::RunCopy(ShaderPassContext& passContext, RenderTexture* source, RenderTexture* destination,
                           const FilterList& filters) const noexcept
{
    FilterList copy(kMemTempAlloc);
    copy.assign(filters.begin(), filters.end());
    RunFilterChain(passContext, source, destination, copy, this);
}

void ImageFilters::DoRenderOpaque(ShaderPassContext& passContext, RenderTexture* target) const noexcept
{
    RunCopy(passContext, target, target, m_OpaqueFilters);
}

void ImageFilters::DoRenderAfterAll(ShaderPassContext& passContext, RenderTexture* source,
                                    RenderTexture* destination) const noexcept
{
    RunCopy(passContext, source, destination, m_AfterAllFilters);
}
