#include "Runtime/graphics/MeshFilter.h"

#include <string>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Mesh.h"
#include "Runtime/graphics/MeshRenderer.h"
#include "Runtime/objects/GameObject.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/CopySerializedState.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

TypeRTTI MeshFilter::ms_Type = TYPE_RTTI_UNREGISTERED;

MessageIdentifier kMeshFilterChanged("OnMeshFilterChanged", 0);

namespace
{
Object* ProduceMeshFilter(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(MeshFilter, label)(label);
}

void MeshFilterDidAddComponent(void* receiver, int, MessageData*)
{
    static_cast<MeshFilter*>(static_cast<Vemro::Component*>(receiver))->AssignMeshToRenderer();
}
} // namespace

Mesh* ResolveMeshInstanceID(int32_t instanceID) noexcept
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::ResolveInstanceID(instanceID);
    // An identifier that names another class is no mesh: reading it as one would read garbage.
    return object != nullptr && object->IsDerivedFrom(Mesh::GetTypeStatic()) ? static_cast<Mesh*>(object)
                                                                             : nullptr;
}

MeshFilter::MeshFilter(MemLabelIdentifier label) noexcept : Vemro::Component(label), m_Mesh(0) {}

template <class TransferFunction>
void MeshFilter::Transfer(TransferFunction& transfer) noexcept
{
    Vemro::Component::Transfer(transfer);
    PPtr<Mesh> mesh(m_Mesh);
    transfer.Transfer(mesh, "m_Mesh");
    if constexpr (TransferFunction::IsReading() || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        m_Mesh = mesh.GetInstanceID();
}

void MeshFilter::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshFilter::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshFilter::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshFilter::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshFilter::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
void MeshFilter::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}

void MeshFilter::AfterLoad(int mode) noexcept
{
    Vemro::Component::AfterLoad(mode);
    AssignMeshToRenderer();
}

MeshRenderer* MeshFilter::FindRenderer() const noexcept
{
    GameObject* owner = GetGameObjectPtr();
    return owner != nullptr ? owner->QueryComponent<MeshRenderer>() : nullptr;
}

void MeshFilter::SendFilterChanged() noexcept
{
    if (GameObject* owner = GetGameObjectPtr())
    {
        MessageData data;
        owner->SendMessageAny(kMeshFilterChanged, data);
    }
}

void MeshFilter::AssignMeshToRenderer() noexcept
{
    if (GetGameObjectPtr() == nullptr)
        return;
    if (MeshRenderer* renderer = FindRenderer(); renderer != nullptr && renderer->GetSharedMeshID() != m_Mesh)
        renderer->SetSharedMesh(m_Mesh);
    SendFilterChanged();
}

void MeshFilter::WillDestroyComponent() noexcept
{
    if (MeshRenderer* renderer = FindRenderer(); renderer != nullptr && renderer->GetSharedMeshID() != 0)
        renderer->SetSharedMesh(0);
    SendFilterChanged();
}

void MeshFilter::SetSharedMesh(int32_t meshInstanceID) noexcept
{
    m_Mesh = meshInstanceID;
    if (MeshRenderer* renderer = FindRenderer())
        renderer->SetSharedMesh(m_Mesh);
    SendFilterChanged();
}

void MeshFilter::SetInstantiatedMesh(Mesh* mesh) noexcept
{
    SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
}

namespace
{
Mesh* InstantiateMeshForOwner(Mesh* mesh, Object& owner) noexcept
{
    if (mesh != nullptr && mesh->GetOwnerInstanceID() == owner.GetInstanceID())
        return mesh;
    if (!IsWorldPlaying())
        LogMessage(
            "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. "
            "Please use MeshFilter.sharedMesh instead.",
            0, "", __LINE__, kError, owner.GetInstanceID(), 0, nullptr);
    if (mesh != nullptr && mesh->GetVertexCount() != 0)
    {
        Mesh* copy = static_cast<Mesh*>(
            Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
        if (copy == nullptr)
            return nullptr;
        CopySerializedState(*mesh, *copy);
        copy->SetName((std::string(mesh->GetName()) + " Instance").c_str());
        copy->SetOwnerInstanceID(owner.GetInstanceID());
        return copy;
    }
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(
            Object::Produce(Mesh::GetTypeStatic(), 0, kMemBaseObject, kCreateOnMainThread));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    const Vemro::Component& component = static_cast<const Vemro::Component&>(owner);
    mesh->SetName(component.GetGameObjectPtr() != nullptr ? component.GetGameObjectPtr()->GetName() : "");
    mesh->SetOwnerInstanceID(owner.GetInstanceID());
    mesh->AfterLoad(kAfterLoadCreated);
    return mesh;
}
} // namespace

Mesh* MeshFilter::GetInstantiatedMesh() noexcept
{
    Mesh* mesh = InstantiateMeshForOwner(ResolveMeshInstanceID(m_Mesh), *this);
    const int32_t id = mesh != nullptr ? mesh->GetInstanceID() : 0;
    if (id != m_Mesh)
    {
        // The renderer clears its static batch range when its mesh changes; the instance draws
        // the same sub-meshes, so the range is put back.
        MeshRenderer* renderer = FindRenderer();
        const StaticBatchInfo batch =
            renderer != nullptr ? renderer->GetStaticBatchInfo() : StaticBatchInfo();
        SetSharedMesh(id);
        if (renderer != nullptr)
            renderer->SetStaticBatchInfo(batch.firstSubMesh, batch.subMeshCount);
    }
    return mesh;
}

void MeshFilter::InitializeClass() noexcept
{
    RegisterAllowNameConversion("MeshFilter", "m_LodMesh", "m_Mesh");
    MessageHandler::Get().RegisterMessageCallback(MeshFilter::GetTypeStatic(), kDidAddComponent,
                                                  &MeshFilterDidAddComponent,
                                                  Vemro::Component::GetTypeStatic());
}

void RegisterMeshFilterClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {Vemro::Component::GetTypeStorage(), &ProduceMeshFilter, "MeshFilter", "", MeshFilter::kClassID,
         int32_t(sizeof(MeshFilter)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<MeshFilter>(),
        {&MeshFilter::InitializeClass, nullptr, nullptr}});
}
