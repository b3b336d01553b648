#pragma once
// Per engine type, the awake queue its objects load into and the order in which they run among
// behaviours. One global table, made at engine start once runtime type indices exist, freed at
// shut-down. Modules overwrite entries during start-up; afterwards it is read-only.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/memory/MemLabels.h"

struct TypeRTTI;

class TypeExecutionOrderTable
{
public:
    enum : int32_t
    {
        kLoadCategoryNotSet = 16,
    };
    struct Entry
    {
        int32_t loadCategory;   // 4 bytes; kLoadCategoryNotSet: the awake queue decides by class
        int32_t executionOrder; // 4 bytes
    };
    static_assert(sizeof(Entry) == 8, "two 32-bit integers per type");

    // One entry per runtime type index, all unset.
    explicit TypeExecutionOrderTable(uint32_t typeCount) noexcept;
    TypeExecutionOrderTable(const TypeExecutionOrderTable&) = delete;
    TypeExecutionOrderTable& operator=(const TypeExecutionOrderTable&) = delete;

    int32_t GetLoadCategory(const TypeRTTI* type) const noexcept;
    void SetTypeOrder(const TypeRTTI* type, int32_t loadCategory, int32_t executionOrder) noexcept;
    // The order of the object's type; 0 when the object cannot be found or its type is outside the
    // table. A scripted behaviour's own order comes from its script cache, which is not kept here.
    int32_t GetExecutionOrder(int32_t instanceID, const TypeRTTI* type = nullptr) const noexcept;
    // Whether object a runs before object b.
    bool CompareExecutionOrder(int32_t instanceIDA, int32_t instanceIDB) const noexcept;

    uint32_t GetTypeCount() const noexcept { return uint32_t(m_Entries.size()); }

private:
    const Entry* Find(const TypeRTTI* type) const noexcept;

    dynamic_array<Entry> m_Entries{kMemBaseObject};
};

// Sized to the runtime type array; call after the runtime type indices are built.
void CreateTypeExecutionOrderTable() noexcept;
void DestroyTypeExecutionOrderTable() noexcept;
// Null before creation and after destruction.
TypeExecutionOrderTable* GetTypeExecutionOrderTable() noexcept;
