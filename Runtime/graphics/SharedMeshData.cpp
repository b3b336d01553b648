#include "Runtime/graphics/SharedMeshData.h"

SharedMeshData::SharedMeshData(MemLabelIdentifier label) noexcept : ThreadSharedObject(label) {}

void GetMeshChannelFormats(const SharedMeshData& mesh, uint8_t outFormats[kShaderChannelCount][2]) noexcept
{
    for (int i = 0; i < kShaderChannelCount; ++i)
    {
        outFormats[i][0] = mesh.vertexData.GetChannel(i).format;
        outFormats[i][1] = mesh.vertexData.GetChannel(i).dimension;
    }
}

bool HasMatchingTexCoordFormats(const SharedMeshData& mesh, uint32_t mask,
                                const uint8_t reference[kShaderChannelCount][2]) noexcept
{
    return VertexChannelFormatsMatch(mesh.vertexData.GetChannels().channels, mask & 0x7cu, reference);
}
