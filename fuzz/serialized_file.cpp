// Opens arbitrary bytes as a serialized file: every outcome must be one of the reader's results,
// never a crash, a hang or an allocation the input's size does not justify.
// Seeds: the samples of vemro-sfcorpus, and globalgamemanagers_le.bin, the "globalgamemanagers"
// that vemro-datafolder writes (regenerate with: vemro-datafolder DIR, then copy DIR's file).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/objects/GameManager.h"
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/player/DelayedCallManager.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTree.h"

namespace
{
// Rejections are logged; a fuzz run would drown in them.
bool Quiet(int, const char*, va_list)
{
    return false;
}

bool Initialize()
{
    SetConsoleLogHook(&Quiet);
    ObjectModelRuntimeInitialize();
    SetRegisterModuleClasses([] { RegisterDelayedCallManagerClass(); });
    RegisterAllClasses();
    GetTypeManager().BuildRuntimeTypeIndices();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(bytes.data(), data, size);

    SerializedFile* file = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    CacheReaderBase* reader = VEMRO_NEW(MemoryCacheReader, kMemFile)(bytes);
    if (file->InitializeRead(reader, nullptr, 0) == kSerializedFileOK)
    {
        // Walk what was parsed the way the persistent manager would.
        for (const SerializedObjectEntry& object : file->GetObjects())
        {
            SerializedFile::ProduceData produce;
            if (!file->GetProduceData(object.pathID, produce))
                continue;
            // The global managers read nothing but their own fields: their readers meet the
            // input directly (the tag manager's two layer layouts, the empty delayed-call manager).
            if (produce.type == nullptr || !produce.type->IsDerivedFrom(GlobalGameManager::GetTypeStatic()))
                continue;
            if (Object* manager = Object::Produce(produce.type, 0, kMemBaseObject, kCreateOnMainThread))
            {
                bool didRead = false;
                file->ReadObject(object.pathID, 1, false, nullptr, &didRead, *manager);
                DeleteObjectInternal(manager);
            }
        }
        for (const SerializedTypeEntry& type : file->GetTypes())
            if (type.tree != nullptr)
                (void)type.tree->Root().FindChildPath("m_Script.m_PathID");
        (void)file->GetHighestID();
    }
    file->Release();
    return 0;
}
