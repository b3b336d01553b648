#include "Runtime/serialize/CollectReferencedObjects.h"

#include "Runtime/objects/Object.h"
#include "Runtime/serialize/TransferOptions.h"

int32_t IDCollectorFunctor::RemapInstanceID(int32_t instanceID, uint32_t metaFlags) noexcept
{
    if ((metaFlags & kStrongReference) == 0)
        return instanceID;
    // A file-backed object that is not in memory is loaded here.
    Object* object = Object::ResolveInstanceID(instanceID);
    if (object != nullptr && m_Collected.insert(instanceID).second)
    {
        PPtrRemapTransfer transfer(0, *this, false);
        object->TransferVirtual(transfer);
    }
    return instanceID;
}

void CollectReferencedObjects(Object* root, InstanceIDSet& collected) noexcept
{
    if (root == nullptr)
        return;
    IDCollectorFunctor collector(collected);
    collector.RemapInstanceID(root->GetInstanceID(), kStrongReference);
}
