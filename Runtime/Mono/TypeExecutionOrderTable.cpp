#include "Runtime/Mono/TypeExecutionOrderTable.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/Object.h"

namespace
{
TypeExecutionOrderTable* gTypeExecutionOrderTable = nullptr;
}

TypeExecutionOrderTable::TypeExecutionOrderTable(uint32_t typeCount) noexcept
{
    m_Entries.resize_uninitialized(typeCount);
    for (Entry& entry : m_Entries)
        entry = Entry{kLoadCategoryNotSet, 0};
}

const TypeExecutionOrderTable::Entry* TypeExecutionOrderTable::Find(const TypeRTTI* type) const noexcept
{
    if (type == nullptr || type->runtimeTypeIndex >= m_Entries.size())
        return nullptr;
    return &m_Entries[type->runtimeTypeIndex];
}

int32_t TypeExecutionOrderTable::GetLoadCategory(const TypeRTTI* type) const noexcept
{
    const Entry* entry = Find(type);
    return entry != nullptr ? entry->loadCategory : kLoadCategoryNotSet;
}

void TypeExecutionOrderTable::SetTypeOrder(const TypeRTTI* type, int32_t loadCategory,
                                           int32_t executionOrder) noexcept
{
    if (Find(type) != nullptr)
        m_Entries[type->runtimeTypeIndex] = Entry{loadCategory, executionOrder};
}

int32_t TypeExecutionOrderTable::GetExecutionOrder(int32_t instanceID, const TypeRTTI* type) const noexcept
{
    if (type == nullptr)
    {
        const Object* object = Object::ResolveInstanceID(instanceID);
        if (object == nullptr)
            return 0;
        type = object->GetType();
    }
    const Entry* entry = Find(type);
    return entry != nullptr ? entry->executionOrder : 0;
}

bool TypeExecutionOrderTable::CompareExecutionOrder(int32_t instanceIDA, int32_t instanceIDB) const noexcept
{
    return GetExecutionOrder(instanceIDA) < GetExecutionOrder(instanceIDB);
}

void CreateTypeExecutionOrderTable() noexcept
{
    if (gTypeExecutionOrderTable == nullptr)
        gTypeExecutionOrderTable =
            VEMRO_NEW(TypeExecutionOrderTable, kMemBaseObject)(gRuntimeTypeArray.count);
}

void DestroyTypeExecutionOrderTable() noexcept
{
    VEMRO_DELETE(gTypeExecutionOrderTable, kMemBaseObject);
}

TypeExecutionOrderTable* GetTypeExecutionOrderTable() noexcept
{
    return gTypeExecutionOrderTable;
}
