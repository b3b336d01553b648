#pragma once
// Classes and files for the persistent-manager tests: small classes whose loads and AfterLoad
// calls are recorded, and serialized files written by the builder into the test's temporary folder.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/TransferOptions.h"
#include "tools/sfbuild/SerializedFileBuilder.h"

class BinaryStreamWriter;
class PPtrRemapTransfer;
class TypeTreeGenerator;
class TypeCheckedReader;

// One AfterLoad call as the tests see it.
struct AwakeRecord
{
    int32_t instanceID;
    int mode;
    bool operator==(const AwakeRecord& other) const
    {
        return instanceID == other.instanceID && mode == other.mode;
    }
};
std::vector<AwakeRecord>& AwakeLog();

// Data: m_Value (int), m_Partner and m_Sibling (strong pointers), m_Loose (a plain pointer).
template <class Base>
class LinkedObjectT : public Base
{
public:
    explicit LinkedObjectT(MemLabelIdentifier label) noexcept : Base(label) {}

    int32_t value = -1;
    PPtr<Object> partner;
    PPtr<Object> sibling;
    PPtr<Object> loose;
    int loaderThreadCalls = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value, "m_Value");
        transfer.Transfer(partner, "m_Partner", kStrongReference);
        transfer.Transfer(sibling, "m_Sibling", kStrongReference);
        transfer.Transfer(loose, "m_Loose");
    }
    void AfterLoad(int mode) noexcept override { AwakeLog().push_back({this->GetInstanceID(), mode}); }
    void AfterLoadOnLoaderThread() noexcept override { ++loaderThreadCalls; }
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;
};

// A plain asset (awake queue 7) and a global manager (awake queue 0) with the same data.
class Pennant : public LinkedObjectT<EditorExtension>
{
public:
    explicit Pennant(MemLabelIdentifier label) noexcept : LinkedObjectT<EditorExtension>(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static TypeRTTI ms_Type;
};
class LeagueSettings : public LinkedObjectT<GlobalGameManager>
{
public:
    explicit LeagueSettings(MemLabelIdentifier label) noexcept : LinkedObjectT<GlobalGameManager>(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    static TypeRTTI ms_Type;
};
// Dereferences its partner while its own data is being read, as a constructor of script code may.
class Scout : public LinkedObjectT<EditorExtension>
{
public:
    explicit Scout(MemLabelIdentifier label) noexcept : LinkedObjectT<EditorExtension>(label) {}
    const TypeRTTI* GetType() const noexcept override { return &ms_Type; }
    // Only the plain reader dereferences; every other kind is its base's.
    void TransferVirtual(BinaryStreamWriter& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<false>& transfer) noexcept override;
    void TransferVirtual(PPtrRemapTransfer& transfer) noexcept override;
    void TransferVirtual(TypeTreeGenerator& transfer) noexcept override;
    void TransferVirtual(BinaryStreamReaderT<true>& transfer) noexcept override;
    void TransferVirtual(TypeCheckedReader& transfer) noexcept override;
    static TypeRTTI ms_Type;
    bool dereferenced = false;
    Object* seenDuringRead = nullptr;
};

enum : int32_t
{
    kPennantClassID = 1950,
    kLeagueSettingsClassID = 1951,
    kScoutClassID = 1952,
};

// One object of the builder's files: class and the four fields.
struct LinkedRecord
{
    int64_t pathID;
    int32_t classID;
    int32_t value;
    int32_t partnerFile = 0;
    int64_t partnerPath = 0;
    int32_t siblingFile = 0;
    int64_t siblingPath = 0;
    int32_t looseFile = 0;
    int64_t loosePath = 0;
};
// A file without type trees (read with the plain reader) holding the records, in path-identifier
// order, with the given external files.
sfbuild::SerializedFileBuilder MakeLinkedFile(const std::vector<LinkedRecord>& records,
                                              const std::vector<std::string>& externals);
// Writes bytes to a new file under the test's temporary folder and returns its absolute path.
std::string WriteTestFile(const std::string& name, const std::vector<uint8_t>& bytes);
std::string TestFilePath(const std::string& name);
