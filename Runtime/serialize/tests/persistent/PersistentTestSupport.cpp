#include "Runtime/serialize/tests/persistent/PersistentTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "Runtime/content/AsyncReadManager.h"
#include "Runtime/content/FileSystem.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/PersistentManager.h"
#include "Runtime/serialize/TransferRoot.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/TempFolder.h"

template <class Base>
void LinkedObjectT<Base>::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
template <class Base>
void LinkedObjectT<Base>::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
template <class Base>
void LinkedObjectT<Base>::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
template <class Base>
void LinkedObjectT<Base>::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
template <class Base>
void LinkedObjectT<Base>::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
template <class Base>
void LinkedObjectT<Base>::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    TransferRoot(*this, transfer);
}
template class LinkedObjectT<EditorExtension>;
template class LinkedObjectT<GlobalGameManager>;

void Scout::TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept
{
    TransferRoot(*this, transfer);
    dereferenced = true;
    seenDuringRead = partner;
}
void Scout::TransferVirtual(BinaryStreamWriter& transfer) noexcept
{
    LinkedObjectT<EditorExtension>::TransferVirtual(transfer);
}
void Scout::TransferVirtual(PPtrRemapTransfer& transfer) noexcept
{
    LinkedObjectT<EditorExtension>::TransferVirtual(transfer);
}
void Scout::TransferVirtual(TypeTreeGenerator& transfer) noexcept
{
    LinkedObjectT<EditorExtension>::TransferVirtual(transfer);
}
void Scout::TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept
{
    LinkedObjectT<EditorExtension>::TransferVirtual(transfer);
}
void Scout::TransferVirtual(TypeCheckedReader& transfer) noexcept
{
    LinkedObjectT<EditorExtension>::TransferVirtual(transfer);
}

TypeRTTI Pennant::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI LeagueSettings::ms_Type = TYPE_RTTI_UNREGISTERED;
TypeRTTI Scout::ms_Type = TYPE_RTTI_UNREGISTERED;

std::vector<AwakeRecord>& AwakeLog()
{
    static std::vector<AwakeRecord> log;
    return log;
}

namespace
{
template <class T>
Object* Produce(MemLabelIdentifier label, ObjectCreationMode)
{
    return VEMRO_NEW(T, label)(label);
}

template <class T>
void Register(TypeRTTI* base, const char* name, int32_t classID)
{
    GetTypeManager().RegisterType(
        TypeRegistrationDesc{{base, &Produce<T>, name, "", classID, int32_t(sizeof(T)),
                              kRuntimeTypeIndexUnassigned, 0, false, false},
                             ClassTypeStorage<T>(&T::ms_Type),
                             {}});
}

// Managers of the first loading step, without data: only their presence and class matter here.
template <int ClassID>
class FakeManager : public GlobalGameManager
{
public:
    explicit FakeManager(MemLabelIdentifier label) noexcept : GlobalGameManager(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static TypeRTTI ms_Type;
};
template <int ClassID>
TypeRTTI FakeManager<ClassID>::ms_Type = TYPE_RTTI_UNREGISTERED;

class PersistentServices : public testing::Environment
{
public:
    void SetUp() override
    {
        CreateFileSystem();
        CreateAsyncReadManager();
        ObjectModelRuntimeInitialize();
        RegisterAllClasses();
        Register<Pennant>(EditorExtension::GetTypeStorage(), "Pennant", kPennantClassID);
        Register<LeagueSettings>(GlobalGameManager::GetTypeStorage(), "LeagueSettings",
                                 kLeagueSettingsClassID);
        Register<Scout>(EditorExtension::GetTypeStorage(), "Scout", kScoutClassID);
        Register<FakeManager<129>>(GlobalGameManager::GetTypeStorage(), "PlayerSettings", 129);
        Register<FakeManager<13>>(GlobalGameManager::GetTypeStorage(), "InputManager", 13);
        Register<FakeManager<141>>(GlobalGameManager::GetTypeStorage(), "BuildSettings", 141);
        Register<FakeManager<30>>(GlobalGameManager::GetTypeStorage(), "GraphicsSettings", 30);
        Register<FakeManager<47>>(GlobalGameManager::GetTypeStorage(), "QualitySettings", 47);
        Register<FakeManager<300>>(GlobalGameManager::GetTypeStorage(), "RuntimeInitializeOnLoadManager",
                                   300);
        GetTypeManager().BuildRuntimeTypeIndices();
        InitializeManagerTypeTable();
        InitPathNamePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAsyncReadManager();
    }
};
const testing::Environment* const gServices = testing::AddGlobalTestEnvironment(new PersistentServices);
} // namespace

sfbuild::SerializedFileBuilder MakeLinkedFile(const std::vector<LinkedRecord>& records,
                                              const std::vector<std::string>& externals)
{
    sfbuild::SerializedFileBuilder builder;
    builder.hasTypeTrees = false;
    for (const LinkedRecord& record : records)
    {
        uint32_t typeIndex = 0;
        while (typeIndex < builder.types.size() && builder.types[typeIndex].classID != record.classID)
            ++typeIndex;
        if (typeIndex == builder.types.size())
        {
            sfbuild::TypeRecord type;
            type.classID = record.classID;
            builder.types.push_back(type);
        }
        sfbuild::ByteWriter data(false);
        data.U32(uint32_t(record.value));
        data.U32(uint32_t(record.partnerFile)).U64(uint64_t(record.partnerPath));
        data.U32(uint32_t(record.siblingFile)).U64(uint64_t(record.siblingPath));
        data.U32(uint32_t(record.looseFile)).U64(uint64_t(record.loosePath));
        sfbuild::ObjectRecord object;
        object.pathID = record.pathID;
        object.type = typeIndex;
        object.data = data.Data();
        builder.objects.push_back(object);
    }
    for (const std::string& path : externals)
    {
        sfbuild::ExternalRecord external;
        external.pathName = path;
        builder.externals.push_back(external);
    }
    return builder;
}

std::string TestFilePath(const std::string& name)
{
    return vemro_test::TestTempDir() + "persistent_" + name;
}

std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    // The manager never forgets a path name: a test run again in the same process gets new files.
    static int serial = 0;
    const std::string path = TestFilePath(name + "_" + std::to_string(serial++));
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr)
    {
        if (!bytes.empty())
            std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    return path;
}
