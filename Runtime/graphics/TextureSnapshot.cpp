#include "Runtime/graphics/TextureSnapshot.h"

#include "Runtime/graphics/Texture.h"

void TakeTextureSnapshot(TextureSnapshot& snapshot, const Texture* texture, bool direct) noexcept
{
    if (texture == nullptr)
    {
        snapshot.textureID = 0;
        return;
    }
    if (direct)
    {
        snapshot.textureID = texture->GetTextureID().m_ID;
        snapshot.width = float(texture->GetDataWidth());
        snapshot.height = float(texture->GetDataHeight());
    }
    else
    {
        snapshot.textureID = texture->GetUnscaledTextureID().m_ID;
        snapshot.width = float(texture->GetGPUWidth());
        snapshot.height = float(texture->GetGPUHeight());
    }
    snapshot.dimension = texture->GetDimension();
    snapshot.extraWord = 0;
    snapshot.rawWords[0] = 0;
    snapshot.rawWords[1] = 0;
    // Textures carry no HDR encoding in this build: colours decode as stored.
    snapshot.decodeValues[0] = 1.0f;
    snapshot.decodeValues[1] = 1.0f;
    snapshot.decodeValues[2] = 0.0f;
    snapshot.decodeValues[3] = 0.0f;
}
