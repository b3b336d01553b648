#pragma once
// The display's resolved colour surface seen as a texture: when a frame is rendered smaller than
// the screen, the display code binds that surface to this texture's ID every frame so that the
// final copy to the screen samples it like any other texture. The screen manager owns the one
// instance. It keeps no pixels and creates nothing on the device itself.
//
// Made and destroyed on the main thread; SetSurface runs where the display presents (the thread
// owning the real device). The texture-ID map it writes has its own lock.
#include <cstdint>

#include "Runtime/graphics/Texture.h"

class LowerResBlitTexture : public Texture
{
public:
    enum
    {
        kClassID = 1480428607,
    };

    explicit LowerResBlitTexture(MemLabelIdentifier label) noexcept;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // Takes the texture ID out of the device's texture-ID map before the ID is freed.
    void PrepareDestroy() noexcept override;

    void ApplySettings() noexcept override {}
    int32_t GetDataWidth() const noexcept override { return m_Width; }
    int32_t GetDataHeight() const noexcept override { return m_Height; }
    int32_t GetDimension() const noexcept override { return kTexDim2D; }
    void UnloadFromGfxDevice(bool) noexcept override {}
    void UploadToGfxDevice() noexcept override {}
    bool ExtractImage(const ImageView&, int, bool, int) const noexcept override { return false; }

    // Binds the surface's native texture (a Metal texture object under the Metal API, 4, else a GL
    // texture name) to this texture's ID and takes its size; Metal samples it upside down, so the
    // texel height is negative there.
    void SetSurface(int32_t api, intptr_t surfaceTexture, int32_t width, int32_t height) noexcept;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;

    static TypeRTTI ms_Type;
};

void RegisterLowerResBlitTextureClass() noexcept;
// A new instance as the screen manager makes it: base-object label, reset, created, hidden and
// never saved.
LowerResBlitTexture* CreateLowerResBlitTexture() noexcept;
