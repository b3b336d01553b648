#include "Runtime/serialize/CopySerializedState.h"

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/ObjectBufferSerialization.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TypeTree.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

void CopySerializedState(Object& source, Object& destination) noexcept
{
    if (source.GetType() != destination.GetType())
    {
        LogMessage("Source and Destination Types do not match", 0, "", __LINE__, kError,
                   destination.GetInstanceID(), 0, nullptr);
        return;
    }
    // Classes whose layout varies per instance (script behaviours) must agree field for field.
    if (source.HasPerObjectTypeTree())
    {
        TypeTree sourceTree(kMemTypeTree);
        TypeTree destinationTree(kMemTypeTree);
        GenerateTypeTree(source, sourceTree, kSkipOwnerLinks);
        GenerateTypeTree(destination, destinationTree, kSkipOwnerLinks);
        if (!CompareTypeTrees(sourceTree.Root(), destinationTree.Root()))
        {
            LogMessage("Source and Destination Types do not match", 0, "", __LINE__, kError,
                       destination.GetInstanceID(), 0, nullptr);
            return;
        }
    }

    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    SerializeObjectToBuffer(source, buffer, kSkipOwnerLinks);
    DeserializeObjectFromBuffer(destination, buffer, kSkipOwnerLinks);
    destination.CheckConsistency();
    destination.AfterLoad(kAfterLoadDefault);
}
