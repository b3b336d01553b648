#pragma once
// A recorded run of graphics commands that can be called again and again. Shader values that a
// call must refresh are not frozen into the recording: each patch names a value (a property of the
// call's sheet or a built-in value of the device) and the place in the recorded bytes where it
// sits, and every call writes the current values there before the commands run. A threaded call
// sends the values in the command stream and the render thread patches; a direct call patches on
// the calling thread.
//
// Shared by reference count: the creator holds one reference, every queued call one more that the
// worker drops when it leaves the list.
#include <cstdint>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/utilities/ThreadSharedObject.h"

class ShaderPropertySheet;
class ThreadedStreamBuffer;

// One value to refresh at each call. Kind is a ShaderPropertyKind (float 4 bytes an element,
// vector 16, matrix 64, texture 4: the texture identifier of a binding).
struct GfxDisplayListPatch
{
    uint64_t offset = 0; // 64-bit: byte position in the recorded commands
    int32_t nameID = -1; // property identifier, or a tagged built-in
    uint16_t count = 0;  // elements the recorded command holds
    uint8_t kind = 0;
    uint8_t padding = 0;
};
static_assert(sizeof(GfxDisplayListPatch) == 16, "offset, name and count, kind");

class GfxDisplayList : public ThreadSharedObject
{
public:
    explicit GfxDisplayList(MemLabelIdentifier label) noexcept : ThreadSharedObject(label) {}
    virtual void Call(const ShaderPropertySheet* sheet) noexcept = 0;

protected:
    ~GfxDisplayList() noexcept override = default;
};

class GfxDeviceClient;

class ThreadedDisplayList : public GfxDisplayList
{
public:
    ThreadedDisplayList(GfxDeviceClient& client, const void* commands, uint32_t size,
                        const dynamic_array<GfxDisplayListPatch>& patches, bool hasStageFlags,
                        const bool stageFlags[6], int32_t stencilRefBits,
                        const dynamic_array<ThreadedDisplayList*>& heldLists) noexcept;

    void Call(const ShaderPropertySheet* sheet) noexcept override;

    uint8_t* GetCommands() noexcept { return m_Commands.data(); }
    uint32_t GetSize() const noexcept { return uint32_t(m_Commands.size()); }
    const dynamic_array<GfxDisplayListPatch>& GetPatches() const noexcept { return m_Patches; }

    // Writer: the values of every patch, in patch order, into the stream.
    void WritePatchValues(ThreadedStreamBuffer& stream, const BuiltinShaderParamValues& builtins,
                          const ShaderPropertySheet* sheet) const noexcept;
    // Reader: the same values from the stream into the recorded commands.
    void ReadPatchValues(ThreadedStreamBuffer& stream) noexcept;
    void PatchInPlace(const BuiltinShaderParamValues& builtins, const ShaderPropertySheet* sheet) noexcept;

protected:
    ~ThreadedDisplayList() noexcept override;

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Commands;
    dynamic_array<GfxDisplayListPatch> m_Patches;
    bool m_HasStageFlags;
    bool m_StageFlags[6];
    int32_t m_StencilRefBits;
    dynamic_array<ThreadedDisplayList*> m_HeldLists; // one reference each
};

// The bytes of a patch's value for a call: builtins for tagged built-ins, the sheet's property of
// the patch's kind and name otherwise, and past what is available zeros (identity for matrices).
void ComputeDisplayListPatchValue(const GfxDisplayListPatch& patch, const BuiltinShaderParamValues& builtins,
                                  const ShaderPropertySheet* sheet, uint8_t* out) noexcept;
uint32_t GetDisplayListPatchSize(const GfxDisplayListPatch& patch) noexcept;
