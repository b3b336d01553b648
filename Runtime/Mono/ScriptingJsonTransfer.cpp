#include "Runtime/Mono/ScriptingJsonTransfer.h"

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/core/callbacks/GlobalCallbacks.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/utilities/RuntimeInitializeAndCleanup.h"
#include "Runtime/serialize/JsonTransferReader.h"
#include "Runtime/serialize/JsonTransferWriter.h"

namespace
{
template <class T>
void RunManagedObjectCommands(T& transfer, uint16_t key, MorlatObject* object, ScriptingClass* klass) noexcept
{
    const ScriptFieldConverterSet* set = GetScriptFieldConverterSet(key);
    if (set == nullptr || object == nullptr || klass == nullptr)
        return;
    ScriptFieldCommandQueue queue;
    uint8_t warned = 0;
    BuildScriptFieldCommands(klass, key, *set, queue, warned);
    const ScriptFieldTarget root{1, reinterpret_cast<char*>(object), klass, -1, nullptr, &transfer, nullptr};
    const ScriptFieldCommand* first = queue.commands.data();
    RunScriptFieldCommands(first, first + queue.commands.size(), &transfer, root);
}

void ReplaceConverterSet(uint16_t key, void (*fill)(ScriptFieldConverterSet&)) noexcept
{
    ScriptFieldConverterSet* set = VEMRO_NEW(ScriptFieldConverterSet, kMemSerialization)();
    fill(*set);
    ScriptFieldConverterSet* old = GetScriptFieldConverterSet(key);
    SetScriptFieldConverterSet(key, set);
    if (old != nullptr)
        VEMRO_DELETE(old, kMemSerialization);
}

void BuildJsonConverterSets() noexcept
{
    ReplaceConverterSet(kTransferKeyJsonRead, &RegisterJsonReadConverters);
    ReplaceConverterSet(kTransferKeyJsonWrite, &RegisterJsonWriteConverters);
}

void AddJsonQueues(ScriptingClass* klass, ScriptSerializationCache& cache, uint8_t& warned) noexcept
{
    AddScriptFieldCommandQueueForKey(kTransferKeyJsonRead, klass, cache, warned);
    AddScriptFieldCommandQueueForKey(kTransferKeyJsonWrite, klass, cache, warned);
}

void InitializeScriptingJsonTransfer(void*)
{
    RegisterScriptingJsonTransfer();
}
void CleanupScriptingJsonTransfer(void*)
{
    UnregisterScriptingJsonTransfer();
}
RuntimeInitializeAndCleanup gScriptingJsonTransfer(&InitializeScriptingJsonTransfer,
                                                   &CleanupScriptingJsonTransfer);
} // namespace

void RegisterJsonReadConverters(ScriptFieldConverterSet& set) noexcept
{
    FillScriptFieldConverterSet(kTransferKeyJsonRead, set);
}

void RegisterJsonWriteConverters(ScriptFieldConverterSet& set) noexcept
{
    FillScriptFieldConverterSet(kTransferKeyJsonWrite, set);
}

void JsonReadManagedObject(JsonTransferReader& reader, MorlatObject* object, ScriptingClass* klass) noexcept
{
    RunManagedObjectCommands(reader, kTransferKeyJsonRead, object, klass);
}

void JsonWriteManagedObject(JsonTransferWriter& writer, MorlatObject* object, ScriptingClass* klass) noexcept
{
    RunManagedObjectCommands(writer, kTransferKeyJsonWrite, object, klass);
}

MorlatObject* ReadJsonIntoNewInstance(char* text, ScriptingClass* klass, core::string& error,
                                      uint32_t transferFlags) noexcept
{
    JsonTransferReader* reader = CreateJsonReader(text, error, transferFlags);
    if (reader == nullptr)
        return nullptr;
    MorlatObject* instance = morlat_object_new(klass);
    if (instance != nullptr)
    {
        // A constructor that throws is reported; its object is read all the same.
        MorlatException* exception = nullptr;
        morlat_runtime_object_init_exception(instance, &exception);
        if (exception != nullptr)
            LogManagedException(exception, 0, nullptr);
        JsonReadManagedObject(*reader, instance, klass);
    }
    VEMRO_DELETE(reader, kMemTempAlloc);
    return instance;
}

bool ReadJsonIntoObject(char* text, MorlatObject* object, core::string& error,
                        uint32_t transferFlags) noexcept
{
    JsonTransferReader* reader = CreateJsonReader(text, error, transferFlags);
    if (reader == nullptr)
        return false;
    if (object != nullptr)
        JsonReadManagedObject(*reader, object, morlat_object_get_class(object));
    VEMRO_DELETE(reader, kMemTempAlloc);
    return true;
}

void WriteManagedObjectToJson(MorlatObject* object, core::string& output, bool pretty,
                              uint32_t options) noexcept
{
    if (object == nullptr)
        return;
    JsonTransferWriter writer(options | kSkipOwnerLinks);
    JsonWriteManagedObject(writer, object, morlat_object_get_class(object));
    writer.WriteToText(output, pretty);
}

void RegisterScriptingJsonTransfer() noexcept
{
    CallbackArray& domainSetUp = GetGlobalCallbacks().managedDomainSetUp;
    if (!domainSetUp.IsRegistered(&BuildJsonConverterSets))
        domainSetUp.Register(&BuildJsonConverterSets);
    RegisterScriptSerializationCacheBuilder(&AddJsonQueues);
    // Registered after the script manager set up its domain: the other kinds' sets exist already.
    if (GetScriptFieldConverterSet(kTransferKeyRead) != nullptr)
        BuildJsonConverterSets();
}

void UnregisterScriptingJsonTransfer() noexcept
{
    GetGlobalCallbacks().managedDomainSetUp.Unregister(&BuildJsonConverterSets);
    UnregisterScriptSerializationCacheBuilder(&AddJsonQueues);
}
