#pragma once
// The serialized fields of managed script objects. A script class has no hand-written transfer
// function: for each transfer kind (a 16-bit key) the bridge turns the class's fields once into a
// flat queue of commands, each naming one field and the handler that moves it for that kind, and
// keeps the queues with the class's MonoScriptCache. Nested serializable classes are flattened into
// their parent's queue right after the command that introduces them, so one loop with a shared
// cursor covers a whole object.
//
// Converter sets (one per key) map a field's class to its handlers; they are made once when the
// script manager starts, before any transfer runs, and never change. Queues may be built on any
// thread that transfers a script object (main and loading thread): building touches no shared
// state but the cache pointer, which is published by compare-and-swap. A built queue is read-only.
#include <cstdint>

#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

struct MonoScriptCache;
struct ScriptFieldCommand;
struct ScriptFieldTarget;

// Transfer keys: the low byte indexes the converter-set registry, the high byte holds options.
enum ScriptTransferKey : uint16_t
{
    kTransferKeyRead = 1,
    kTransferKeyReadSwapped = 2,
    kTransferKeyWrite = 3,
    kTransferKeyTypeChecked = 5,
    kTransferKeyTypeTree = 6,
    kTransferKeyRemap = 7,
    kTransferKeyJsonWrite = 8,
    kTransferKeyJsonRead = 9,
    kTransferKeyOptionReferencesOnly = 0x100, // keeps only engine object references and their containers
};

// Fields deeper than this are cut (class, array and list fields; structs are not cut).
constexpr int32_t kScriptSerializationDepthLimit = 8;

typedef void (*ScriptFieldHandler)(const ScriptFieldCommand& command, ScriptFieldTarget& target);

struct ScriptFieldConverterEntry
{
    ScriptingClass* klass;
    ScriptFieldHandler fieldConverter;
    ScriptFieldHandler arrayConverter;
    uint32_t metaFlags;
    int32_t isObjectReference; // 0 or 1
};

struct ScriptFieldConverterSet
{
    ScriptFieldConverterSet() noexcept;
    ScriptFieldConverterSet(const ScriptFieldConverterSet&) = delete;
    ScriptFieldConverterSet& operator=(const ScriptFieldConverterSet&) = delete;

    dynamic_array<ScriptFieldConverterEntry> entries;
    ScriptFieldHandler callbackHandler = nullptr;
    ScriptFieldHandler arrayHandler = nullptr;
    ScriptFieldHandler nestedClassHandler = nullptr;
    ScriptFieldHandler nestedArrayHandler = nullptr;
    ScriptFieldConverterEntry objectReference{};
};

struct ScriptFieldCommand
{
    ScriptFieldHandler handler;
    MorlatClassField* field;
    const char* name;          // owned by the runtime
    const char* typeClassName; // name of the field type's class
    ScriptingClass* typeClass;
    int32_t typeCode; // element-type code of the field's type
    int32_t offset;   // counts the 16-byte object header, also for struct fields
    uint32_t metaFlags;
    ScriptingClass* valueClass; // the element class of array and list fields
    int32_t valueTypeCode;
    // Array commands: the element class's array converter, or the set's array-of-nested-class
    // handler (whose element name is the value class's).
    ScriptFieldHandler arrayConverter;
    int32_t nestedCount; // commands that follow and belong to this one
    uint8_t isValueType;
    ScriptingMethodPtr callback;
    uint8_t beforeSerialize;
    uint8_t afterDeserialize;
};

struct ScriptFieldCommandQueue
{
    ScriptFieldCommandQueue() noexcept;
    dynamic_array<ScriptFieldCommand> commands;
    uint8_t warned = 0; // the depth warning was logged for this queue's class
};

struct ScriptSerializationCache
{
    static constexpr int kSlotCount = 9;
    struct Slot
    {
        uint16_t key;
        ScriptFieldCommandQueue queue;
    };
    int32_t count = 0;
    Slot slots[kSlotCount];
};

struct ScriptArrayHolder
{
    MorlatArray* array; // null when there is none
    int32_t length;     // the list's element count for lists; -1: no array
};

struct ScriptFieldCursor
{
    const ScriptFieldCommand* first;
    const ScriptFieldCommand* next;
    const ScriptFieldCommand* end;
};

struct ScriptFieldTarget
{
    uint8_t isObject; // 0: the fields belong to a struct stored inline in base
    char* base;       // may be null (type trees of array elements)
    ScriptingClass* klass;
    int32_t inlineOffset; // -1 for objects
    ScriptFieldCursor* cursor;
    void* transfer;
    ScriptArrayHolder* arrayHolder; // set only while an array converter runs

    // Where a command's field lies: offsets count an object header an inline struct lacks.
    char* FieldAddress(const ScriptFieldCommand& command) const noexcept
    {
        return isObject ? base + command.offset : base + inlineOffset + command.offset - 16;
    }
};

// Registry and converter sets.
void CreateScriptFieldConverterSets() noexcept;
void DestroyScriptFieldConverterSets() noexcept;
ScriptFieldConverterSet* GetScriptFieldConverterSet(uint16_t key) noexcept;
void SetScriptFieldConverterSet(uint16_t key, ScriptFieldConverterSet* set) noexcept;

typedef void (*ScriptSerializationCacheBuilder)(ScriptingClass* klass, ScriptSerializationCache& cache,
                                                uint8_t& warned);
void RegisterScriptSerializationCacheBuilder(ScriptSerializationCacheBuilder builder) noexcept;
void UnregisterScriptSerializationCacheBuilder(ScriptSerializationCacheBuilder builder) noexcept;
void AddScriptFieldCommandQueueForKey(uint16_t key, ScriptingClass* klass, ScriptSerializationCache& cache,
                                      uint8_t& warned) noexcept;

// The class's queue for the key; null for a null script cache or an uncached key.
const ScriptFieldCommandQueue* GetScriptSerializationCache(MonoScriptCache* scriptCache, uint16_t key,
                                                           uint8_t& warned) noexcept;
void DestroyScriptSerializationCache(void* cache) noexcept;
// Appends the class's commands (depth 0, callbacks included).
void BuildScriptFieldCommands(ScriptingClass* klass, uint16_t key, const ScriptFieldConverterSet& set,
                              ScriptFieldCommandQueue& queue, uint8_t& warned) noexcept;

// Runs commands [first, end) over a target (the target's cursor is replaced by this loop's own).
void RunScriptFieldCommands(const ScriptFieldCommand* first, const ScriptFieldCommand* end, void* transfer,
                            const ScriptFieldTarget& target) noexcept;

// The array holder's rule: a holder whose length differs from `count` gets a new managed array of
// the element class with that many elements (nothing kept). A negative count is refused (false).
bool ResizeScriptArrayHolder(ScriptArrayHolder& holder, ScriptingClass* elementClass, int32_t count) noexcept;

// Targets of a holder's elements in index order: inline targets for value types, object targets
// for classes, where a null element is first replaced by a new constructed instance.
class ScriptArrayElementIterator
{
public:
    ScriptArrayElementIterator(const ScriptArrayHolder& holder, ScriptingClass* elementClass,
                               const ScriptFieldTarget& outer) noexcept;
    bool Next(ScriptFieldTarget& element) noexcept;

private:
    const ScriptArrayHolder& m_Holder;
    ScriptingClass* m_ElementClass;
    ScriptFieldTarget m_Outer;
    bool m_IsValueType;
    int32_t m_ElementSize;
    int32_t m_Index = 0;
};

// Native forms of string and reference arrays, shared with the JSON serialization. The "to
// managed" forms apply the holder's rule first (ResizeScriptArrayHolder), then fill every element.
// A null managed string gives the empty string, a null reference identifier 0.
void StringArrayFromManaged(dynamic_array<core::string>& native, const ScriptArrayHolder& holder) noexcept;
void StringArrayToManaged(const dynamic_array<core::string>& native, ScriptArrayHolder& holder,
                          ScriptingClass* elementClass) noexcept;
void PPtrArrayFromManaged(dynamic_array<int32_t>& instanceIDs, const ScriptArrayHolder& holder) noexcept;
void PPtrArrayToManaged(const dynamic_array<int32_t>& instanceIDs, ScriptingClass* fieldClass,
                        uint32_t transferOptions, ScriptArrayHolder& holder,
                        ScriptingClass* elementClass) noexcept;

// Instance identifier to managed object for a field of `fieldClass`: null for 0, for nothing
// found and for an object whose managed class is not the field's class or derived from it.
MorlatObject* InstanceIDToScriptingObject(int32_t instanceID, ScriptingClass* fieldClass,
                                          uint32_t transferOptions) noexcept;

class BinaryStreamWriter;
template <bool kSwap>
class BinaryStreamReaderT;
class PPtrRemapTransfer;
class TypeTreeGenerator;
class TypeCheckedReader;

// Transfers a managed instance's serialized fields; called after the object's native fields, only
// when the instance exists.
void TransferScriptInstance(BinaryStreamWriter& transfer, MorlatObject* instance, ScriptingClass* klass,
                            MonoScriptCache* cache) noexcept;
void TransferScriptInstance(BinaryStreamReaderT<false>& transfer, MorlatObject* instance,
                            ScriptingClass* klass, MonoScriptCache* cache) noexcept;
void TransferScriptInstance(BinaryStreamReaderT<true>& transfer, MorlatObject* instance,
                            ScriptingClass* klass, MonoScriptCache* cache) noexcept;
void TransferScriptInstance(PPtrRemapTransfer& transfer, MorlatObject* instance, ScriptingClass* klass,
                            MonoScriptCache* cache) noexcept;
void TransferScriptInstance(TypeTreeGenerator& transfer, MorlatObject* instance, ScriptingClass* klass,
                            MonoScriptCache* cache) noexcept;
void TransferScriptInstance(TypeCheckedReader& transfer, MorlatObject* instance, ScriptingClass* klass,
                            MonoScriptCache* cache) noexcept;

// Fills a converter set with the handlers of one transfer kind (ScriptFieldConverters.cpp).
void FillScriptFieldConverterSet(uint16_t key, ScriptFieldConverterSet& set) noexcept;
