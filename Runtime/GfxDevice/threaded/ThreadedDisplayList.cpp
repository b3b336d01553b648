#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/core/threads/ThreadedStreamBuffer.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

uint32_t GetDisplayListPatchSize(const GfxDisplayListPatch& patch) noexcept
{
    switch (patch.kind)
    {
    case kShaderPropFloat:
        return 4u * patch.count;
    case kShaderPropVector:
        return 16u * patch.count;
    case kShaderPropMatrix:
        return 64u * patch.count;
    default:
        return 4u * patch.count;
    }
}

void ComputeDisplayListPatchValue(const GfxDisplayListPatch& patch, const BuiltinShaderParamValues& builtins,
                                  const ShaderPropertySheet* sheet, uint8_t* out) noexcept
{
    const uint32_t size = GetDisplayListPatchSize(patch);
    const uint32_t elementSize = patch.count != 0 ? size / patch.count : 0;
    uint32_t available = 0;
    const uint8_t* source = nullptr;
    if (ShaderPropertyName::IsBuiltin(patch.nameID))
    {
        const uint32_t tag = ShaderPropertyName::GetBuiltinTag(patch.nameID);
        const int32_t index = ShaderPropertyName::GetBuiltinIndex(patch.nameID);
        if (tag == kShaderPropBuiltinVectorTag && index < kShaderVecCount)
        {
            source = reinterpret_cast<const uint8_t*>(&builtins.vectors[index]);
            available = uint32_t(kShaderVecCount - index);
        }
        else if (tag == kShaderPropBuiltinMatrixTag && index < kShaderMatCount)
        {
            source = reinterpret_cast<const uint8_t*>(&builtins.matrices[index]);
            available = uint32_t(kShaderMatCount - index);
        }
        else if (tag == kShaderPropBuiltinTexEnvTag && index < kShaderTexEnvCount)
        {
            std::memcpy(out, &builtins.texEnvs[index].textureID, 4);
            return;
        }
    }
    else if (sheet != nullptr && patch.nameID != -1)
    {
        const int found = sheet->FindPropertyIndex(patch.nameID, ShaderPropertyKind(patch.kind));
        if (found >= 0)
        {
            source = sheet->GetValueAt(found);
            available = sheet->GetElementCountAt(found);
            if (patch.kind == kShaderPropTexture)
            {
                ShaderTextureBinding value;
                std::memcpy(&value, source, sizeof(value));
                std::memcpy(out, &value.textureID, 4);
                return;
            }
        }
    }
    const uint32_t copied = available < patch.count ? available : patch.count;
    if (copied != 0)
        std::memcpy(out, source, size_t(copied) * elementSize);
    std::memset(out + size_t(copied) * elementSize, 0, size - size_t(copied) * elementSize);
    if (patch.kind == kShaderPropMatrix)
        for (uint32_t i = copied; i < patch.count; ++i)
            std::memcpy(out + size_t(i) * 64, &Matrix4x4f::identity, 64);
}

ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const void* commands, uint32_t size,
                                         const dynamic_array<GfxDisplayListPatch>& patches,
                                         bool hasStageFlags, const bool stageFlags[6], int32_t stencilRefBits,
                                         const dynamic_array<ThreadedDisplayList*>& heldLists) noexcept
    : GfxDisplayList(kMemGfxDevice), m_Client(client), m_Commands(kMemDynamicArray),
      m_Patches(kMemDynamicArray), m_HasStageFlags(hasStageFlags), m_StencilRefBits(stencilRefBits),
      m_HeldLists(kMemDynamicArray)
{
    m_HeldLists.assign(heldLists.begin(), heldLists.end());
    const uint8_t* bytes = static_cast<const uint8_t*>(commands);
    m_Commands.assign(bytes, bytes + size);
    m_Patches.assign(patches.begin(), patches.end());
    for (int i = 0; i < 6; ++i)
        m_StageFlags[i] = stageFlags[i];
}

ThreadedDisplayList::~ThreadedDisplayList() noexcept
{
    for (ThreadedDisplayList* list : m_HeldLists)
        list->Release();
}

void ThreadedDisplayList::WritePatchValues(ThreadedStreamBuffer& stream,
                                           const BuiltinShaderParamValues& builtins,
                                           const ShaderPropertySheet* sheet) const noexcept
{
    uint8_t value[64 * 8];
    dynamic_array<uint8_t> large(kMemTempAlloc);
    for (const GfxDisplayListPatch& patch : m_Patches)
    {
        const uint32_t size = GetDisplayListPatchSize(patch);
        uint8_t* out = value;
        if (size > sizeof(value))
        {
            large.resize_uninitialized(size);
            out = large.data();
        }
        ComputeDisplayListPatchValue(patch, builtins, sheet, out);
        stream.WriteData(out, size);
    }
}

void ThreadedDisplayList::ReadPatchValues(ThreadedStreamBuffer& stream) noexcept
{
    for (const GfxDisplayListPatch& patch : m_Patches)
    {
        const uint32_t size = GetDisplayListPatchSize(patch);
        const void* values = stream.ReadInPlace(size);
        if (values != nullptr && patch.offset + size <= m_Commands.size())
            std::memcpy(m_Commands.data() + patch.offset, values, size);
    }
}

void ThreadedDisplayList::PatchInPlace(const BuiltinShaderParamValues& builtins,
                                       const ShaderPropertySheet* sheet) noexcept
{
    for (const GfxDisplayListPatch& patch : m_Patches)
        if (patch.offset + GetDisplayListPatchSize(patch) <= m_Commands.size())
            ComputeDisplayListPatchValue(patch, builtins, sheet, m_Commands.data() + patch.offset);
}

void ThreadedDisplayList::Call(const ShaderPropertySheet* sheet) noexcept
{
    GfxDeviceClient& client = m_Client;
    if (client.IsSerializing())
    {
        // The reference of a queued call belongs to the worker's stack slot; a call recorded into
        // another list belongs to that list, and the worker takes its own at each replay.
        AddRef();
        if (client.GetRecordingDepth() > 0)
            client.GetCurrentRecordingState().heldLists.push_back(this);
        ThreadedStreamBuffer& stream = client.GetCurrentStream();
        WriteGfxCommand(stream, GfxCmd::CallDisplayList{this});
        WritePatchValues(stream, client.GetBuiltinParamValues(), sheet);
        stream.WriteSubmitData();
    }
    else
    {
        PatchInPlace(client.GetBuiltinParamValues(), sheet);
        client.GetWorker().RunDisplayList(this);
    }
    if (m_HasStageFlags)
        for (int i = 0; i < 6; ++i)
            client.GetCurrentRecordingState().stageActive[i] = m_StageFlags[i];
    client.SetGlobalStencilRefBits(m_StencilRefBits);
}
