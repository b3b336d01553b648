#include "Runtime/graphics/CustomRenderTexture.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/CustomRenderTextureManager.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/shaders/Material.h"
#include "Runtime/shaders/ShaderPassContext.h"
#include "Runtime/shaders/ShaderPropertyName.h"
#include "Runtime/shaders/ShaderPropertySheet.h"

TypeRTTI CustomRenderTexture::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
CustomRenderTexture* AsCustomRenderTexture(Object* object) noexcept
{
    if (object == nullptr || !object->IsDerivedFrom(CustomRenderTexture::GetTypeStatic()))
        return nullptr;
    return static_cast<CustomRenderTexture*>(object);
}

CustomRenderTexture* FindCustomRenderTexture(int32_t instanceID) noexcept
{
    return AsCustomRenderTexture(Object::ResolveInstanceID(instanceID));
}

// The material's content: its property values, which its texture bindings are part of.
int32_t MaterialContentHash(Material* material) noexcept
{
    if (material == nullptr)
        return 0;
    ShaderPropertySheet* copy = ShaderPropertySheet::Create(kMemShader);
    copy->CopyFrom(material->GetProperties());
    const int32_t hash = int32_t(copy->ComputeHash());
    copy->Release();
    return hash;
}

bool IsVolume(int32_t dimension) noexcept
{
    return dimension == kTexDim3D;
}

// Depth slice and cube face of a target index for SetActive.
int CubeFaceFor(int32_t dimension, int index) noexcept
{
    return dimension == kTexDimCUBE ? index : -1;
}
int DepthSliceFor(int32_t dimension, int index) noexcept
{
    return IsVolume(dimension) ? index : 0;
}
} // namespace

CustomRenderTexture::CustomRenderTexture(MemLabelIdentifier label) noexcept
    : RenderTexture(label), m_MaterialID(0), m_ShaderPass(0), m_MaterialHash(0), m_InitSource(0),
      m_InitMaterialID(0), m_InitMaterialHash(0), m_InitializationMode(kModeOnDemand),
      m_InitColor(1.f, 1.f, 1.f, 1.f), m_InitTextureID(0), m_UpdateMode(kModeOnce), m_UpdatePeriod(0.f),
      m_ElapsedTime(0.f), m_UpdateZoneSpace(kZoneSpaceNormalized),
      m_CurrentUpdateZoneSpace(kZoneSpaceNormalized), m_UpdateCommands(kMemDynamicArray),
      m_UpdateZones(kMemDynamicArray), m_ZonesDirty(true), m_CubemapFaceMask(0xFFFFFFFFu),
      m_DoubleBuffered(false), m_SecondBuffer(nullptr), m_WrapUpdateZones(false)
{
}

CustomRenderTexture::~CustomRenderTexture() noexcept = default;

void CustomRenderTexture::PrepareDestroy() noexcept
{
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        manager->RemoveCustomRenderTexture(this);
    else
    {
        ClearDependencies();
        ClearDependents();
    }
    RenderTexture::PrepareDestroy();
    if (m_SecondBuffer != nullptr)
    {
        m_SecondBuffer->Release();
        DeleteObjectInternal(m_SecondBuffer);
        m_SecondBuffer = nullptr;
    }
}

void CustomRenderTexture::AfterLoad(int mode) noexcept
{
    SetDepthFormat(0);
    RenderTexture::AfterLoad(mode);
    TextureIDMap::Add(GetTextureID(), this);
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        manager->AddCustomRenderTexture(this);
}

void CustomRenderTexture::CheckConsistency() noexcept
{
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        manager->FileByMode(this);
    m_ZonesDirty = true;
    if (m_UpdatePeriod < 0.f)
        m_UpdatePeriod = 0.f;
    if (m_UpdateZoneSpace != m_CurrentUpdateZoneSpace)
    {
        ConvertZoneSpace(m_CurrentUpdateZoneSpace, m_UpdateZoneSpace);
        m_CurrentUpdateZoneSpace = m_UpdateZoneSpace;
    }
}

Material* CustomRenderTexture::GetMaterial() const noexcept
{
    return PPtr<Material>(m_MaterialID);
}
void CustomRenderTexture::SetMaterial(Material* material) noexcept
{
    m_MaterialID = material != nullptr ? material->GetInstanceID() : 0;
}
Material* CustomRenderTexture::GetInitializationMaterial() const noexcept
{
    return PPtr<Material>(m_InitMaterialID);
}
void CustomRenderTexture::SetInitializationMaterial(Material* material) noexcept
{
    m_InitMaterialID = material != nullptr ? material->GetInstanceID() : 0;
}
Texture* CustomRenderTexture::GetInitializationTexture() const noexcept
{
    return PPtr<Texture>(m_InitTextureID);
}
void CustomRenderTexture::SetInitializationTexture(Texture* texture) noexcept
{
    m_InitTextureID = texture != nullptr ? texture->GetInstanceID() : 0;
}

void CustomRenderTexture::SetUpdateZones(const UpdateZoneInfo* zones, size_t count) noexcept
{
    m_UpdateZones.assign(zones, zones + count);
    m_ZonesDirty = true;
}

void CustomRenderTexture::ConvertZoneSpace(int32_t from, int32_t to) noexcept
{
    if (from == to)
        return;
    const float w = float(GetWidth()), h = float(GetHeight()), d = float(GetVolumeDepth());
    for (UpdateZoneInfo& zone : m_UpdateZones)
    {
        Vector3f& c = zone.updateZoneCenter;
        Vector3f& s = zone.updateZoneSize;
        if (to == kZoneSpacePixel)
        {
            c.x *= w, c.y *= h, c.z *= d;
            s.x *= w, s.y *= h, s.z *= d;
        }
        else
        {
            c.x /= w, c.y /= h, c.z /= d;
            s.x /= w, s.y /= h, s.z /= d;
        }
    }
}

// ---- zone data ----

void CustomRenderTexture::AddZone(const Vector3f& center, const Vector3f& size, float rotation,
                                  float primitiveID, int32_t pass, bool swap) noexcept
{
    m_ZoneCenters.push_back(Vector4f(center.x, center.y, center.z, 0.f));
    m_ZoneSizesAndRotations.push_back(Vector4f(size.x, size.y, size.z, rotation));
    m_ZonePrimitiveIDs.push_back(primitiveID);
    if (!m_UpdateCommands.empty())
    {
        UpdateCommand& last = m_UpdateCommands.back();
        const bool samePass =
            pass == last.passIndex || (ResolvesToShaderPass(pass) && ResolvesToShaderPass(last.passIndex));
        if (last.zoneCount < kMaxZonesPerCommand && !swap && samePass)
        {
            ++last.zoneCount;
            return;
        }
    }
    m_UpdateCommands.push_back(UpdateCommand{pass, 1, swap});
}

void CustomRenderTexture::AddWrappedZones(const UpdateZoneInfo& zone, float primitiveID) noexcept
{
    const bool pixels = m_CurrentUpdateZoneSpace == kZoneSpacePixel;
    const float shiftX = pixels ? float(GetWidth()) : 1.f;
    const float shiftY = pixels ? float(GetHeight()) : 1.f;
    // Edges are tested in normalized space; in pixel space the radius is scaled the same way.
    const float x = zone.updateZoneCenter.x / shiftX;
    const float y = zone.updateZoneCenter.y / shiftY;
    const float halfX = zone.updateZoneSize.x / shiftX * 0.5f;
    const float halfY = zone.updateZoneSize.y / shiftY * 0.5f;
    const float r = std::sqrt(halfX * halfX + halfY * halfY);
    const bool right = x + r > 1.f, left = x - r<0.f, top = y + r> 1.f, bottom = y - r < 0.f;
    auto add = [&](float dx, float dy)
    {
        const Vector3f c(zone.updateZoneCenter.x + dx * shiftX, zone.updateZoneCenter.y + dy * shiftY,
                         zone.updateZoneCenter.z);
        AddZone(c, zone.updateZoneSize, zone.rotation, primitiveID, zone.passIndex, zone.needSwap);
    };
    if (right)
        add(-1.f, 0.f);
    if (left)
        add(1.f, 0.f);
    if (top)
        add(0.f, -1.f);
    if (bottom)
        add(0.f, 1.f);
    if (right && top)
        add(-1.f, -1.f);
    if (right && bottom)
        add(-1.f, 1.f);
    if (left && top)
        add(1.f, -1.f);
    if (left && bottom)
        add(1.f, 1.f);
}

void CustomRenderTexture::RebuildZoneDataIfDirty() noexcept
{
    if (!m_ZonesDirty)
        return;
    m_ZoneCenters.clear();
    m_ZoneSizesAndRotations.clear();
    m_ZonePrimitiveIDs.clear();
    m_UpdateCommands.clear();
    if (m_UpdateZones.empty())
    {
        if (m_CurrentUpdateZoneSpace == kZoneSpacePixel)
        {
            const float w = float(GetWidth()), h = float(GetHeight()), d = float(GetVolumeDepth());
            AddZone(Vector3f(w / 2.f, h / 2.f, d / 2.f), Vector3f(w, h, d), 0.f, 0.f, -1, false);
        }
        else
            AddZone(Vector3f(0.5f, 0.5f, 0.5f), Vector3f(1.f, 1.f, 1.f), 0.f, 0.f, -1, false);
    }
    else
    {
        for (size_t i = 0; i < m_UpdateZones.size(); ++i)
        {
            const UpdateZoneInfo& zone = m_UpdateZones[i];
            AddZone(zone.updateZoneCenter, zone.updateZoneSize, zone.rotation, float(i), zone.passIndex,
                    zone.needSwap);
            if (m_WrapUpdateZones)
                AddWrappedZones(zone, float(i));
        }
    }
    m_ZonesDirty = false;
}

void CustomRenderTexture::GetUpdateIndexRange(int& first, int& end) const noexcept
{
    first = 0;
    end = 1;
    const int32_t dimension = GetDimension();
    if (dimension == kTexDimCUBE)
    {
        end = 6;
        return;
    }
    if (!IsVolume(dimension))
        return;
    const int depth = std::max(GetVolumeDepth(), 0);
    if (m_UpdateZones.empty())
    {
        end = depth;
        return;
    }
    const float scale = m_CurrentUpdateZoneSpace == kZoneSpacePixel ? 1.f : float(depth);
    int low = depth, high = 0;
    for (const UpdateZoneInfo& zone : m_UpdateZones)
    {
        const float firstF = (zone.updateZoneCenter.z - zone.updateZoneSize.z / 2.f) * scale;
        const float lengthF = zone.updateZoneSize.z * scale;
        // Zones reaching past the volume would set slices the target does not have. Stored zones
        // can hold any float: the clamp comes before the conversion, and NaN counts as slice 0.
        const auto toSlice = [depth](float value)
        { return value >= 0.f ? int(std::min(value, float(depth))) : 0; };
        const int zoneFirst = toSlice(firstF);
        const int zoneEnd = toSlice(std::trunc(firstF) + std::trunc(lengthF));
        low = std::min(low, zoneFirst);
        high = std::max(high, zoneEnd);
    }
    first = low;
    end = std::max(high, low);
}

// ---- per frame ----

void CustomRenderTexture::UpdateSecondBuffer() noexcept
{
    if (!m_DoubleBuffered)
    {
        if (m_SecondBuffer != nullptr)
        {
            m_SecondBuffer->Release();
            DeleteObjectInternal(m_SecondBuffer);
            m_SecondBuffer = nullptr;
        }
        return;
    }
    RenderTexture* second = m_SecondBuffer;
    if (second != nullptr && second->GetWidth() == GetWidth() && second->GetHeight() == GetHeight() &&
        second->GetVolumeDepth() == GetVolumeDepth() && second->GetColorFormat() == GetColorFormat() &&
        second->GetDimension() == GetDimension() && second->GetMipMap() == GetMipMap() &&
        (second->GetFlags() & kRTGenerateMips) == (GetFlags() & kRTGenerateMips) &&
        second->GetSRGBReadWrite() == GetSRGBReadWrite() && second->GetDepthFormat() == GetDepthFormat())
        return;
    if (second != nullptr)
    {
        if (second->IsCreated())
            second->Release();
        DeleteObjectInternal(second);
        m_SecondBuffer = nullptr;
    }
    second = static_cast<RenderTexture*>(
        Object::Produce(RenderTexture::GetTypeStatic(), 0, kMemTexture, kCreateOnMainThread));
    if (second == nullptr)
        return;
    second->Reset();
    second->AfterLoad(4);
    second->SetHideFlags(61);
    second->SetName((std::string(GetName()) + "_2").c_str());
    second->SetColorFormat(GetColorFormat());
    second->SetWidth(GetWidth());
    second->SetHeight(GetHeight());
    second->SetVolumeDepth(GetVolumeDepth());
    second->SetSRGBReadWrite(GetSRGBReadWrite());
    second->SetMipMap(GetMipMap());
    second->SetAutoGenerateMips((GetFlags() & kRTGenerateMips) != 0);
    second->SetDepthFormat(GetDepthFormat());
    second->SetDimension(GetDimension());
    second->Create();
    m_SecondBuffer = second;
}

void CustomRenderTexture::FrameStep(float deltaTime) noexcept
{
    m_ElapsedTime += deltaTime;
    if (!IsCreated())
        Create();
    RebuildZoneDataIfDirty();
    UpdateSecondBuffer();
    const int32_t materialHash = MaterialContentHash(GetMaterial());
    const int32_t initHash =
        m_InitSource == 1 ? MaterialContentHash(GetInitializationMaterial()) : m_InitMaterialHash;
    if (materialHash != m_MaterialHash || initHash != m_InitMaterialHash)
    {
        RebuildDependencies();
        if (m_UpdateMode != kModeRealtime)
            if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
                manager->AppendOneShotUpdate(this);
    }
}

// ---- dependencies ----

void CustomRenderTexture::AddDependency(CustomRenderTexture* other) noexcept
{
    if (other == nullptr || other == this)
        return;
    m_Dependencies.insert(other->GetInstanceID());
    other->m_Dependents.insert(GetInstanceID());
}

void CustomRenderTexture::AddMaterialDependencies(Material* material) noexcept
{
    if (material == nullptr)
        return;
    const ShaderPropertySheet& sheet = material->GetProperties();
    for (int i = sheet.GetKindBegin(kShaderPropTexture); i < sheet.GetKindEnd(kShaderPropTexture); ++i)
    {
        const ShaderTextureBinding binding = sheet.GetTextureBindingAt(i);
        if (binding.textureID.m_ID == 0)
            continue;
        AddDependency(AsCustomRenderTexture(Texture::FindTextureByID(binding.textureID)));
    }
}

void CustomRenderTexture::ClearDependencies() noexcept
{
    for (int32_t id : m_Dependencies)
        if (CustomRenderTexture* other = FindCustomRenderTexture(id))
            other->m_Dependents.erase(GetInstanceID());
    m_Dependencies.clear();
}

void CustomRenderTexture::ClearDependents() noexcept
{
    for (int32_t id : m_Dependents)
        if (CustomRenderTexture* other = FindCustomRenderTexture(id))
        {
            other->m_MaterialHash = 0;
            other->m_InitMaterialHash = 0;
            other->m_Dependencies.erase(GetInstanceID());
        }
    m_Dependents.clear();
}

void CustomRenderTexture::RebuildDependencies() noexcept
{
    m_MaterialHash = MaterialContentHash(GetMaterial());
    m_InitMaterialHash = m_InitSource == 1 ? MaterialContentHash(GetInitializationMaterial()) : 0;
    ClearDependencies();
    AddDependency(AsCustomRenderTexture(GetInitializationTexture()));
    AddMaterialDependencies(GetMaterial());
    AddMaterialDependencies(GetInitializationMaterial());
}

void CustomRenderTexture::CollectTransitiveDependencies(std::set<int32_t>& out) const noexcept
{
    // The visited set ends the walk on a dependency cycle.
    for (int32_t id : m_Dependencies)
        if (out.insert(id).second)
            if (const CustomRenderTexture* other = FindCustomRenderTexture(id))
                other->CollectTransitiveDependencies(out);
}

// ---- drawing ----

void CustomRenderTexture::InitializeTargets() noexcept
{
    const int32_t dimension = GetDimension();
    int count = 1;
    if (dimension == kTexDimCUBE)
        count = 6;
    else if (dimension != kTexDim2D)
        count = std::max(GetVolumeDepth(), 0);
    RenderTexture* previous = RenderTexture::GetActive();
    for (int i = 0; i < count; ++i)
    {
        if (dimension == kTexDimCUBE && (m_CubemapFaceMask & (1u << i)) == 0)
            continue;
        const bool second = m_DoubleBuffered && m_SecondBuffer != nullptr;
        RenderTexture::SetActive(second ? m_SecondBuffer : this, 0, CubeFaceFor(dimension, i),
                                 DepthSliceFor(dimension, i), 0);
        InitializeOne(i);
        if (second)
        {
            RenderTexture::SetActive(this, 0, CubeFaceFor(dimension, i), DepthSliceFor(dimension, i), 0);
            InitializeOne(i);
        }
    }
    RenderTexture::SetActive(previous, 0, -1, 0, 0);
    StoreHashesAfterOwnWrites();
}

void CustomRenderTexture::StoreHashesAfterOwnWrites() noexcept
{
    // The passes write their parameters into the materials; taking those writes for a user's edit
    // would update a run-once texture again in every frame.
    m_MaterialHash = MaterialContentHash(GetMaterial());
    if (m_InitSource == 1)
        m_InitMaterialHash = MaterialContentHash(GetInitializationMaterial());
}

void CustomRenderTexture::InitializeOne(int index) noexcept
{
    GfxDevice& device = GetGfxDevice();
    const float depth = float(std::max(GetVolumeDepth(), 1));
    const Vector4f parameters(m_CurrentUpdateZoneSpace == kZoneSpacePixel ? 1.f : 0.f, float(index) / depth,
                              IsVolume(GetDimension()) ? 1.f : 0.f, 0.f);
    const Vector4f info{float(GetWidth()), float(GetHeight()), float(GetVolumeDepth()), float(index)};
    Material* initMaterial = GetInitializationMaterial();
    CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr();
    Material* blitMaterial = nullptr;
    if (m_InitSource == 1 && initMaterial != nullptr)
    {
        initMaterial->SetVectorNoSave(ShaderPropertyName::GetID("CustomRenderTextureParameters"), parameters);
        initMaterial->SetVectorNoSave(ShaderPropertyName::GetID("_CustomRenderTextureInfo"), info);
        blitMaterial = initMaterial;
    }
    else if (Texture* initTexture = GetInitializationTexture();
             initTexture != nullptr && manager != nullptr && manager->GetCopyMaterial() != nullptr)
    {
        blitMaterial = manager->GetCopyMaterial();
        blitMaterial->SetColor(ShaderPropertyName::GetID("_Color"), m_InitColor);
        blitMaterial->SetTexture(ShaderPropertyName::GetID("_MainTex"), initTexture);
    }
    if (blitMaterial == nullptr)
    {
        device.Clear(kGfxClearColor, m_InitColor, 1.f, 0);
        return;
    }
    // A full-target quad: the blit shaders place their vertices from the vertex index.
    device.SetViewport(RectInt{0, 0, GetWidth(), GetHeight()});
    blitMaterial->SetPass(0, *GetDefaultPassContext(), 0);
    device.DrawNullGeometry(kPrimitiveTriangles, 6, 1);
}

void CustomRenderTexture::UpdateTargets() noexcept
{
    if (m_UpdateMode == kModeRealtime && m_UpdatePeriod > m_ElapsedTime)
        return;
    m_ElapsedTime = 0.f;
    GfxDevice& device = GetGfxDevice();
    if (m_DoubleBuffered && m_SecondBuffer != nullptr)
        device.CopyTexture(m_SecondBuffer->GetTextureID(), GetTextureID());
    int first = 0, end = 0;
    GetUpdateIndexRange(first, end);
    const int32_t dimension = GetDimension();
    RenderTexture* previous = RenderTexture::GetActive();
    for (int i = first; i < end; ++i)
    {
        RenderTexture::SetActive(m_DoubleBuffered && m_SecondBuffer != nullptr ? m_SecondBuffer : this, 0,
                                 CubeFaceFor(dimension, i), DepthSliceFor(dimension, i), 0);
        if (dimension == kTexDimCUBE && (m_CubemapFaceMask & (1u << i)) == 0)
            continue;
        UpdatePass(i);
    }
    RenderTexture::SetActive(previous, 0, -1, 0, 0);
    StoreHashesAfterOwnWrites();
}

void CustomRenderTexture::UpdatePass(int index) noexcept
{
    Material* material = GetMaterial();
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    device.SetViewport(RectInt{0, 0, GetWidth(), GetHeight()});
    const int32_t dimension = GetDimension();
    const float depth = float(std::max(GetVolumeDepth(), 1));
    material->SetVectorNoSave(
        ShaderPropertyName::GetID("_CustomRenderTextureInfo"),
        Vector4f(float(GetWidth()), float(GetHeight()), float(GetVolumeDepth()), float(index)));
    material->SetVectorNoSave(ShaderPropertyName::GetID("CustomRenderTextureParameters"),
                              Vector4f(m_CurrentUpdateZoneSpace == kZoneSpacePixel ? 1.f : 0.f,
                                       float(index) / depth, IsVolume(dimension) ? 1.f : 0.f, 0.f));
    Texture* self = m_DoubleBuffered ? this : nullptr;
    material->SetTexture(ShaderPropertyName::GetID("_SelfTexture2D"),
                         dimension == kTexDim2D ? self : nullptr);
    material->SetTexture(ShaderPropertyName::GetID("_SelfTexture3D"), IsVolume(dimension) ? self : nullptr);
    material->SetTexture(ShaderPropertyName::GetID("_SelfTextureCube"),
                         dimension == kTexDimCUBE ? self : nullptr);
    if (CustomRenderTextureManager* manager = GetCustomRenderTextureManagerPtr())
        device.SetDepthState(manager->GetDepthState());

    const int32_t centersID = ShaderPropertyName::GetID("CustomRenderTextureCenters");
    const int32_t sizesID = ShaderPropertyName::GetID("CustomRenderTextureSizesAndRotations");
    const int32_t primitivesID = ShaderPropertyName::GetID("CustomRenderTexturePrimitiveIDs");
    size_t offset = 0;
    for (size_t c = 0; c < m_UpdateCommands.size(); ++c)
    {
        const UpdateCommand& command = m_UpdateCommands[c];
        if (c != 0 && command.needSwap && m_DoubleBuffered && m_SecondBuffer != nullptr)
            device.CopyTexture(m_SecondBuffer->GetTextureID(), GetTextureID());
        const int pass = command.passIndex == -1 ? int(m_ShaderPass) : command.passIndex;
        const uint32_t count = uint32_t(command.zoneCount);
        material->SetVectorArray(centersID, m_ZoneCenters.data() + offset, count);
        material->SetVectorArray(sizesID, m_ZoneSizesAndRotations.data() + offset, count);
        material->SetFloatArray(primitivesID, m_ZonePrimitiveIDs.data() + offset, count);
        material->SetPass(pass, *GetDefaultPassContext(), 0);
        device.DrawNullGeometry(kPrimitiveTriangles, int(count) * 6, 1);
        offset += count;
    }
}

// ---- stored form ----

template <class TransferFunction>
void CustomRenderTexture::Transfer(TransferFunction& transfer) noexcept
{
    RenderTexture::Transfer(transfer);
    PPtr<Material> material(m_MaterialID), initMaterial(m_InitMaterialID);
    PPtr<Texture> initTexture(m_InitTextureID);
    transfer.Transfer(material, "m_Material");
    transfer.Transfer(m_InitSource, "m_InitSource");
    transfer.Transfer(initMaterial, "m_InitMaterial");
    ColorRGBAfField initColor{m_InitColor};
    transfer.Transfer(initColor, "m_InitColor");
    transfer.Transfer(initTexture, "m_InitTexture");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_InitializationMode, "m_InitializationMode");
    transfer.Transfer(m_UpdateZoneSpace, "m_UpdateZoneSpace");
    transfer.Transfer(m_CurrentUpdateZoneSpace, "m_CurrentUpdateZoneSpace");
    transfer.Transfer(m_UpdateZones, "m_UpdateZones");
    transfer.Align();
    transfer.Transfer(m_UpdatePeriod, "m_UpdatePeriod");
    transfer.Align();
    transfer.Transfer(m_ShaderPass, "m_ShaderPass");
    transfer.Transfer(m_CubemapFaceMask, "m_CubemapFaceMask");
    transfer.Transfer(m_DoubleBuffered, "m_DoubleBuffered");
    transfer.Align();
    transfer.Transfer(m_WrapUpdateZones, "m_WrapUpdateZones");
    transfer.Align();
    m_MaterialID = material.GetInstanceID();
    m_InitMaterialID = initMaterial.GetInstanceID();
    m_InitTextureID = initTexture.GetInstanceID();
    if constexpr (TransferFunction::IsReading())
        m_ZonesDirty = true;
}

void CustomRenderTexture::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void CustomRenderTexture::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
// The named-object part, then the materials and the initialisation texture.
void CustomRenderTexture::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    RenderTexture::TransferVirtual(transfer);
    PPtr<Material> material(m_MaterialID), initMaterial(m_InitMaterialID);
    PPtr<Texture> initTexture(m_InitTextureID);
    transfer.Transfer(material, "m_Material");
    transfer.Transfer(initMaterial, "m_InitMaterial");
    transfer.Transfer(initTexture, "m_InitTexture");
    m_MaterialID = material.GetInstanceID();
    m_InitMaterialID = initMaterial.GetInstanceID();
    m_InitTextureID = initTexture.GetInstanceID();
}
void CustomRenderTexture::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void CustomRenderTexture::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void CustomRenderTexture::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

namespace
{
Object* CustomRenderTextureFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(CustomRenderTexture, label)(label);
}
} // namespace

void RegisterCustomRenderTextureClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {RenderTexture::GetTypeStorage(), &CustomRenderTextureFactory, "CustomRenderTexture", "",
         CustomRenderTexture::kClassID, int32_t(sizeof(CustomRenderTexture)), kRuntimeTypeIndexUnassigned, 0,
         false, false},
        ClassTypeStorage<CustomRenderTexture>(),
        {}});
}
