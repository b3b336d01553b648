#include "Runtime/Mono/ScriptFieldCommands.h"

#include <atomic>
#include <cstring>
#include <set>

#include "Platform/morlat/Metadata.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptObjectServices.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/core/strings/StringUtility.h"
#include "Runtime/core/threads/Thread.h"
#include "Runtime/objects/Object.h"
#include "Runtime/serialize/TransferOptions.h"

ScriptFieldConverterSet::ScriptFieldConverterSet() noexcept : entries(kMemSerialization) {}

ScriptFieldCommandQueue::ScriptFieldCommandQueue() noexcept : commands(kMemDynamicArray) {}

namespace
{
dynamic_array<ScriptFieldConverterSet*>* gConverterSets = nullptr;
std::set<ScriptSerializationCacheBuilder>* gExtraBuilders = nullptr;

dynamic_array<ScriptFieldConverterSet*>& ConverterSets() noexcept
{
    if (gConverterSets == nullptr)
        gConverterSets =
            VEMRO_NEW(dynamic_array<ScriptFieldConverterSet*>, kMemSerialization)(kMemSerialization);
    return *gConverterSets;
}

// What queue building knows of one field while it decides about it.
struct ScriptFieldInfo
{
    MorlatClassField* field;
    ScriptingClass* typeClass;
    int32_t typeCode;
    ScriptingClass* valueClass;
    uint32_t attributes;
    const char* name;
    uint16_t key;
    int32_t depth;
    const ScriptFieldInfo* container; // the field that holds this one; null at the top
};

bool IsCoreLibraryClassNamed(ScriptingClass* klass, const char* name) noexcept
{
    return klass != nullptr && klass->image == morlat::GetCorlib() && std::strcmp(klass->name, name) == 0;
}

bool IsList(ScriptingClass* klass) noexcept
{
    return IsCoreLibraryClassNamed(klass, "List`1") && (klass->flags & morlat::kClassGenericInstance) != 0;
}

bool IsArrayOrList(ScriptingClass* klass) noexcept
{
    return klass != nullptr && ((klass->IsArray() && klass->rank == 1) || IsList(klass));
}

// The backing array of a list is its class's second field.
MorlatClassField* ListItemsField(ScriptingClass* listClass) noexcept
{
    void* iterator = nullptr;
    morlat_class_get_fields(listClass, &iterator);
    return morlat_class_get_fields(listClass, &iterator);
}

ScriptingClass* ElementClassOf(ScriptingClass* klass) noexcept
{
    if (klass->IsArray())
        return klass->elementClass;
    MorlatClassField* items = ListItemsField(klass);
    const MorlatType* type = morlat_field_get_type(items);
    return type != nullptr && type->klass != nullptr ? type->klass->elementClass : nullptr;
}

bool IsScriptAssemblyImage(MorlatImage* image) noexcept
{
    for (ScriptingImage* scriptImage : GetScriptingImages())
        if (scriptImage == image)
            return true;
    return false;
}

bool IsSerializableScriptClass(ScriptingClass* klass) noexcept
{
    if (klass == nullptr || (klass->flags & morlat::kClassSerializable) == 0)
        return false;
    if ((klass->flags & (morlat::kClassAbstract | morlat::kClassInterface)) != 0)
        return false;
    return klass->image != morlat::GetCorlib() && IsScriptAssemblyImage(klass->image);
}

core::string FieldDisplayName(const ScriptFieldInfo& info) noexcept
{
    ScriptingClass* declaring = morlat_field_get_parent(info.field);
    const char* namespaze = declaring != nullptr ? declaring->namespaze : "";
    const char* className = declaring != nullptr ? declaring->name : "";
    if (namespaze != nullptr && namespaze[0] != '\0')
        return FormatString("%s::%s.%s", namespaze, className, info.name);
    return FormatString("%s.%s", className, info.name);
}

void LogDepthWarning(const ScriptFieldInfo& info) noexcept
{
    core::string hierarchy;
    int32_t level = kScriptSerializationDepthLimit;
    for (const ScriptFieldInfo* at = &info; at != nullptr; at = at->container, --level)
        hierarchy += FormatString("%i: %s\n", level, FieldDisplayName(*at).c_str());
    const core::string message =
        FormatString("Serialization depth limit %i exceeded at '%s'. There may be an object composition "
                     "cycle in one or more of "
                     "your serialized classes.\n\nSerialization hierarchy:\n%s",
                     kScriptSerializationDepthLimit - 1, FieldDisplayName(info).c_str(), hierarchy.c_str());
    int32_t context = 0;
    // The script list belongs to the main thread.
    if (Thread::CurrentThreadIsMainThread())
        if (MonoScript* script = FindScriptByClass(morlat_field_get_parent(info.field)))
            context = script->GetInstanceID();
    LogMessage(message.c_str(), 0, "", __LINE__, kScriptingWarning, context, 0, nullptr);
}

bool ShouldSerializeScriptField(const ScriptFieldInfo& info, uint8_t& warned) noexcept
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    if ((info.attributes & (morlat::kFieldStatic | morlat::kFieldInitOnly | morlat::kFieldNotSerialized)) !=
        0)
        return false;
    if (IsCoreLibraryClassNamed(info.typeClass, "Dictionary`2"))
        return false;
    if (info.typeCode == morlat::kTypeClass)
    {
        ScriptingClass* delegateBase = common.multicastDelegate;
        if ((delegateBase != nullptr && ClassIsSubclassOf(info.typeClass, delegateBase, false)) ||
            (info.typeClass->flags & morlat::kClassDelegate) != 0)
            return false;
        ScriptingClass* engineObject =
            TryGetCoreScriptingClasses() != nullptr ? GetCoreScriptingClasses().object : nullptr;
        if (info.typeClass == morlat_field_get_parent(info.field) &&
            !ClassIsSubclassOf(info.typeClass, engineObject, false))
            return false;
    }
    if (info.depth >= kScriptSerializationDepthLimit &&
        (info.typeCode == morlat::kTypeClass || IsArrayOrList(info.typeClass)))
    {
        if (!warned)
        {
            LogDepthWarning(info);
            warned = 1;
        }
        return false;
    }
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.attributes & morlat::kFieldAccessMask) == morlat::kFieldPublic)
        return true;
    const CoreScriptingClasses* core = TryGetCoreScriptingClasses();
    if (core == nullptr)
        return false;
    ScriptingClass* declaring = morlat_field_get_parent(info.field);
    if (core->serializePrivateVariables != nullptr &&
        morlat_class_has_attribute(declaring, core->serializePrivateVariables))
        return true;
    return core->serializeField != nullptr && morlat_field_has_attribute(info.field, core->serializeField);
}

// The entry for a value class; null when it has none. 64-bit enums are refused with an error.
const ScriptFieldConverterEntry* FindScriptFieldConverter(ScriptingClass* valueClass,
                                                          const ScriptFieldInfo& info,
                                                          const ScriptFieldConverterSet& set) noexcept
{
    ScriptingClass* klass = valueClass;
    if (klass != nullptr && (klass->flags & morlat::kClassEnum) != 0)
    {
        klass = klass->elementClass;
        if (klass != nullptr &&
            (klass->elementTypeCode == morlat::kTypeI8 || klass->elementTypeCode == morlat::kTypeU8))
        {
            ScriptingClass* declaring = morlat_field_get_parent(info.field);
            ErrorString(FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                     klass->name, info.name, declaring != nullptr ? declaring->name : "")
                            .c_str());
            return nullptr;
        }
    }
    if (klass == nullptr)
        return nullptr;
    for (const ScriptFieldConverterEntry& entry : set.entries)
        if (entry.klass == klass)
            return &entry;
    if (klass->elementTypeCode == morlat::kTypeClass && set.objectReference.klass != nullptr &&
        ClassIsSubclassOf(klass, set.objectReference.klass, false))
        return &set.objectReference;
    return nullptr;
}

void BuildClassCommands(ScriptingClass* klass, uint16_t key, const ScriptFieldConverterSet& set,
                        ScriptFieldCommandQueue& queue, int32_t depth, bool atTop,
                        const ScriptFieldInfo* container) noexcept;

ScriptFieldCommand MakeCommand(ScriptFieldHandler handler, const ScriptFieldInfo& info,
                               uint32_t metaFlags) noexcept
{
    ScriptFieldCommand command{};
    command.handler = handler;
    command.field = info.field;
    command.name = info.name;
    command.typeClass = info.typeClass;
    command.typeClassName = info.typeClass != nullptr ? info.typeClass->name : "";
    command.typeCode = info.typeCode;
    ScriptingClass* declaring = morlat_field_get_parent(info.field);
    // Offsets count an object header, also those of struct fields, whose records do not.
    command.offset = int32_t(morlat_field_get_offset(info.field)) +
                     (declaring != nullptr && declaring->IsValueType() ? 16 : 0);
    command.metaFlags = metaFlags;
    command.valueClass = info.valueClass;
    command.valueTypeCode = info.valueClass != nullptr ? int32_t(info.valueClass->elementTypeCode) : 0;
    command.isValueType = info.typeClass != nullptr && info.typeClass->IsValueType() ? 1 : 0;
    return command;
}

// Commands of a nested class into a scratch queue; appended with their leading command unless a
// references-only queue would gain nothing from them.
void AddNestedCommands(ScriptFieldCommand lead, ScriptingClass* nestedClass, const ScriptFieldInfo& info,
                       int32_t depth, const ScriptFieldConverterSet& set,
                       ScriptFieldCommandQueue& queue) noexcept
{
    ScriptFieldCommandQueue scratch;
    scratch.warned = queue.warned;
    BuildClassCommands(nestedClass, info.key, set, scratch, depth, true, &info);
    queue.warned |= scratch.warned;
    if ((info.key & kTransferKeyOptionReferencesOnly) != 0 && scratch.commands.empty())
        return;
    lead.nestedCount = int32_t(scratch.commands.size());
    queue.commands.push_back(lead);
    for (const ScriptFieldCommand& command : scratch.commands)
        queue.commands.push_back(command);
}

void AddScriptFieldCommands(ScriptFieldInfo& info, const ScriptFieldConverterSet& set,
                            ScriptFieldCommandQueue& queue) noexcept
{
    const bool referencesOnly = (info.key & kTransferKeyOptionReferencesOnly) != 0;
    if (IsArrayOrList(info.typeClass))
    {
        ScriptingClass* element = ElementClassOf(info.typeClass);
        info.valueClass = element;
        if (element == nullptr)
            return;
        const ScriptFieldConverterEntry* entry = FindScriptFieldConverter(element, info, set);
        if (entry != nullptr && entry->arrayConverter != nullptr)
        {
            if (referencesOnly && !entry->isObjectReference)
                return;
            ScriptFieldCommand command = MakeCommand(set.arrayHandler, info, entry->metaFlags);
            command.arrayConverter = entry->arrayConverter;
            queue.commands.push_back(command);
            return;
        }
        const uint32_t code = element->elementTypeCode;
        if ((code == morlat::kTypeValueType || code == morlat::kTypeClass) &&
            IsSerializableScriptClass(element))
        {
            ScriptFieldCommand command = MakeCommand(set.arrayHandler, info, 0);
            command.arrayConverter = set.nestedArrayHandler;
            AddNestedCommands(command, element, info, info.depth + 1, set, queue);
        }
        return;
    }

    info.valueClass = info.typeClass;
    if (const ScriptFieldConverterEntry* entry = FindScriptFieldConverter(info.typeClass, info, set))
    {
        if (entry->fieldConverter == nullptr || (referencesOnly && !entry->isObjectReference))
            return;
        queue.commands.push_back(MakeCommand(entry->fieldConverter, info, entry->metaFlags));
        return;
    }
    if (info.typeClass != nullptr && (info.typeClass->flags & morlat::kClassEnum) != 0)
        return; // a refused enum is no nested class
    const bool exposedReference = info.typeCode == morlat::kTypeGenericInstance &&
                                  std::strcmp(info.typeClass->name, "ExposedReference`1") == 0;
    if (info.typeCode == morlat::kTypeValueType || info.typeCode == morlat::kTypeClass || exposedReference)
        if (IsSerializableScriptClass(info.typeClass))
            AddNestedCommands(MakeCommand(set.nestedClassHandler, info, 0), info.typeClass, info,
                              info.depth + 1, set, queue);
}

void AddSerializationCallbackCommand(ScriptingClass* klass, const ScriptFieldConverterSet& set,
                                     ScriptFieldCommandQueue& queue, bool before) noexcept
{
    const CoreScriptingClasses* core = TryGetCoreScriptingClasses();
    if (core == nullptr || core->iSerializationCallbackReceiver == nullptr ||
        !ClassIsSubclassOf(klass, core->iSerializationCallbackReceiver, true))
        return;
    ScriptingMethodPtr interfaceMethod = before ? core->onBeforeSerialize : core->onAfterDeserialize;
    if (interfaceMethod.IsNull())
        return;
    // The class's own implementation, as an instance of it would run it.
    MorlatObject* probe = morlat_object_new(klass);
    MorlatMethod* method =
        probe != nullptr ? morlat_object_get_virtual_method(probe, interfaceMethod.method) : nullptr;
    // The runtime answers with the interface's own method when the class has no implementation.
    if (method == nullptr || method == interfaceMethod.method)
        return;
    ScriptFieldCommand command{};
    command.handler = set.callbackHandler;
    command.name = "";
    command.typeClassName = "";
    command.callback.method = method;
    command.beforeSerialize = before ? 1 : 0;
    command.afterDeserialize = before ? 0 : 1;
    queue.commands.push_back(command);
}

bool IsScriptBaseClass(ScriptingClass* klass) noexcept
{
    const CoreScriptingClasses* core = TryGetCoreScriptingClasses();
    if (core != nullptr &&
        (klass == core->monoBehaviour || klass == core->scriptableObject || klass == core->object))
        return true;
    return IsCoreLibraryClassNamed(klass, "Dictionary`2");
}

void BuildClassCommands(ScriptingClass* klass, uint16_t key, const ScriptFieldConverterSet& set,
                        ScriptFieldCommandQueue& queue, int32_t depth, bool atTop,
                        const ScriptFieldInfo* container) noexcept
{
    if (klass == nullptr)
        return;
    if (atTop)
        AddSerializationCallbackCommand(klass, set, queue, true);
    ScriptingClass* parent = klass->parent;
    if (parent != nullptr && !IsScriptBaseClass(parent))
        BuildClassCommands(parent, key, set, queue, depth, false, nullptr);

    void* iterator = nullptr;
    while (MorlatClassField* field = morlat_class_get_fields(klass, &iterator))
    {
        const MorlatType* type = morlat_field_get_type(field);
        ScriptFieldInfo info{};
        info.field = field;
        info.typeClass = type != nullptr ? type->klass : nullptr;
        info.typeCode = morlat_type_get_type(type);
        info.attributes = morlat_field_get_flags(field);
        info.name = morlat_field_get_name(field);
        info.key = key;
        info.depth = depth;
        info.container = container;
        if (info.typeClass == nullptr || info.name == nullptr)
            continue;
        if (ShouldSerializeScriptField(info, queue.warned))
            AddScriptFieldCommands(info, set, queue);
    }
    if (atTop)
        AddSerializationCallbackCommand(klass, set, queue, false);
}

ScriptSerializationCache* CreateScriptSerializationCache(ScriptingClass* klass) noexcept
{
    ScriptSerializationCache* cache = VEMRO_NEW(ScriptSerializationCache, kMemSerialization)();
    uint8_t warned = 0;
    static const uint16_t kCachedKeys[] = {kTransferKeyRead, kTransferKeyWrite, kTransferKeyTypeTree,
                                           kTransferKeyRemap | kTransferKeyOptionReferencesOnly,
                                           kTransferKeyTypeChecked};
    for (uint16_t key : kCachedKeys)
        AddScriptFieldCommandQueueForKey(key, klass, *cache, warned);
    if (gExtraBuilders != nullptr)
        for (ScriptSerializationCacheBuilder builder : *gExtraBuilders)
            builder(klass, *cache, warned);
    return cache;
}
} // namespace

void CreateScriptFieldConverterSets() noexcept
{
    static const uint16_t kKeys[] = {kTransferKeyRead,     kTransferKeyReadSwapped, kTransferKeyWrite,
                                     kTransferKeyTypeTree, kTransferKeyRemap,       kTransferKeyTypeChecked};
    for (uint16_t key : kKeys)
    {
        ScriptFieldConverterSet* set = VEMRO_NEW(ScriptFieldConverterSet, kMemSerialization)();
        FillScriptFieldConverterSet(key, *set);
        ScriptFieldConverterSet* old = GetScriptFieldConverterSet(key);
        SetScriptFieldConverterSet(key, set);
        if (old != nullptr)
            VEMRO_DELETE(old, kMemSerialization);
    }
}

void DestroyScriptFieldConverterSets() noexcept
{
    if (gConverterSets == nullptr)
        return;
    for (ScriptFieldConverterSet* set : *gConverterSets)
        if (set != nullptr)
            VEMRO_DELETE(set, kMemSerialization);
    VEMRO_DELETE(gConverterSets, kMemSerialization);
    gConverterSets = nullptr;
}

ScriptFieldConverterSet* GetScriptFieldConverterSet(uint16_t key) noexcept
{
    const size_t index = key & 0xffu;
    dynamic_array<ScriptFieldConverterSet*>& sets = ConverterSets();
    return index < sets.size() ? sets[index] : nullptr;
}

void SetScriptFieldConverterSet(uint16_t key, ScriptFieldConverterSet* set) noexcept
{
    const size_t index = key & 0xffu;
    dynamic_array<ScriptFieldConverterSet*>& sets = ConverterSets();
    if (index >= sets.size())
        sets.resize_initialized(index + 1, nullptr);
    sets[index] = set;
}

void RegisterScriptSerializationCacheBuilder(ScriptSerializationCacheBuilder builder) noexcept
{
    if (gExtraBuilders == nullptr)
        gExtraBuilders = VEMRO_NEW(std::set<ScriptSerializationCacheBuilder>, kMemSerialization)();
    gExtraBuilders->insert(builder);
}

void UnregisterScriptSerializationCacheBuilder(ScriptSerializationCacheBuilder builder) noexcept
{
    if (gExtraBuilders != nullptr)
        gExtraBuilders->erase(builder);
}

void AddScriptFieldCommandQueueForKey(uint16_t key, ScriptingClass* klass, ScriptSerializationCache& cache,
                                      uint8_t& warned) noexcept
{
    const ScriptFieldConverterSet* set = GetScriptFieldConverterSet(key);
    if (set == nullptr || cache.count >= ScriptSerializationCache::kSlotCount)
        return;
    ScriptSerializationCache::Slot& slot = cache.slots[cache.count++];
    slot.key = key;
    slot.queue.warned = warned;
    BuildScriptFieldCommands(klass, key, *set, slot.queue, slot.queue.warned);
    warned = slot.queue.warned;
}

void BuildScriptFieldCommands(ScriptingClass* klass, uint16_t key, const ScriptFieldConverterSet& set,
                              ScriptFieldCommandQueue& queue, uint8_t& warned) noexcept
{
    queue.warned |= warned;
    BuildClassCommands(klass, key, set, queue, 0, true, nullptr);
    warned = queue.warned;
}

const ScriptFieldCommandQueue* GetScriptSerializationCache(MonoScriptCache* scriptCache, uint16_t key,
                                                           uint8_t& warned) noexcept
{
    (void)warned;
    if (scriptCache == nullptr)
        return nullptr;
    std::atomic_ref<void*> published(scriptCache->serializationCache);
    ScriptSerializationCache* cache =
        static_cast<ScriptSerializationCache*>(published.load(std::memory_order_acquire));
    if (cache == nullptr)
    {
        ScriptSerializationCache* fresh = CreateScriptSerializationCache(scriptCache->klass);
        void* expected = nullptr;
        if (published.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
            cache = fresh;
        else
        {
            DestroyScriptSerializationCache(fresh);
            cache = static_cast<ScriptSerializationCache*>(expected);
        }
    }
    for (int32_t i = 0; i < cache->count; ++i)
        if (cache->slots[i].key == key)
            return &cache->slots[i].queue;
    return nullptr;
}

void DestroyScriptSerializationCache(void* cache) noexcept
{
    ScriptSerializationCache* owned = static_cast<ScriptSerializationCache*>(cache);
    if (owned != nullptr)
        VEMRO_DELETE(owned, kMemSerialization);
}

void RunScriptFieldCommands(const ScriptFieldCommand* first, const ScriptFieldCommand* end, void* transfer,
                            const ScriptFieldTarget& target) noexcept
{
    ScriptFieldCursor cursor{first, first, end};
    ScriptFieldTarget own = target;
    own.cursor = &cursor;
    own.transfer = transfer;
    own.arrayHolder = nullptr;
    // Handlers change only the cursor and, for the length of their call, the array holder.
    while (cursor.next != cursor.end)
    {
        const ScriptFieldCommand* command = cursor.next;
        ++cursor.next;
        command->handler(*command, own);
    }
}

bool ResizeScriptArrayHolder(ScriptArrayHolder& holder, ScriptingClass* elementClass, int32_t count) noexcept
{
    if (count < 0)
        return false;
    if (holder.length == count && holder.array != nullptr)
        return true;
    MorlatArray* array = morlat_array_new(elementClass, uintptr_t(count));
    if (array == nullptr)
        return false;
    holder.array = array;
    holder.length = count;
    return true;
}

ScriptArrayElementIterator::ScriptArrayElementIterator(const ScriptArrayHolder& holder,
                                                       ScriptingClass* elementClass,
                                                       const ScriptFieldTarget& outer) noexcept
    : m_Holder(holder), m_ElementClass(elementClass), m_Outer(outer)
{
    m_IsValueType = elementClass != nullptr && elementClass->IsValueType();
    m_ElementSize = m_IsValueType ? int32_t(elementClass->elementSize) : int32_t(sizeof(void*));
}

bool ScriptArrayElementIterator::Next(ScriptFieldTarget& element) noexcept
{
    if (m_Holder.array == nullptr || m_Index >= m_Holder.length)
        return false;
    const int32_t index = m_Index++;
    element = m_Outer;
    element.arrayHolder = nullptr;
    element.klass = m_ElementClass;
    char* data = reinterpret_cast<char*>(m_Holder.array);
    if (m_IsValueType)
    {
        element.isObject = 0;
        element.base = data;
        element.inlineOffset = 32 + index * m_ElementSize;
        return true;
    }
    MorlatObject*& slot = *reinterpret_cast<MorlatObject**>(data + 32 + size_t(index) * sizeof(void*));
    if (slot == nullptr)
    {
        MorlatObject* fresh = morlat_object_new(m_ElementClass);
        if (fresh != nullptr)
        {
            MorlatException* exception = nullptr;
            morlat_runtime_object_init_exception(fresh, &exception);
            if (exception != nullptr)
                LogManagedException(exception, 0, nullptr);
        }
        slot = fresh;
    }
    element.isObject = 1;
    element.base = reinterpret_cast<char*>(slot);
    element.inlineOffset = -1;
    return true;
}

namespace
{
template <class E>
E& ElementAt(MorlatArray* array, int32_t index) noexcept
{
    return *reinterpret_cast<E*>(reinterpret_cast<char*>(array) + 32 + size_t(index) * sizeof(E));
}
} // namespace

void StringArrayFromManaged(dynamic_array<core::string>& native, const ScriptArrayHolder& holder) noexcept
{
    const int32_t count = holder.array != nullptr && holder.length > 0 ? holder.length : 0;
    native.resize_initialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        MorlatString* string = ElementAt<MorlatString*>(holder.array, i);
        native[size_t(i)] = string != nullptr ? ScriptingStringToCoreString(string) : core::string();
    }
}

void StringArrayToManaged(const dynamic_array<core::string>& native, ScriptArrayHolder& holder,
                          ScriptingClass* elementClass) noexcept
{
    if (!ResizeScriptArrayHolder(holder, elementClass, int32_t(native.size())))
        return;
    for (size_t i = 0; i < native.size(); ++i)
        ElementAt<MorlatString*>(holder.array, int32_t(i)) =
            morlat_string_new_len(native[i].c_str(), uint32_t(native[i].size()));
}

void PPtrArrayFromManaged(dynamic_array<int32_t>& instanceIDs, const ScriptArrayHolder& holder) noexcept
{
    const int32_t count = holder.array != nullptr && holder.length > 0 ? holder.length : 0;
    instanceIDs.resize_initialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        instanceIDs[size_t(i)] = ScriptingObjectGetInstanceID(ElementAt<MorlatObject*>(holder.array, i));
}

void PPtrArrayToManaged(const dynamic_array<int32_t>& instanceIDs, ScriptingClass* fieldClass,
                        uint32_t transferOptions, ScriptArrayHolder& holder,
                        ScriptingClass* elementClass) noexcept
{
    if (!ResizeScriptArrayHolder(holder, elementClass, int32_t(instanceIDs.size())))
        return;
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        ElementAt<MorlatObject*>(holder.array, int32_t(i)) =
            InstanceIDToScriptingObject(instanceIDs[i], fieldClass, transferOptions);
}

MorlatObject* InstanceIDToScriptingObject(int32_t instanceID, ScriptingClass* fieldClass,
                                          uint32_t transferOptions) noexcept
{
    if (instanceID == 0)
        return nullptr;
    Object* object = InstanceIDToObjectForLoad(instanceID, (transferOptions & kReadOnLoadingThread) != 0);
    if (object == nullptr)
        return nullptr;
    MorlatObject* twin = ScriptingWrapperFor(object);
    // A reference field never holds an object of another class, whatever the data named.
    if (twin == nullptr ||
        (fieldClass != nullptr && !ClassIsSubclassOf(morlat_object_get_class(twin), fieldClass, true)))
        return nullptr;
    return twin;
}
