#pragma once
// The abstract base of the texture assets. It keeps what every texture answers (its data size, mip
// count, readability and the extraction of its pixels); the sampling settings, the texture identity
// on the device and the streaming description join it with the graphics device work. Until then its
// class record is the engine class table's own, and Texture2D registers on top of it.
//
// Main thread.
#include <cstdint>

#include "Runtime/graphics/Image.h"
#include "Runtime/objects/EngineClassTable.h"
#include "Runtime/objects/NamedObject.h"

class Texture : public NamedObject
{
public:
    enum
    {
        kClassID = 27,
    };

    explicit Texture(MemLabelIdentifier label) noexcept : NamedObject(label) {}

    const TypeRTTI* GetType() const noexcept override { return GetTypeStatic(); }

    virtual int32_t GetDataWidth() const noexcept = 0;
    virtual int32_t GetDataHeight() const noexcept = 0;
    virtual bool HasMipMap() const noexcept { return m_MipCount > 1; }
    virtual int32_t GetMipmapCount() const noexcept { return m_MipCount; }
    virtual bool IsReadable() const noexcept { return true; }
    // Copies one image of the CPU data into dst: level 0, or with pickMipBySize the level nearest to
    // dst's size; blitMode 0 copies without scaling.
    virtual bool ExtractImage(const ImageView& dst, int blitMode, bool pickMipBySize,
                              int image) const noexcept = 0;

    static const TypeRTTI* GetTypeStatic() noexcept { return GetEngineClassTypeStorage(kClassID); }
    static TypeRTTI* GetTypeStorage() noexcept { return GetEngineClassTypeStorage(kClassID); }

protected:
    int32_t m_MipCount = 1;
};
