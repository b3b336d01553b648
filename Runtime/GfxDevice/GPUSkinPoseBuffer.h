#pragma once
// The bone-matrix buffer of GPU skinning, as the device hands it out. Back ends and the threaded
// client derive their own; the bone count is what the last pose update carried.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GPUSkinPoseBuffer
{
public:
    GPUSkinPoseBuffer() noexcept = default;
    virtual ~GPUSkinPoseBuffer() noexcept = default;
    GPUSkinPoseBuffer(const GPUSkinPoseBuffer&) = delete;
    GPUSkinPoseBuffer& operator=(const GPUSkinPoseBuffer&) = delete;

    virtual int32_t GetBoneCount() const noexcept { return m_BoneCount; }
    void SetBoneCount(int32_t count) noexcept { m_BoneCount = count; }

protected:
    int32_t m_BoneCount = 0; // 32-bit
};
