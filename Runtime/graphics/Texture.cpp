#include "Runtime/graphics/Texture.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/player/PlayerSettings.h"
#include "Runtime/player/QualitySettings.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

namespace
{
const int32_t kForcedMinAniso = 9;
const int32_t kForcedMaxAniso = 16;

struct GlobalTextureState
{
    std::map<int32_t, Texture*> idMap;
    int32_t masterTextureLimit = 0;
    int32_t anisoMode = 1;
    int32_t userMinAniso = 1;
    int32_t userMaxAniso = 16;
};

GlobalTextureState& TextureState() noexcept
{
    static GlobalTextureState state;
    return state;
}

bool TextureIsPowerOfTwo(int32_t v) noexcept
{
    return (v & (v - 1)) == 0;
}

// Every loaded texture in instance-ID order.
void CollectLoadedTextures(dynamic_array<Object*>& out) noexcept
{
    FindObjectsOfTypeInMap(Texture::GetTypeStatic(), out, true);
}
} // namespace

Texture::Texture(MemLabelIdentifier label) noexcept : NamedObject(label)
{
    if (IsGfxDevice())
        m_TexID = GetGfxDevice().GenerateTextureID();
}

Texture::~Texture() noexcept = default;

void Texture::PrepareDestroy() noexcept
{
    if (m_TexID.m_ID == 0)
        return;
    TextureIDMap::Remove(m_TexID);
    // A global texture property must not keep an ID the device may hand out again.
    if (ShaderPassContext* context = GetDefaultPassContext();
        context != nullptr && context->properties != nullptr)
        context->properties->ClearTextureID(m_TexID);
    if (IsGfxDevice())
        GetGfxDevice().FreeTextureID(m_TexID);
    m_TexID = TextureID();
}

void Texture::CheckConsistency() noexcept
{
    m_TextureSettings.m_FilterMode = std::clamp(m_TextureSettings.m_FilterMode, 0, 2);
    m_TextureSettings.m_WrapMode = std::clamp(m_TextureSettings.m_WrapMode, 0, 1);
}

void Texture::Reset() noexcept
{
    m_LightmapFormat = 0;
    m_ColorSpace = 0;
}

void Texture::SetName(const char* name) noexcept
{
    if (m_TexID.m_ID != 0 && std::strcmp(name != nullptr ? name : "", GetName()) != 0 && IsGfxDevice())
        GetGfxDevice().SetTextureName(m_TexID, name);
    NamedObject::SetName(name);
}

int32_t Texture::GetActiveStoredColorSpace() const noexcept
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

bool Texture::IsReloadableFromDisk() const noexcept
{
    return IsPersistent() && HasPersistentManager() &&
           GetPersistentManager().IsObjectAvailable(GetInstanceID());
}

bool Texture::ReloadFromDiskKeepingSettings(const uint8_t* cpuData, bool readable) noexcept
{
    if (cpuData != nullptr || readable)
        return false;
    const GLTextureSettings settings = m_TextureSettings;
    if (IsPersistent() && HasPersistentManager())
        GetPersistentManager().ReloadFromDisk(this);
    m_TextureSettings = settings;
    ApplySettings();
    return true;
}

bool Texture::UploadFromStreamedData() noexcept
{
    if (m_StreamData.path.empty())
        return false;
    TextureIDMap::Add(m_TexID, this);
    if (m_PendingUpload.id == 0)
    {
        LogMessage("No texture data available. Please mark the texture readable or don't instantiate it.", 0,
                   "", __LINE__, kError, GetInstanceID(), 0, nullptr);
        return true;
    }
    if (GetAsyncUploadManager().IsRequestComplete(m_PendingUpload, m_PendingUploadFence) || !IsGfxDevice())
        return true;
    const QualitySettings* quality = GetQualitySettingsPtr();
    uint32_t bufferSize = 4;
    if (quality != nullptr && quality->GetCurrentIndex() >= 0 &&
        size_t(quality->GetCurrentIndex()) < quality->GetLevels().size())
        bufferSize = uint32_t(quality->GetCurrent().asyncUploadBufferSize);
    GetGfxDevice().SyncAsyncResourceUpload(int(m_TexID.m_ID), m_PendingUpload, m_PendingUploadFence,
                                           bufferSize);
    return true;
}

bool IsStreamPathInOwnArchive(const char* ownFile, const char* streamPath) noexcept
{
    static const char kArchivePrefix[] = "archive:/";
    const size_t prefixLength = sizeof(kArchivePrefix) - 1;
    if (ownFile == nullptr || std::strncmp(ownFile, kArchivePrefix, prefixLength) != 0)
        return true;
    if (streamPath == nullptr)
        return false;
    // The archive's folder: "archive:/" and the first path component with its slash.
    const char* slash = std::strchr(ownFile + prefixLength, '/');
    if (slash == nullptr)
        return false;
    const size_t folderLength = size_t(slash - ownFile) + 1;
    if (std::strncmp(streamPath, ownFile, folderLength) != 0)
        return false;
    const char* rest = streamPath + folderLength;
    if (*rest == '\0')
        return false;
    for (const char* component = rest; *component != '\0';)
    {
        const char* end = component;
        while (*end != '\0' && *end != '/' && *end != '\\')
            ++end;
        if (end - component == 2 && component[0] == '.' && component[1] == '.')
            return false;
        component = *end != '\0' ? end + 1 : end;
    }
    return true;
}

void Texture::CreateAsyncUploadCommand(uint32_t uploadFlags, uint32_t mipArgument) noexcept
{
    if (m_StreamData.path.empty())
        return;
    // A texture of an archive names its pixels inside that archive; a record naming anything else
    // would read whatever file it points at, so nothing is read and the texture keeps no pixels.
    core::string ownFile;
    if (HasPersistentManager())
    {
        PersistentManager& persistent = GetPersistentManager();
        persistent.Lock();
        FileObjectIdentifier location;
        if (persistent.InstanceIDToFileObjectIdentifier(GetInstanceID(), location))
            ownFile = persistent.GetPathNameForIndex(location.serializedFileIndex);
        persistent.Unlock();
    }
    if (!IsStreamPathInOwnArchive(ownFile.c_str(), m_StreamData.path.c_str()))
    {
        char message[768];
        snprintf(message, sizeof(message),
                 "Texture '%s' of '%s' names stream data outside its own archive ('%s'); its pixels are "
                 "not read",
                 GetName(), ownFile.c_str(), m_StreamData.path.c_str());
        LogMessage(message, 0, "", __LINE__, kError, GetInstanceID(), 0, nullptr);
        m_StreamData.offset = m_StreamData.size = 0;
        m_StreamData.path.clear();
        return;
    }
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadCommand& command = *manager.GetCommand();
    // Commands are recycled: start from a cleared command, keeping only its identity and fence.
    command.secondTextureID = 0;
    command.readBlockSize = command.faceSize = command.sliceSize = 0;
    command.blockCount = command.cubeCount = 0;
    command.depth = 0;
    command.format = 0;
    command.staging = nullptr;
    command.replacementData = nullptr;
    command.layoutA = AsyncUploadLayout();
    command.layoutB = AsyncUploadLayout();
    command.jobFence = JobFence();
    command.jobScheduled = false;
    command.fileOffset = 0;
    command.filePath.clear();
    command.stagingSize = 0;
    command.readFailed = false;

    command.textureID = uint32_t(m_TexID.m_ID);
    command.name = GetName();
    command.width = command.dataWidth = GetDataWidth();
    command.height = command.dataHeight = GetDataHeight();
    command.uploadFlags = uploadFlags;
    command.mipBias = m_TextureSettings.m_MipBias;
    command.texture = this;
    command.mipArgument = mipArgument;
    command.packed = AsyncUploadCommand::Pack(GetMipmapCount(), m_TextureSettings.m_Aniso, GetDimension(),
                                              m_LightmapFormat, m_TextureSettings.m_FilterMode,
                                              m_TextureSettings.m_WrapMode, GetActiveStoredColorSpace(),
                                              false, false, false);
    PrepareAsyncUploadCommand(command);
    m_PendingUpload.id = command.id;
    m_PendingUploadFence = manager.QueueCommand(command);
}

void Texture::PrepareWholeStreamRead(AsyncUploadCommand& command, int32_t format, int32_t width,
                                     int32_t height, int32_t depth, uint64_t computedSize) const noexcept
{
    command.format = format;
    command.filePath =
        GetFileSystem() != nullptr ? GetFileSystem()->ResolvePathOf(m_StreamData.path) : m_StreamData.path;
    command.fileOffset = m_StreamData.offset;
    command.width = width;
    command.height = height;
    command.depth = depth;
    command.readBlockSize = (format == 28 || format == 29) ? uint64_t(m_StreamData.size) : computedSize;
    command.blockCount = 1;
    command.packed &= ~((1u << 29) | (1u << 30) | (1u << 31));
    if (HasMipMap())
        command.packed |= 1u << 31;
}

void Texture::ApplySettings() noexcept
{
    if (!IsGfxDevice())
        return;
    const bool npot = !TextureIsPowerOfTwo(GetGPUWidth()) || !TextureIsPowerOfTwo(GetGPUHeight());
    ApplyTextureSettings(m_TextureSettings, GetGfxDevice(), m_TexID, GetDimension(), HasMipMap(),
                         GetActiveStoredColorSpace(), GetShadowSamplingMode(), npot);
}

void Texture::ApplyTextureSettings(const GLTextureSettings& settings, GfxDevice& device, TextureID texture,
                                   int32_t dimension, bool hasMips, int32_t colorSpace,
                                   int32_t shadowSamplingMode, bool nonPowerOfTwo) noexcept
{
    int32_t wrap = settings.m_WrapMode;
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (nonPowerOfTwo && caps != nullptr && caps->npotTextureSupport < 2 && dimension == kTexDim2D)
        wrap = 1;
    const GlobalTextureState& state = TextureState();
    int32_t aniso;
    if (settings.m_FilterMode == kTexFilterNearest || settings.m_Aniso == 0)
        aniso = 1;
    else if (settings.m_Aniso < state.userMinAniso)
        aniso = state.userMinAniso;
    else
        aniso = std::min(settings.m_Aniso, state.userMaxAniso);
    // The device takes neither the colour space nor the shadow sampling mode with its parameters.
    (void)colorSpace;
    (void)shadowSamplingMode;
    device.SetTextureParams(texture, TextureDimension(dimension), settings.m_FilterMode, wrap, aniso,
                            settings.m_MipBias, hasMips);
}

void Texture::SetFilterMode(int32_t mode) noexcept
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int32_t mode) noexcept
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetAnisoLevel(int32_t level) noexcept
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias) noexcept
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetLightmapFormat(int32_t format) noexcept
{
    if (m_LightmapFormat == format)
        return;
    m_LightmapFormat = format;
    ApplySettings();
}

void Texture::SetStoredColorSpace(int32_t space) noexcept
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

Texture* Texture::FindTextureByID(TextureID id) noexcept
{
    const auto& map = TextureState().idMap;
    const auto it = map.find(id.m_ID);
    return it != map.end() ? it->second : nullptr;
}

void TextureIDMap::Add(TextureID id, Texture* texture) noexcept
{
    TextureState().idMap.emplace(id.m_ID, texture); // an ID already present keeps its entry
}

void TextureIDMap::Remove(TextureID id) noexcept
{
    TextureState().idMap.erase(id.m_ID);
}

void Texture::SetMasterTextureLimit(int32_t limit, bool reloadTextures) noexcept
{
    GlobalTextureState& state = TextureState();
    if (state.masterTextureLimit == limit)
        return;
    state.masterTextureLimit = limit;
    if (!reloadTextures)
        return;
    dynamic_array<Object*> textures(kMemTempAlloc);
    CollectLoadedTextures(textures);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        if (!texture->CanReload())
            continue;
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
}

int32_t Texture::GetMasterTextureLimit() noexcept
{
    return TextureState().masterTextureLimit;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll) noexcept
{
    dynamic_array<Object*> textures(kMemTempAlloc);
    CollectLoadedTextures(textures);
    for (Object* object : textures)
    {
        Texture* texture = static_cast<Texture*>(object);
        if (unload)
            texture->UnloadFromGfxDevice(forceUnloadAll);
        if (load)
            texture->UploadToGfxDevice();
    }
}

void Texture::SetAnisotropicFilteringMode(int32_t mode, bool force) noexcept
{
    GlobalTextureState& state = TextureState();
    if (mode == state.anisoMode && !force)
        return;
    state.anisoMode = mode;
    if (mode == 0)
        state.userMinAniso = 1, state.userMaxAniso = 1;
    else if (mode == 1)
        state.userMinAniso = 1, state.userMaxAniso = kForcedMaxAniso;
    else
        state.userMinAniso = kForcedMinAniso, state.userMaxAniso = kForcedMaxAniso;
    dynamic_array<Object*> textures(kMemTempAlloc);
    CollectLoadedTextures(textures);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int32_t Texture::GetAnisotropicFilteringMode() noexcept
{
    return TextureState().anisoMode;
}

void Texture::SetGlobalAnisoLimits(int32_t minimum, int32_t maximum) noexcept
{
    GlobalTextureState& state = TextureState();
    state.userMinAniso = minimum;
    state.userMaxAniso = maximum;
    if (minimum <= 0)
        ErrorString("gUserMinAniso < 1");
    if (maximum > 16)
        ErrorString("gUserMaxAniso > 16");
}

void Texture::GetGlobalAnisoLimits(int32_t& minimum, int32_t& maximum) noexcept
{
    minimum = TextureState().userMinAniso;
    maximum = TextureState().userMaxAniso;
}

void ResetGlobalTextureState() noexcept
{
    GlobalTextureState& state = TextureState();
    state.idMap.clear();
    state.masterTextureLimit = 0;
    state.anisoMode = 1;
    state.userMinAniso = 1;
    state.userMaxAniso = 16;
}
