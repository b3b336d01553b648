#pragma once
// Shared helpers of the transfer tests: the object model started once per process, plain records
// with a "Base" root for the generator and the checked reader, and stored fixtures (bytes written
// by the binary writer beside the tree generated for the same record).
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/core/memory/MemoryMacros.h"

#include "Runtime/core/strings/CommonStrings.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/MemoryCacheWriter.h"
#include "Runtime/serialize/TransferConversions.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

// A concrete asset class under NamedObject, registered through the module hook.
class TestCardAsset : public NamedObject
{
public:
    explicit TestCardAsset(MemLabelIdentifier label) noexcept : NamedObject(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    void CheckConsistency() noexcept override { calls.push_back(1); }
    void AfterLoad(int mode) noexcept override { calls.push_back(100 + mode); }

    static Object* Factory(MemLabelIdentifier label, ObjectCreationMode) noexcept
    {
        return VEMRO_NEW(TestCardAsset, label)(label);
    }
    static void Register() noexcept
    {
        GetTypeManager().RegisterType(TypeRegistrationDesc{
            {NamedObject::GetTypeStorage(), &Factory, "TestCardAsset", "", 7001,
             int32_t(sizeof(TestCardAsset)), kRuntimeTypeIndexUnassigned, 0, false, false},
            ClassTypeStorage<TestCardAsset>(&ms_Type),
            {}});
    }
    static const TypeRTTI* GetTypeStatic() noexcept { return &ms_Type; }

    std::vector<int> calls;
    static TypeRTTI ms_Type;
};

inline void StartTransferTests() noexcept
{
    static bool started = false;
    if (started)
        return;
    started = true;
    InitializeCommonStringTable();
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses([] { TestCardAsset::Register(); });
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    InitializeTransferConversionRegistries();
    RegisterAllConversions();
}

template <class T>
void GenerateRecordTree(T& value, const char* typeName, TypeTree& tree, uint32_t options = 0)
{
    tree.Reset();
    TypeTreeGenerator generator(options, tree, &value, sizeof(T));
    generator.BeginTransfer("Base", typeName, nullptr, 0);
    value.Transfer(generator);
    generator.EndTransfer();
}

struct StoredRecord
{
    dynamic_array<uint8_t> bytes = dynamic_array<uint8_t>(kMemTempAlloc);
    TypeTree tree;
};

template <class T>
StoredRecord StoreRecord(T& value, const char* typeName)
{
    StoredRecord stored;
    GenerateRecordTree(value, typeName, stored.tree);
    MemoryCacheWriter sink(stored.bytes);
    BinaryStreamWriter writer(0, sink);
    value.Transfer(writer);
    EXPECT_TRUE(writer.CompleteWriting());
    return stored;
}

template <class T>
void ReadRecordChecked(StoredRecord& stored, T& value, const char* typeName, uint32_t options = 0)
{
    MemoryCacheReader source(stored.bytes);
    TypeCheckedReader reader(source);
    reader.SetStoredType(stored.tree.Root(), 0, stored.bytes.size(), options, kMemTempAlloc);
    if (reader.BeginTransfer("Base", typeName, nullptr, 0) != TypeCheckedReader::kNotStored)
    {
        value.Transfer(reader);
        reader.EndTransfer();
    }
}
