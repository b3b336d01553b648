#pragma once
// The component that names the mesh its game object draws. It hands the mesh to the game object's
// mesh renderer (when the filter loads, when either component is added, when the mesh is set) and
// tells the game object's components with "OnMeshFilterChanged". Scripts reach the mesh through
// the shared mesh or through a per-filter instance made on first request.
//
// Main thread only.
#include <cstdint>

#include "Runtime/objects/Component.h"
#include "Runtime/objects/MessageHandler.h"

class Mesh;
class MeshRenderer;

class MeshFilter : public Vemro::Component
{
public:
    enum
    {
        kClassID = 33,
    };

    explicit MeshFilter(MemLabelIdentifier label) noexcept;
    ~MeshFilter() noexcept override = default;

    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }
    static TypeRTTI* GetTypeStorage() noexcept { return &ms_Type; }

    void AfterLoad(int mode) noexcept override;
    // The game object is going away: its renderer lets go of the mesh first.
    void WillDestroyComponent() noexcept override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept;
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;

    void SetSharedMesh(int32_t meshInstanceID) noexcept;
    int32_t GetSharedMeshID() const noexcept { return m_Mesh; }
    // The mesh as its own: a copy of the shared mesh owned by this filter, made once and kept in
    // place of the shared one (or a fresh empty mesh when there is nothing to copy).
    Mesh* GetInstantiatedMesh() noexcept;
    void SetInstantiatedMesh(Mesh* mesh) noexcept;
    // Gives the game object's renderer this filter's mesh when it has another one.
    void AssignMeshToRenderer() noexcept;

    static void InitializeClass() noexcept;

private:
    MeshRenderer* FindRenderer() const noexcept;
    void SendFilterChanged() noexcept;

    int32_t m_Mesh; // instance identifier, 0 for none

    static TypeRTTI ms_Type;
};

extern MessageIdentifier kMeshFilterChanged;

// Registers MeshFilter (class ID 33).
void RegisterMeshFilterClass() noexcept;
// The mesh an instance identifier names, when it names a mesh.
Mesh* ResolveMeshInstanceID(int32_t instanceID) noexcept;
