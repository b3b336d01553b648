// The handlers of script field commands for each transfer kind: the fixed ones every converter set
// has (serialization callbacks, arrays and lists, nested classes, arrays of nested classes), the
// converters of the built-in value types, strings, and engine object references.
//
// One value shape binds all kinds: the binary kinds move exactly the bytes the shape lists, the
// type-tree generator describes it, the converting reader looks it up by name. Leaf values are
// read and written in place in managed memory.
#include <cstring>
#include <type_traits>

#include "Platform/morlat/Array.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Mono/CoreScriptingClasses.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/ScriptFieldCommands.h"
#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingExceptions.h"
#include "Runtime/Mono/ScriptingInvocation.h"
#include "Runtime/Mono/ScriptingStringConversion.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/objects/ModuleInterfaces.h"
#include "Runtime/serialize/BinaryStreamReader.h"
#include "Runtime/serialize/BinaryStreamWriter.h"
#include "Runtime/serialize/JsonTransferReader.h"
#include "Runtime/serialize/JsonTransferWriter.h"
#include "Runtime/serialize/MathTransfers.h"
#include "Runtime/serialize/PPtrRemapTransfer.h"
#include "Runtime/serialize/TypeCheckedReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"

namespace
{
template <class T>
constexpr uint16_t kKeyOf = 0;
template <>
constexpr uint16_t kKeyOf<BinaryStreamReaderT<false>> = kTransferKeyRead;
template <>
constexpr uint16_t kKeyOf<BinaryStreamReaderT<true>> = kTransferKeyReadSwapped;
template <>
constexpr uint16_t kKeyOf<BinaryStreamWriter> = kTransferKeyWrite;
template <>
constexpr uint16_t kKeyOf<TypeCheckedReader> = kTransferKeyTypeChecked;
template <>
constexpr uint16_t kKeyOf<TypeTreeGenerator> = kTransferKeyTypeTree;
template <>
constexpr uint16_t kKeyOf<PPtrRemapTransfer> = kTransferKeyRemap | kTransferKeyOptionReferencesOnly;
template <>
constexpr uint16_t kKeyOf<JsonTransferReader> = kTransferKeyJsonRead;
template <>
constexpr uint16_t kKeyOf<JsonTransferWriter> = kTransferKeyJsonWrite;

template <class T>
constexpr bool kIsBinaryReader =
    std::is_same_v<T, BinaryStreamReaderT<false>> || std::is_same_v<T, BinaryStreamReaderT<true>>;
template <class T>
constexpr bool kIsReadingKind =
    kIsBinaryReader<T> || std::is_same_v<T, TypeCheckedReader> || std::is_same_v<T, JsonTransferReader>;
template <class T>
constexpr bool kIsWritingKind =
    std::is_same_v<T, BinaryStreamWriter> || std::is_same_v<T, JsonTransferWriter>;

MorlatArray* NewArray(ScriptingClass* elementClass, int32_t length) noexcept
{
    return morlat_array_new(elementClass, uintptr_t(length));
}

char* ArrayData(MorlatArray* array) noexcept
{
    return reinterpret_cast<char*>(array) + 32;
}

MorlatObject* NewConstructed(ScriptingClass* klass) noexcept
{
    MorlatObject* object = morlat_object_new(klass);
    if (object != nullptr)
    {
        MorlatException* exception = nullptr;
        morlat_runtime_object_init_exception(object, &exception);
        if (exception != nullptr)
            LogManagedException(exception, 0, nullptr);
    }
    return object;
}

// Bytes a binary reader still has: element counts of the data must fit in them before any managed
// array is made. A count that does not fit (or a negative one) puts the reader past its end, so the
// object read reports the damage and the field keeps what it held.
template <class T>
bool AcceptStoredCount(T& transfer, int32_t count, size_t minimumElementSize) noexcept
{
    CachedBlockReader& cache = transfer.GetCachedReader();
    const size_t position = cache.GetPosition();
    const size_t maximum = cache.GetMaximumPosition();
    const size_t left = !cache.IsOutOfBounds() && maximum > position ? maximum - position : 0;
    if (count >= 0 && !cache.IsOutOfBounds() &&
        size_t(count) <= left / (minimumElementSize ? minimumElementSize : 1))
        return true;
    cache.SetPosition(maximum + 1);
    return false;
}

// An array field whose data is absent or refused keeps what it held, a null array or list included:
// the holder says that no array was read, so nothing is stored back.
void NothingRead(ScriptArrayHolder& holder) noexcept
{
    holder = {nullptr, -1};
}

// ---- value shapes ------------------------------------------------------------------------------

enum ArrayAlign
{
    kArrayAlignNone,
    kArrayAlignAfterVector,
    kArrayAlignInsideAndAfter,
};

template <class P, bool kAlign, ArrayAlign kArray>
struct PrimitiveShape
{
    static constexpr size_t kSize = sizeof(P);
    static constexpr bool kComposite = false;
    static constexpr bool kBlockCopy = true;
    static constexpr bool kAlignAfter = kAlign;
    static constexpr ArrayAlign kArrayAlign = kArray;
    typedef P JsonType;
    static const char* TypeName() noexcept { return GetTransferTypeString<P>(); }

    template <class T>
    static void Transfer(T& transfer, char* address, const char* name, uint32_t metaFlags) noexcept
    {
        transfer.Transfer(*reinterpret_cast<P*>(address), name, metaFlags);
    }
    static void ReadStored(TypeCheckedReader& reader, char* address) noexcept
    {
        *reinterpret_cast<P*>(address) = reader.ReadStoredValue<P>();
    }
};

// A composite value described by a field view of the engine's math types.
template <class Native, class View, uint32_t kExtraMeta, bool kBlock = true, class JsonNative = Native>
struct CompositeShape
{
    // The JSON kinds visit the engine type itself: its members are objects of their own there.
    typedef JsonNative JsonType;
    static_assert(sizeof(JsonNative) == sizeof(Native), "the JSON form reads the managed bytes in place");
    static constexpr size_t kSize = sizeof(Native);
    static constexpr bool kComposite = true;
    static constexpr bool kBlockCopy = kBlock;
    static constexpr bool kAlignAfter = false;
    static constexpr ArrayAlign kArrayAlign = kArrayAlignNone;
    static const char* TypeName() noexcept { return View::GetTypeString(); }

    template <class T>
    static void Transfer(T& transfer, char* address, const char* name, uint32_t metaFlags) noexcept
    {
        View view{*reinterpret_cast<Native*>(address)};
        if constexpr (std::is_same_v<T, TypeCheckedReader>)
        {
            // Any stored type name matches: the children are looked up by name.
            ConversionFunction conversion = nullptr;
            if (transfer.BeginTransfer(name, View::GetTypeString(), &conversion,
                                       TypeCheckedReader::kIgnoreStoredTypeName) ==
                TypeCheckedReader::kNotStored)
                return;
            view.Transfer(transfer);
            transfer.EndTransfer();
        }
        else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
        {
            transfer.BeginTransfer(name, View::GetTypeString(), address, metaFlags | kExtraMeta);
            view.Transfer(transfer);
            transfer.EndTransfer();
        }
        else
            view.Transfer(transfer);
    }
    static void ReadStored(TypeCheckedReader& reader, char* address) noexcept
    {
        View view{*reinterpret_cast<Native*>(address)};
        view.Transfer(reader);
    }
};

// Only the identifier of a property name is stored, under the type name of a string.
struct PropertyNameField
{
    int32_t& value;
    static const char* GetTypeString() noexcept { return "string"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(value, "id");
        transfer.Align();
    }
};

// A property name's JSON form: an object whose one member is its identifier.
struct JsonPropertyName
{
    int32_t id;
    static const char* GetTypeString() noexcept { return "string"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        transfer.Transfer(id, "id");
    }
};

typedef PrimitiveShape<int32_t, false, kArrayAlignNone> Int32Shape;
typedef PrimitiveShape<uint8_t, true, kArrayAlignInsideAndAfter> ByteShape; // Boolean and Byte
typedef PrimitiveShape<float, false, kArrayAlignNone> SingleShape;
typedef PrimitiveShape<int16_t, true, kArrayAlignAfterVector> Int16Shape;
typedef PrimitiveShape<int64_t, false, kArrayAlignNone> Int64Shape;
typedef PrimitiveShape<uint16_t, true, kArrayAlignAfterVector> UInt16Shape; // Char and UInt16
typedef PrimitiveShape<int8_t, true, kArrayAlignAfterVector> SByteShape;
typedef PrimitiveShape<uint32_t, false, kArrayAlignNone> UInt32Shape;
typedef PrimitiveShape<uint64_t, false, kArrayAlignNone> UInt64Shape;
typedef PrimitiveShape<double, false, kArrayAlignNone> DoubleShape;
typedef CompositeShape<Vector3f, Vector3fField, kJsonVectorValue> Vector3Shape;
typedef CompositeShape<Vector2f, Vector2fField, kJsonVectorValue> Vector2Shape;
typedef CompositeShape<Quaternionf, QuaternionfField, kJsonVectorValue> QuaternionShape;
typedef CompositeShape<ColorRGBAf, ColorRGBAfField, kJsonVectorValue> ColorShape;
typedef CompositeShape<AABB, AABBField, 0> BoundsShape;
typedef CompositeShape<Vector4f, Vector4fField, kJsonVectorValue> Vector4Shape;
typedef CompositeShape<Rectf, RectfField, 0> RectShape;
typedef CompositeShape<Matrix4x4f, Matrix4x4fField, 0, false> MatrixShape; // stored row by row
typedef CompositeShape<ColorRGBA32, ColorRGBA32Field, 0> Color32Shape;
typedef CompositeShape<uint32_t, BitFieldField, 0, true, BitField> LayerMaskShape;
typedef CompositeShape<int32_t, PropertyNameField, 0, true, JsonPropertyName> PropertyNameShape;

// Type trees are made without an instance for array elements: their fields have no memory, and
// the generator only takes their addresses.
char* LeafAddress(const ScriptFieldCommand& command, const ScriptFieldTarget& target) noexcept
{
    alignas(16) static thread_local char scratch[64];
    return target.base != nullptr ? target.FieldAddress(command) : scratch;
}

template <class T, class Shape>
void LeafField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if constexpr (std::is_same_v<T, PPtrRemapTransfer>)
        return;
    else
    {
        T& transfer = *static_cast<T*>(target.transfer);
        Shape::Transfer(transfer, LeafAddress(command, target), command.name, command.metaFlags);
        if constexpr (Shape::kAlignAfter)
            transfer.Align();
    }
}

template <class T, class Shape>
void LeafArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if constexpr (std::is_same_v<T, PPtrRemapTransfer>)
        return;
    else
    {
        T& transfer = *static_cast<T*>(target.transfer);
        ScriptArrayHolder& holder = *target.arrayHolder;
        ScriptingClass* elementClass = command.valueClass;
        constexpr size_t kSize = Shape::kSize;
        if constexpr (kIsBinaryReader<T>)
        {
            int32_t count = 0;
            transfer.Transfer(count, "size");
            if (!AcceptStoredCount(transfer, count, kSize) ||
                !ResizeScriptArrayHolder(holder, elementClass, count))
                return NothingRead(holder);
            char* data = ArrayData(holder.array);
            if (Shape::kBlockCopy && std::is_same_v<T, BinaryStreamReaderT<false>>)
                transfer.ReadDirect(data, size_t(count) * kSize);
            else
                for (int32_t i = 0; i < count; ++i)
                    Shape::Transfer(transfer, data + size_t(i) * kSize, "data", 0);
            if (Shape::kArrayAlign == kArrayAlignInsideAndAfter)
                transfer.Align();
        }
        else if constexpr (std::is_same_v<T, BinaryStreamWriter>)
        {
            int32_t count = holder.length;
            transfer.Transfer(count, "size");
            char* data = ArrayData(holder.array);
            if (Shape::kBlockCopy)
                transfer.GetCachedWriter().WriteLarge(data, size_t(count) * kSize);
            else
                for (int32_t i = 0; i < count; ++i)
                    Shape::Transfer(transfer, data + size_t(i) * kSize, "data", 0);
            if (Shape::kArrayAlign == kArrayAlignInsideAndAfter)
                transfer.Align();
        }
        else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
        {
            char* field = target.base != nullptr ? target.FieldAddress(command) : nullptr;
            transfer.BeginTransfer(command.name, "vector", field, command.metaFlags);
            int32_t count = 0;
            transfer.BeginArrayTransfer("Array", "Array", count, 0);
            alignas(16) char element[64] = {};
            Shape::Transfer(transfer, element, "data", 0);
            transfer.EndArrayTransfer();
            if (Shape::kArrayAlign == kArrayAlignInsideAndAfter)
                transfer.Align();
            transfer.EndTransfer();
        }
        else // TypeCheckedReader
        {
            ConversionFunction conversion = nullptr;
            if (transfer.BeginTransfer(command.name, "vector", &conversion,
                                       TypeCheckedReader::kIgnoreStoredTypeName) ==
                TypeCheckedReader::kNotStored)
                return NothingRead(holder);
            int32_t count = 0;
            if (transfer.BeginArrayTransfer("Array", "Array", count) == TypeCheckedReader::kNotStored)
            {
                transfer.EndTransfer();
                return NothingRead(holder);
            }
            count = transfer.BoundElementCount(count);
            if (ResizeScriptArrayHolder(holder, elementClass, count) && count != 0)
            {
                char* data = ArrayData(holder.array);
                const int result =
                    transfer.BeginTransfer("data", Shape::TypeName(), &conversion,
                                           Shape::kComposite ? TypeCheckedReader::kIgnoreStoredTypeName : 0);
                transfer.RestartArrayElements();
                if (result == TypeCheckedReader::kFastPathMatch)
                {
                    // Elements of one fixed size: each is found by its index, not by a lookup.
                    const size_t first = transfer.GetCurrentPosition();
                    const size_t size = size_t(transfer.GetCurrentStoredNode().ByteSize());
                    for (int32_t i = 0; i < count; ++i)
                    {
                        transfer.MoveCurrentTo(first + size_t(i) * size);
                        Shape::ReadStored(transfer, data + size_t(i) * kSize);
                    }
                    transfer.EndTransfer();
                }
                else if (result != TypeCheckedReader::kNotStored)
                {
                    transfer.EndTransfer();
                    for (int32_t i = 0; i < count; ++i)
                        Shape::Transfer(transfer, data + size_t(i) * kSize, "data", 0);
                }
            }
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        if (Shape::kArrayAlign != kArrayAlignNone)
            transfer.Align();
    }
}

// ---- strings -----------------------------------------------------------------------------------

MorlatString* NewManagedString(const core::string& text) noexcept
{
    return morlat_string_new_len(text.c_str(), uint32_t(text.size()));
}

// The bytes only pass through on their way to a managed string: one buffer per thread, and a
// length the data cannot hold reads as an empty string (with the reader past its end).
template <class T>
MorlatString* ReadBinaryString(T& transfer) noexcept
{
    static thread_local dynamic_array<char> buffer(kMemTempAlloc);
    int32_t length = 0;
    transfer.Transfer(length, "size");
    if (!AcceptStoredCount(transfer, length, 1))
        length = 0;
    buffer.resize_uninitialized(size_t(length));
    if (length != 0)
        transfer.ReadDirect(buffer.data(), size_t(length));
    transfer.Align();
    return morlat_string_new_len(buffer.data(), uint32_t(length));
}

template <class T>
void StringField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if constexpr (!std::is_same_v<T, PPtrRemapTransfer>)
    {
        T& transfer = *static_cast<T*>(target.transfer);
        MorlatString** slot =
            target.base != nullptr ? reinterpret_cast<MorlatString**>(target.FieldAddress(command)) : nullptr;
        core::string text;
        if constexpr (std::is_same_v<T, BinaryStreamWriter>)
        {
            if (slot != nullptr && *slot != nullptr)
                text = ScriptingStringToCoreString(*slot);
            transfer.Transfer(text, command.name, command.metaFlags);
        }
        else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
            transfer.Transfer(text, command.name, command.metaFlags);
        else if constexpr (kIsBinaryReader<T>)
        {
            if (MorlatString* string = ReadBinaryString(transfer); slot != nullptr)
                *slot = string;
        }
        else
        {
            // Stored only when the data has the field (read, or converted from another type).
            ConversionFunction conversion = nullptr;
            const int result = transfer.BeginTransfer(command.name, "string", &conversion, 0);
            if (result == TypeCheckedReader::kNotStored)
                return;
            bool present = true;
            if (result > 0)
            {
                transfer.EndTransfer();
                transfer.Transfer(text, command.name, command.metaFlags);
            }
            else
            {
                if (conversion != nullptr)
                    conversion(&text, transfer);
                else
                    present = false;
                transfer.EndTransfer();
            }
            if (present && slot != nullptr)
                *slot = NewManagedString(text);
        }
    }
}

template <class T>
void StringArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if constexpr (!std::is_same_v<T, PPtrRemapTransfer>)
    {
        T& transfer = *static_cast<T*>(target.transfer);
        ScriptArrayHolder& holder = *target.arrayHolder;
        auto element = [&holder](int32_t i) -> MorlatString*&
        { return *reinterpret_cast<MorlatString**>(ArrayData(holder.array) + size_t(i) * sizeof(void*)); };
        if constexpr (kIsBinaryReader<T>)
        {
            int32_t count = 0;
            transfer.Transfer(count, "size");
            if (!AcceptStoredCount(transfer, count, 4) ||
                !ResizeScriptArrayHolder(holder, command.valueClass, count))
                return NothingRead(holder);
            for (int32_t i = 0; i < count; ++i)
                element(i) = ReadBinaryString(transfer);
        }
        else if constexpr (std::is_same_v<T, BinaryStreamWriter>)
        {
            dynamic_array<core::string> native(kMemTempAlloc);
            StringArrayFromManaged(native, holder);
            transfer.Transfer(native, command.name);
        }
        else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
        {
            transfer.BeginTransfer(command.name, "vector", nullptr, command.metaFlags);
            int32_t count = 0;
            transfer.BeginArrayTransfer("Array", "Array", count, 0);
            core::string text;
            transfer.Transfer(text, "data");
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else
        {
            ConversionFunction conversion = nullptr;
            if (transfer.BeginTransfer(command.name, "vector", &conversion,
                                       TypeCheckedReader::kIgnoreStoredTypeName) ==
                TypeCheckedReader::kNotStored)
                return NothingRead(holder);
            int32_t count = 0;
            if (transfer.BeginArrayTransfer("Array", "Array", count) != TypeCheckedReader::kNotStored)
            {
                count = transfer.BoundElementCount(count);
                dynamic_array<core::string> native(kMemTempAlloc);
                native.resize_initialized(size_t(count));
                for (core::string& text : native)
                    transfer.Transfer(text, "data");
                transfer.EndArrayTransfer();
                StringArrayToManaged(native, holder, command.valueClass);
            }
            else
                NothingRead(holder);
            transfer.EndTransfer();
        }
    }
}

// ---- engine object references -----------------------------------------------------------------

// "PPtr<$" + the class name + ">", in an engine string: class names have no length limit.
core::string ScriptPPtrTypeName(ScriptingClass* klass) noexcept
{
    core::string name("PPtr<$");
    if (klass != nullptr && klass->name != nullptr)
        name += klass->name;
    name += ">";
    return name;
}

template <class T>
void TransferPPtrPairTree(T& transfer, const char* name, const char* typeName, void* address,
                          uint32_t metaFlags) noexcept
{
    transfer.BeginTransfer(name, typeName, address, metaFlags);
    int32_t fileID = 0;
    int64_t pathID = 0;
    transfer.Transfer(fileID, "m_FileID", kInternalField);
    transfer.Transfer(pathID, "m_PathID", kInternalField);
    transfer.EndTransfer();
}

// The instance identifier of a stored reference the converting reader finds; false when absent.
bool ReadCheckedPPtr(TypeCheckedReader& reader, const char* name, int32_t& instanceID) noexcept
{
    ConversionFunction conversion = nullptr;
    if (reader.BeginTransfer(name, "PPtr<$>", &conversion, TypeCheckedReader::kIgnoreStoredTypeName) ==
        TypeCheckedReader::kNotStored)
        return false;
    int32_t fileID = 0;
    int64_t pathID = 0;
    reader.Transfer(fileID, "m_FileID", kInternalField);
    reader.Transfer(pathID, "m_PathID", kInternalField);
    reader.EndTransfer();
    const PPtrConversion& convert = reader.GetPPtrConversion();
    if ((reader.GetFlags() & kFileForm) == 0)
        instanceID = fileID;
    else
        instanceID = convert.localToInstanceID != nullptr
                         ? convert.localToInstanceID(convert.context, fileID, pathID)
                         : 0;
    return true;
}

template <class T>
void PPtrField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    MorlatObject** slot =
        target.base != nullptr ? reinterpret_cast<MorlatObject**>(target.FieldAddress(command)) : nullptr;
    if constexpr (std::is_same_v<T, TypeTreeGenerator>)
    {
        const core::string typeName = ScriptPPtrTypeName(command.valueClass);
        TransferPPtrPairTree(transfer, command.name, typeName.c_str(), slot, command.metaFlags);
    }
    else if constexpr (std::is_same_v<T, TypeCheckedReader>)
    {
        int32_t instanceID = 0;
        if (ReadCheckedPPtr(transfer, command.name, instanceID) && slot != nullptr)
            *slot = InstanceIDToScriptingObject(instanceID, command.valueClass, transfer.GetFlags());
    }
    else
    {
        PPtr<Object> pointer(slot != nullptr ? ScriptingObjectGetInstanceID(*slot) : 0);
        transfer.Transfer(pointer, command.name, command.metaFlags);
        // The remap stores the re-resolved object whether or not it writes identifiers back, so a
        // twin whose engine object is gone becomes null.
        if constexpr (kIsReadingKind<T> || std::is_same_v<T, PPtrRemapTransfer>)
            if (slot != nullptr)
                *slot = InstanceIDToScriptingObject(pointer.GetInstanceID(), command.valueClass,
                                                    transfer.GetFlags());
    }
}

template <class T>
void PPtrArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    ScriptArrayHolder& holder = *target.arrayHolder;
    auto element = [&holder](int32_t i) -> MorlatObject*&
    { return *reinterpret_cast<MorlatObject**>(ArrayData(holder.array) + size_t(i) * sizeof(void*)); };
    if constexpr (kIsBinaryReader<T>)
    {
        int32_t count = 0;
        transfer.Transfer(count, "size");
        if (!AcceptStoredCount(transfer, count, 12) ||
            !ResizeScriptArrayHolder(holder, command.valueClass, count))
            return NothingRead(holder);
        for (int32_t i = 0; i < count; ++i)
        {
            PPtr<Object> pointer;
            transfer.Transfer(pointer, "data");
            element(i) =
                InstanceIDToScriptingObject(pointer.GetInstanceID(), command.valueClass, transfer.GetFlags());
        }
    }
    else if constexpr (std::is_same_v<T, BinaryStreamWriter>)
    {
        dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
        PPtrArrayFromManaged(instanceIDs, holder);
        int32_t count = int32_t(instanceIDs.size());
        transfer.Transfer(count, "size");
        for (int32_t instanceID : instanceIDs)
        {
            PPtr<Object> pointer(instanceID);
            transfer.Transfer(pointer, "data");
        }
    }
    else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
    {
        transfer.BeginTransfer(command.name, "vector", nullptr, command.metaFlags);
        int32_t count = 0;
        transfer.BeginArrayTransfer("Array", "Array", count, 0);
        const core::string typeName = ScriptPPtrTypeName(command.valueClass);
        TransferPPtrPairTree(transfer, "data", typeName.c_str(), nullptr, 0);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<T, TypeCheckedReader>)
    {
        ConversionFunction conversion = nullptr;
        if (transfer.BeginTransfer(command.name, "vector", &conversion,
                                   TypeCheckedReader::kIgnoreStoredTypeName) == TypeCheckedReader::kNotStored)
            return NothingRead(holder);
        int32_t count = 0;
        if (transfer.BeginArrayTransfer("Array", "Array", count) != TypeCheckedReader::kNotStored)
        {
            count = transfer.BoundElementCount(count);
            dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
            instanceIDs.resize_initialized(size_t(count), 0);
            for (int32_t& instanceID : instanceIDs)
                ReadCheckedPPtr(transfer, "data", instanceID);
            transfer.EndArrayTransfer();
            PPtrArrayToManaged(instanceIDs, command.valueClass, transfer.GetFlags(), holder,
                               command.valueClass);
        }
        else
            NothingRead(holder);
        transfer.EndTransfer();
    }
    else // remap: one push of the command's flags for all elements
    {
        if (command.metaFlags != 0)
            transfer.PushMetaFlag(command.metaFlags);
        for (int32_t i = 0; i < holder.length; ++i)
        {
            PPtr<Object> pointer(ScriptingObjectGetInstanceID(element(i)));
            transfer.Transfer(pointer, "data");
            element(i) =
                InstanceIDToScriptingObject(pointer.GetInstanceID(), command.valueClass, transfer.GetFlags());
        }
        if (command.metaFlags != 0)
            transfer.PopMetaFlag();
    }
}

// ---- the fixed handlers ------------------------------------------------------------------------

template <class T>
void CallbackCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    // An in-memory copy of objects sets 0x80 on its reading and remapping transfers.
    const bool copying = (transfer.GetFlags() & kCloneTransfer) != 0;
    bool run = false;
    if constexpr (kIsReadingKind<T>)
        run = command.afterDeserialize && !copying;
    else if constexpr (kIsWritingKind<T>)
        run = command.beforeSerialize && !copying;
    else if constexpr (std::is_same_v<T, PPtrRemapTransfer>)
        run = command.beforeSerialize ? !copying : transfer.IsWritingBack();
    if (!run || target.base == nullptr)
        return;
    ScriptingMethodPtr method = command.callback;
    MorlatException* exception = nullptr;
    if (target.isObject)
    {
        ScriptingInvocation invocation(reinterpret_cast<MorlatObject*>(target.base), method);
        invocation.Invoke(&exception);
    }
    else
    {
        ScriptingInvocation invocation(static_cast<void*>(target.base + target.inlineOffset), method);
        invocation.Invoke(&exception);
    }
}

// Where an array or list field keeps its array, for one handler call.
struct ScriptArrayAccess
{
    bool isList = false;
    MorlatArray** arraySlot = nullptr; // the field itself, or the list's backing-array field
    int32_t* countSlot = nullptr;      // lists: the element count right after the array reference
    MorlatObject** listSlot = nullptr;
    MorlatObject* list = nullptr;
};

ScriptArrayAccess InitScriptArrayAccess(const ScriptFieldCommand& command,
                                        const ScriptFieldTarget& target) noexcept
{
    ScriptArrayAccess access;
    if (target.base == nullptr)
        return access;
    char* field = target.FieldAddress(command);
    access.isList = command.typeClass != nullptr && !command.typeClass->IsArray();
    if (!access.isList)
    {
        access.arraySlot = reinterpret_cast<MorlatArray**>(field);
        return access;
    }
    access.listSlot = reinterpret_cast<MorlatObject**>(field);
    access.list = *access.listSlot;
    if (access.list == nullptr)
        access.list = NewConstructed(command.typeClass);
    if (access.list == nullptr)
        return access;
    void* iterator = nullptr;
    morlat_class_get_fields(command.typeClass, &iterator);
    MorlatClassField* items = morlat_class_get_fields(command.typeClass, &iterator);
    if (items == nullptr)
        return access;
    char* base = reinterpret_cast<char*>(access.list) + morlat_field_get_offset(items);
    access.arraySlot = reinterpret_cast<MorlatArray**>(base);
    access.countSlot = reinterpret_cast<int32_t*>(base + sizeof(void*));
    return access;
}

ScriptArrayHolder GetScriptArray(const ScriptArrayAccess& access) noexcept
{
    if (access.arraySlot == nullptr || *access.arraySlot == nullptr)
        return {nullptr, -1};
    MorlatArray* array = *access.arraySlot;
    return {array, access.isList ? *access.countSlot : array->get_Length()};
}

void SetScriptArray(const ScriptArrayAccess& access, const ScriptArrayHolder& holder) noexcept
{
    if (access.arraySlot == nullptr)
        return;
    *access.arraySlot = holder.array;
    if (access.isList)
    {
        *access.countSlot = holder.length;
        *access.listSlot = access.list;
    }
}

template <class T>
void ArrayCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    const ScriptArrayAccess access = InitScriptArrayAccess(command, target);
    ScriptArrayHolder holder =
        target.base != nullptr ? GetScriptArray(access) : ScriptArrayHolder{nullptr, -1};
    bool storeBack = kIsReadingKind<T>;
    if constexpr (kIsWritingKind<T> || std::is_same_v<T, PPtrRemapTransfer>)
        if (holder.array == nullptr)
            holder = {NewArray(command.valueClass, 0), 0};
    if constexpr (std::is_same_v<T, PPtrRemapTransfer>)
        storeBack = transfer.IsWritingBack();
    target.arrayHolder = &holder;
    command.arrayConverter(command, target);
    target.arrayHolder = nullptr;
    if (storeBack && holder.length != -1)
        SetScriptArray(access, holder);
}

struct NestedRange
{
    const ScriptFieldCommand* first;
    const ScriptFieldCommand* end;
};

NestedRange TakeNestedCommands(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    NestedRange range{target.cursor->next, target.cursor->next + command.nestedCount};
    target.cursor->next = range.end;
    return range;
}

ScriptFieldTarget PrepareNestedTarget(const ScriptFieldCommand& command,
                                      const ScriptFieldTarget& target) noexcept
{
    ScriptFieldTarget nested = target;
    nested.klass = command.typeClass;
    nested.arrayHolder = nullptr;
    if (target.base != nullptr && !command.isValueType)
    {
        MorlatObject** slot = reinterpret_cast<MorlatObject**>(target.FieldAddress(command));
        if (*slot == nullptr)
            *slot = NewConstructed(command.typeClass);
        nested.isObject = 1;
        nested.base = reinterpret_cast<char*>(*slot);
        nested.inlineOffset = -1;
    }
    else if (target.base != nullptr)
    {
        nested.isObject = 0;
        nested.inlineOffset = target.isObject ? command.offset : target.inlineOffset + command.offset - 16;
    }
    else
    {
        nested.isObject = 1;
        nested.base =
            command.isValueType ? reinterpret_cast<char*>(morlat_object_new(command.typeClass)) : nullptr;
        nested.inlineOffset = -1;
    }
    return nested;
}

template <class T>
void NestedClassCommand(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    const ScriptFieldTarget nested = PrepareNestedTarget(command, target);
    const NestedRange range = TakeNestedCommands(command, target);
    if constexpr (std::is_same_v<T, TypeCheckedReader>)
    {
        ConversionFunction conversion = nullptr;
        if (transfer.BeginTransfer(command.name, command.typeClassName, &conversion,
                                   TypeCheckedReader::kIgnoreStoredTypeName) == TypeCheckedReader::kNotStored)
            return;
        RunScriptFieldCommands(range.first, range.end, &transfer, nested);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
    {
        transfer.BeginTransfer(command.name, command.typeClassName,
                               target.base != nullptr ? target.FieldAddress(command) : nullptr,
                               command.metaFlags);
        RunScriptFieldCommands(range.first, range.end, &transfer, nested);
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<T, PPtrRemapTransfer>)
    {
        if (command.metaFlags != 0)
            transfer.PushMetaFlag(command.metaFlags);
        RunScriptFieldCommands(range.first, range.end, &transfer, nested);
        if (command.metaFlags != 0)
            transfer.PopMetaFlag();
    }
    else
        RunScriptFieldCommands(range.first, range.end, &transfer, nested);
}

void RunOnElements(const NestedRange& range, void* transfer, const ScriptArrayHolder& holder,
                   ScriptingClass* elementClass, const ScriptFieldTarget& target) noexcept
{
    ScriptArrayElementIterator elements(holder, elementClass, target);
    ScriptFieldTarget element;
    while (elements.Next(element))
        RunScriptFieldCommands(range.first, range.end, transfer, element);
}

template <class T>
void NestedArrayConverter(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    ScriptArrayHolder& holder = *target.arrayHolder;
    ScriptingClass* elementClass = command.valueClass;
    const NestedRange range = TakeNestedCommands(command, target);
    const char* elementName = elementClass != nullptr ? elementClass->name : "Generic Mono";
    if constexpr (kIsBinaryReader<T>)
    {
        int32_t count = 0;
        transfer.Transfer(count, "size");
        if (!AcceptStoredCount(transfer, count, 1) || !ResizeScriptArrayHolder(holder, elementClass, count))
            return NothingRead(holder);
        RunOnElements(range, &transfer, holder, elementClass, target);
    }
    else if constexpr (std::is_same_v<T, BinaryStreamWriter>)
    {
        int32_t count = holder.length;
        transfer.Transfer(count, "size");
        RunOnElements(range, &transfer, holder, elementClass, target);
    }
    else if constexpr (std::is_same_v<T, TypeCheckedReader>)
    {
        ConversionFunction conversion = nullptr;
        if (transfer.BeginTransfer(command.name, elementName, &conversion,
                                   TypeCheckedReader::kIgnoreStoredTypeName) == TypeCheckedReader::kNotStored)
            return NothingRead(holder);
        int32_t count = 0;
        if (transfer.BeginArrayTransfer("Array", "Array", count) == TypeCheckedReader::kNotStored)
        {
            transfer.EndTransfer();
            return NothingRead(holder);
        }
        count = transfer.BoundElementCount(count);
        if (ResizeScriptArrayHolder(holder, elementClass, count) && count != 0)
        {
            const int result = transfer.BeginTransfer("data", elementName, &conversion,
                                                      TypeCheckedReader::kIgnoreStoredTypeName);
            transfer.RestartArrayElements();
            ScriptArrayElementIterator elements(holder, elementClass, target);
            ScriptFieldTarget element;
            if (result == TypeCheckedReader::kFastPathMatch)
            {
                const size_t first = transfer.GetCurrentPosition();
                const size_t size = size_t(transfer.GetCurrentStoredNode().ByteSize());
                for (int32_t i = 0; elements.Next(element); ++i)
                {
                    transfer.MoveCurrentTo(first + size_t(i) * size);
                    RunScriptFieldCommands(range.first, range.end, &transfer, element);
                }
                transfer.EndTransfer();
            }
            else
            {
                if (result != TypeCheckedReader::kNotStored)
                    transfer.EndTransfer();
                while (elements.Next(element))
                {
                    if (transfer.BeginTransfer("data", elementName, &conversion,
                                               TypeCheckedReader::kIgnoreStoredTypeName) ==
                        TypeCheckedReader::kNotStored)
                        continue;
                    RunScriptFieldCommands(range.first, range.end, &transfer, element);
                    transfer.EndTransfer();
                }
            }
        }
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
    {
        transfer.BeginTransfer(command.name, elementName,
                               target.base != nullptr ? target.FieldAddress(command) : nullptr,
                               command.metaFlags);
        int32_t count = 0;
        transfer.BeginArrayTransfer("Array", "Array", count, 0);
        transfer.BeginTransfer("data", elementName, nullptr, 0);
        ScriptFieldTarget element = target;
        element.isObject = elementClass != nullptr && elementClass->IsValueType() ? 0 : 1;
        element.base = nullptr;
        element.klass = elementClass;
        element.inlineOffset = element.isObject ? -1 : 0;
        RunScriptFieldCommands(range.first, range.end, &transfer, element);
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else // remap
    {
        if (command.metaFlags != 0)
            transfer.PushMetaFlag(command.metaFlags);
        RunOnElements(range, &transfer, holder, elementClass, target);
        if (command.metaFlags != 0)
            transfer.PopMetaFlag();
    }
}

// ---- JSON ----------------------------------------------------------------------------------------
// The JSON kinds find members by name, so a field is one visit of the engine type behind the
// managed value, and an array goes through the reader's or writer's own array visit. A member the
// text lacks leaves its field as it was.

template <class T>
constexpr bool kIsJsonKind = std::is_same_v<T, JsonTransferReader> || std::is_same_v<T, JsonTransferWriter>;

// The first count elements of a managed array, visited in place by the writer.
template <class E>
struct ManagedElements
{
    E* first;
    size_t count;
    E* begin() const noexcept { return first; }
    E* end() const noexcept { return first + count; }
    size_t size() const noexcept { return count; }
};

template <class E>
ManagedElements<E> ElementsOf(const ScriptArrayHolder& holder) noexcept
{
    if (holder.array == nullptr || holder.length <= 0)
        return {nullptr, 0};
    return {reinterpret_cast<E*>(ArrayData(holder.array)), size_t(holder.length)};
}

template <class E>
E& ManagedElement(const ScriptArrayHolder& holder, int32_t index) noexcept
{
    return reinterpret_cast<E*>(ArrayData(holder.array))[index];
}

template <class T, class Shape>
void JsonLeafField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if (target.base == nullptr)
        return;
    T& transfer = *static_cast<T*>(target.transfer);
    transfer.Transfer(*reinterpret_cast<typename Shape::JsonType*>(target.FieldAddress(command)),
                      command.name, command.metaFlags);
}

template <class T, class Shape>
void JsonLeafArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    typedef typename Shape::JsonType Element;
    T& transfer = *static_cast<T*>(target.transfer);
    ScriptArrayHolder& holder = *target.arrayHolder;
    if constexpr (std::is_same_v<T, JsonTransferWriter>)
    {
        ManagedElements<Element> elements = ElementsOf<Element>(holder);
        transfer.TransferArray(elements, command.name, command.metaFlags);
    }
    else
    {
        dynamic_array<Element> native(kMemTempAlloc);
        transfer.TransferArray(native, command.name, command.metaFlags);
        if (!transfer.DidReadLastProperty() ||
            !ResizeScriptArrayHolder(holder, command.valueClass, int32_t(native.size())))
            return NothingRead(holder);
        if (!native.empty())
            std::memcpy(ArrayData(holder.array), native.data(), native.size() * sizeof(Element));
    }
}

template <class T>
void JsonStringField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if (target.base == nullptr)
        return;
    T& transfer = *static_cast<T*>(target.transfer);
    MorlatString*& slot = *reinterpret_cast<MorlatString**>(target.FieldAddress(command));
    core::string text(kMemTempAlloc);
    if constexpr (std::is_same_v<T, JsonTransferWriter>)
    {
        if (slot != nullptr)
            text = ScriptingStringToCoreString(slot);
        transfer.Transfer(text, command.name, command.metaFlags);
    }
    else
    {
        transfer.Transfer(text, command.name, command.metaFlags);
        if (transfer.DidReadLastProperty())
            slot = NewManagedString(text);
    }
}

template <class T>
void JsonStringArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    ScriptArrayHolder& holder = *target.arrayHolder;
    dynamic_array<core::string> native(kMemTempAlloc);
    if constexpr (std::is_same_v<T, JsonTransferWriter>)
    {
        StringArrayFromManaged(native, holder);
        transfer.TransferArray(native, command.name, command.metaFlags);
    }
    else
    {
        transfer.TransferArray(native, command.name, command.metaFlags);
        if (!transfer.DidReadLastProperty())
            return NothingRead(holder);
        StringArrayToManaged(native, holder, command.valueClass);
    }
}

template <class T>
void JsonPPtrField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if (target.base == nullptr)
        return;
    T& transfer = *static_cast<T*>(target.transfer);
    MorlatObject*& slot = *reinterpret_cast<MorlatObject**>(target.FieldAddress(command));
    PPtr<Object> pointer(std::is_same_v<T, JsonTransferWriter> ? ScriptingObjectGetInstanceID(slot) : 0);
    transfer.Transfer(pointer, command.name, command.metaFlags);
    if constexpr (std::is_same_v<T, JsonTransferReader>)
        if (transfer.DidReadLastProperty())
            slot =
                InstanceIDToScriptingObject(pointer.GetInstanceID(), command.valueClass, transfer.GetFlags());
}

template <class T>
void JsonPPtrArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    ScriptArrayHolder& holder = *target.arrayHolder;
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    dynamic_array<PPtr<Object>> pointers(kMemTempAlloc);
    if constexpr (std::is_same_v<T, JsonTransferWriter>)
    {
        PPtrArrayFromManaged(instanceIDs, holder);
        pointers.resize_initialized(instanceIDs.size());
        for (size_t i = 0; i < instanceIDs.size(); ++i)
            pointers[i] = PPtr<Object>(instanceIDs[i]);
        transfer.TransferArray(pointers, command.name, command.metaFlags);
    }
    else
    {
        transfer.TransferArray(pointers, command.name, command.metaFlags);
        if (!transfer.DidReadLastProperty())
            return NothingRead(holder);
        instanceIDs.resize_initialized(pointers.size());
        for (size_t i = 0; i < pointers.size(); ++i)
            instanceIDs[i] = pointers[i].GetInstanceID();
        PPtrArrayToManaged(instanceIDs, command.valueClass, transfer.GetFlags(), holder, command.valueClass);
    }
}

const char* NestedTypeName(ScriptingClass* klass) noexcept
{
    return klass != nullptr && klass->name != nullptr && klass->name[0] != '\0' ? klass->name
                                                                                : "Generic Mono";
}

template <class T>
void JsonNestedClass(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    // A null class field gets its instance whether or not the text has the member.
    const ScriptFieldTarget nested = PrepareNestedTarget(command, target);
    const NestedRange range = TakeNestedCommands(command, target);
    auto fill = [&]() { RunScriptFieldCommands(range.first, range.end, &transfer, nested); };
    if constexpr (std::is_same_v<T, JsonTransferWriter>)
        transfer.TransferObject(command.name, command.metaFlags, fill);
    else
        transfer.TransferObject(command.name, NestedTypeName(command.typeClass), command.metaFlags, fill);
}

template <class T>
void JsonNestedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    ScriptArrayHolder& holder = *target.arrayHolder;
    ScriptingClass* elementClass = command.valueClass;
    const NestedRange range = TakeNestedCommands(command, target);
    // The iterator reads the holder at each step, so it sees the array a read puts there.
    ScriptArrayElementIterator elements(holder, elementClass, target);
    auto element = [&](int32_t)
    {
        ScriptFieldTarget view;
        if (elements.Next(view))
            RunScriptFieldCommands(range.first, range.end, &transfer, view);
    };
    if constexpr (std::is_same_v<T, JsonTransferWriter>)
        transfer.TransferObjectArray(command.name, command.metaFlags,
                                     holder.array != nullptr ? holder.length : 0, element);
    else
    {
        auto resize = [&](int32_t count) { return ResizeScriptArrayHolder(holder, elementClass, count); };
        if (!transfer.TransferObjectArray(command.name, NestedTypeName(elementClass), command.metaFlags,
                                          resize, element))
            NothingRead(holder);
    }
}

// ---- curves, gradients, rectangle offsets ------------------------------------------------------
// The managed object only owns a native value (its first field points at it), so a field goes
// through a temporary native value. A null field is given a constructed instance first; which
// slot that instance lands in decides whether the field sees it: readers pass the field, writers
// a copy, so writing leaves a null field null.

// The stored shape of an offset field: the four sides, no version.
struct RectOffsetField
{
    RectOffset& value;
    static const char* GetTypeString() noexcept { return RectOffset::GetTypeString(); }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) noexcept
    {
        value.Transfer(transfer);
    }
};

MorlatObject* WrappedInstance(MorlatObject*& slot, ScriptingClass* klass) noexcept
{
    if (slot == nullptr && klass != nullptr)
        slot = NewConstructed(klass);
    return slot;
}

template <class Native>
void WrappedFromManaged(ScriptingClass* klass, MorlatObject* slotCopy, Native& value) noexcept
{
    if (const Native* native =
            static_cast<const Native*>(ScriptingObjectGetCachedPtr(WrappedInstance(slotCopy, klass))))
        value = *native;
}

template <class Native>
void WrappedToManaged(ScriptingClass* klass, const Native& value, MorlatObject*& slot) noexcept
{
    if (Native* native = static_cast<Native*>(ScriptingObjectGetCachedPtr(WrappedInstance(slot, klass))))
    {
        *native = value;
        if constexpr (std::is_same_v<Native, AnimationCurve>)
            native->InvalidateCache();
    }
}

// Null managed elements stay default native values; no instance is made for them.
template <class Native>
void WrappedArrayFromManaged(dynamic_array<Native>& native, const ScriptArrayHolder& holder) noexcept
{
    const int32_t count = holder.array != nullptr && holder.length > 0 ? holder.length : 0;
    native.resize_initialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
        if (MorlatObject* element = ManagedElement<MorlatObject*>(holder, i))
            if (const Native* value = static_cast<const Native*>(ScriptingObjectGetCachedPtr(element)))
                native[size_t(i)] = *value;
}

// Every element gets the native value, null elements a new instance first.
template <class Native>
void WrappedArrayToManaged(const dynamic_array<Native>& native, ScriptArrayHolder& holder,
                           ScriptingClass* elementClass) noexcept
{
    if (!ResizeScriptArrayHolder(holder, elementClass, int32_t(native.size())))
        return;
    for (size_t i = 0; i < native.size(); ++i)
        WrappedToManaged(elementClass, native[i], ManagedElement<MorlatObject*>(holder, int32_t(i)));
}

// The stored shapes of the other kinds: the view's members, read into a fresh value so that
// children the data lacks take the fresh value's defaults, not the managed object's.
template <class T, class Native, class View>
void WrappedField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if constexpr (!std::is_same_v<T, PPtrRemapTransfer>)
    {
        T& transfer = *static_cast<T*>(target.transfer);
        MorlatObject** slot =
            target.base != nullptr ? reinterpret_cast<MorlatObject**>(target.FieldAddress(command)) : nullptr;
        Native value{};
        View view{value};
        if constexpr (kIsBinaryReader<T>)
        {
            view.Transfer(transfer);
            if (slot != nullptr)
                WrappedToManaged(command.typeClass, value, *slot);
        }
        else if constexpr (std::is_same_v<T, BinaryStreamWriter>)
        {
            if (slot != nullptr)
                WrappedFromManaged(command.typeClass, *slot, value);
            view.Transfer(transfer);
        }
        else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
        {
            transfer.BeginTransfer(command.name, View::GetTypeString(), slot, command.metaFlags);
            view.Transfer(transfer);
            transfer.EndTransfer();
        }
        else // TypeCheckedReader
        {
            ConversionFunction conversion = nullptr;
            if (transfer.BeginTransfer(command.name, View::GetTypeString(), &conversion,
                                       TypeCheckedReader::kIgnoreStoredTypeName) ==
                TypeCheckedReader::kNotStored)
                return;
            view.Transfer(transfer);
            transfer.EndTransfer();
            if (slot != nullptr)
                WrappedToManaged(command.typeClass, value, *slot);
        }
    }
}

template <class T, class Native, class View>
void WrappedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if constexpr (!std::is_same_v<T, PPtrRemapTransfer>)
    {
        T& transfer = *static_cast<T*>(target.transfer);
        ScriptArrayHolder& holder = *target.arrayHolder;
        dynamic_array<Native> native(kMemTempAlloc);
        if constexpr (kIsBinaryReader<T>)
        {
            int32_t count = 0;
            transfer.Transfer(count, "size");
            // Every stored curve or gradient takes at least four bytes.
            if (!AcceptStoredCount(transfer, count, 4))
                return NothingRead(holder);
            native.resize_initialized(size_t(count));
            for (Native& element : native)
            {
                View view{element};
                view.Transfer(transfer);
            }
            WrappedArrayToManaged(native, holder, command.valueClass);
        }
        else if constexpr (std::is_same_v<T, BinaryStreamWriter>)
        {
            WrappedArrayFromManaged(native, holder);
            int32_t count = int32_t(native.size());
            transfer.Transfer(count, "size");
            for (Native& element : native)
            {
                View view{element};
                view.Transfer(transfer);
            }
        }
        else if constexpr (std::is_same_v<T, TypeTreeGenerator>)
        {
            transfer.BeginTransfer(command.name, "vector", nullptr, command.metaFlags);
            int32_t count = 0;
            transfer.BeginArrayTransfer("Array", "Array", count, 0);
            Native element{};
            View view{element};
            transfer.BeginTransfer("data", View::GetTypeString(), nullptr, 0);
            view.Transfer(transfer);
            transfer.EndTransfer();
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else // TypeCheckedReader
        {
            ConversionFunction conversion = nullptr;
            if (transfer.BeginTransfer(command.name, "vector", &conversion,
                                       TypeCheckedReader::kIgnoreStoredTypeName) ==
                TypeCheckedReader::kNotStored)
                return NothingRead(holder);
            int32_t count = 0;
            if (transfer.BeginArrayTransfer("Array", "Array", count) == TypeCheckedReader::kNotStored)
            {
                transfer.EndTransfer();
                return NothingRead(holder);
            }
            native.resize_initialized(size_t(transfer.BoundElementCount(count)));
            for (Native& element : native)
            {
                if (transfer.BeginTransfer("data", View::GetTypeString(), &conversion,
                                           TypeCheckedReader::kIgnoreStoredTypeName) ==
                    TypeCheckedReader::kNotStored)
                    continue;
                View view{element};
                view.Transfer(transfer);
                transfer.EndTransfer();
            }
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
            WrappedArrayToManaged(native, holder, command.valueClass);
        }
    }
}

template <class T, class Native>
void JsonWrappedField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    if (target.base == nullptr)
        return;
    T& transfer = *static_cast<T*>(target.transfer);
    MorlatObject*& slot = *reinterpret_cast<MorlatObject**>(target.FieldAddress(command));
    Native value{};
    if constexpr (std::is_same_v<T, JsonTransferWriter>)
    {
        WrappedFromManaged(command.typeClass, slot, value);
        transfer.Transfer(value, command.name, command.metaFlags);
    }
    else
    {
        transfer.Transfer(value, command.name, command.metaFlags);
        if (transfer.DidReadLastProperty())
            WrappedToManaged(command.typeClass, value, slot);
    }
}

template <class T, class Native>
void JsonWrappedArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    T& transfer = *static_cast<T*>(target.transfer);
    ScriptArrayHolder& holder = *target.arrayHolder;
    dynamic_array<Native> native(kMemTempAlloc);
    if constexpr (std::is_same_v<T, JsonTransferWriter>)
    {
        WrappedArrayFromManaged(native, holder);
        transfer.TransferArray(native, command.name, command.metaFlags);
    }
    else
    {
        transfer.TransferArray(native, command.name, command.metaFlags);
        if (!transfer.DidReadLastProperty())
            return NothingRead(holder);
        WrappedArrayToManaged(native, holder, command.valueClass);
    }
}

// ---- GUI styles ---------------------------------------------------------------------------------
// A style field goes through a temporary native style, as the other wrapped types do. Its stored
// form in the binary kinds differs from the style's own (JSON) transfer: references are engine
// references ("m_FileID", "m_PathID") and the name and the two groups of flags end in alignment
// points. Reading kinds then let the managed style rebuild what it derives from its data.

// A part of the style that the binary kinds store inline; the type tree and the converting reader
// see it as a node of its own.
template <class T, class Body>
void StyleComposite(T& transfer, const char* name, const char* typeName, Body body) noexcept
{
    if constexpr (std::is_same_v<T, TypeTreeGenerator>)
    {
        transfer.BeginTransfer(name, typeName, nullptr, 0);
        body();
        transfer.EndTransfer();
    }
    else if constexpr (std::is_same_v<T, TypeCheckedReader>)
    {
        ConversionFunction conversion = nullptr;
        if (transfer.BeginTransfer(name, typeName, &conversion, TypeCheckedReader::kIgnoreStoredTypeName) ==
            TypeCheckedReader::kNotStored)
            return;
        body();
        transfer.EndTransfer();
    }
    else
        body();
}

template <class T>
void TransferStyleReference(T& transfer, int32_t& instanceID, const char* name, const char* typeName) noexcept
{
    if constexpr (std::is_same_v<T, TypeTreeGenerator>)
        TransferPPtrPairTree(transfer, name, typeName, nullptr, 0);
    else if constexpr (std::is_same_v<T, TypeCheckedReader>)
        ReadCheckedPPtr(transfer, name, instanceID);
    else
    {
        PPtr<Object> pointer(instanceID);
        transfer.Transfer(pointer, name);
        instanceID = pointer.GetInstanceID();
    }
}

struct GUIStyleShape
{
    GUIStyle& value;
    static const char* GetTypeString() noexcept { return "GUIStyle"; }
    template <class T>
    void Transfer(T& transfer) noexcept
    {
        static const char* const kStateNames[GUIStyle::kStateCount] = {
            "m_Normal",   "m_Hover",   "m_Active",   "m_Focused",
            "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
        transfer.Transfer(value.m_Name, "m_Name");
        transfer.Align();
        for (int i = 0; i < GUIStyle::kStateCount; ++i)
        {
            GUIStyleState& state = value.m_States[i];
            StyleComposite(transfer, kStateNames[i], GUIStyleState::GetTypeString(),
                           [&]
                           {
                               TransferStyleReference(transfer, state.background, "m_Background",
                                                      kGUIStyleTextureTypeName);
                               ColorRGBAfField color{state.textColor};
                               transfer.Transfer(color, "m_TextColor");
                           });
        }
        RectOffsetField border{value.m_Border};
        RectOffsetField margin{value.m_Margin};
        RectOffsetField padding{value.m_Padding};
        RectOffsetField overflow{value.m_Overflow};
        transfer.Transfer(border, "m_Border");
        transfer.Transfer(margin, "m_Margin");
        transfer.Transfer(padding, "m_Padding");
        transfer.Transfer(overflow, "m_Overflow");
        TransferStyleReference(transfer, value.m_Font, "m_Font", kGUIStyleFontTypeName);
        transfer.Transfer(value.m_FontSize, "m_FontSize");
        transfer.Transfer(value.m_FontStyle, "m_FontStyle");
        transfer.Transfer(value.m_Alignment, "m_Alignment");
        transfer.Transfer(value.m_WordWrap, "m_WordWrap");
        transfer.Transfer(value.m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(value.m_TextClipping, "m_TextClipping");
        transfer.Transfer(value.m_ImagePosition, "m_ImagePosition");
        Vector2fField contentOffset{value.m_ContentOffset};
        transfer.Transfer(contentOffset, "m_ContentOffset", kJsonVectorValue);
        transfer.Transfer(value.m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(value.m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(value.m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(value.m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};

// Lets the managed style rebuild what it derives from its stored data; a class without the
// method, or no instance, is left alone.
void StyleAfterDeserialize(MorlatObject* instance) noexcept
{
    IIMGUI* imgui = GetIIMGUI();
    if (instance == nullptr || imgui == nullptr)
        return;
    ScriptingInvocation lookup(imgui->GetGUIStyleClass(), "InternalOnAfterDeserialize");
    if (lookup.method.IsNull())
        return;
    ScriptingInvocation invocation(instance, lookup.method);
    invocation.Invoke();
}

void StyleArrayAfterDeserialize(const ScriptArrayHolder& holder) noexcept
{
    if (holder.array == nullptr)
        return;
    for (int32_t i = 0; i < holder.length; ++i)
        StyleAfterDeserialize(ManagedElement<MorlatObject*>(holder, i));
}

// The backgrounds of the eight states, then the font, each through the remap functor.
void RemapStyleReferences(PPtrRemapTransfer& transfer, GUIStyle& style) noexcept
{
    for (GUIStyleState& state : style.m_States)
    {
        PPtr<Object> background(state.background);
        transfer.Transfer(background, "m_Background");
        state.background = background.GetInstanceID();
    }
    PPtr<Object> font(style.m_Font);
    transfer.Transfer(font, "m_Font");
    style.m_Font = font.GetInstanceID();
}

template <class T>
void GUIStyleField(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    MorlatObject** slot =
        target.base != nullptr ? reinterpret_cast<MorlatObject**>(target.FieldAddress(command)) : nullptr;
    if constexpr (std::is_same_v<T, PPtrRemapTransfer>)
    {
        if (slot == nullptr)
            return;
        PPtrRemapTransfer& transfer = *static_cast<PPtrRemapTransfer*>(target.transfer);
        GUIStyle value;
        WrappedFromManaged(command.typeClass, *slot, value);
        if (command.metaFlags != 0)
            transfer.PushMetaFlag(command.metaFlags);
        RemapStyleReferences(transfer, value);
        if (command.metaFlags != 0)
            transfer.PopMetaFlag();
        WrappedToManaged(command.typeClass, value, *slot);
    }
    else if constexpr (kIsJsonKind<T>)
    {
        JsonWrappedField<T, GUIStyle>(command, target);
        if constexpr (std::is_same_v<T, JsonTransferReader>)
            if (slot != nullptr && static_cast<T*>(target.transfer)->DidReadLastProperty())
                StyleAfterDeserialize(*slot);
    }
    else if constexpr (std::is_same_v<T, TypeCheckedReader>)
    {
        TypeCheckedReader& transfer = *static_cast<TypeCheckedReader*>(target.transfer);
        ConversionFunction conversion = nullptr;
        if (transfer.BeginTransfer(command.name, GUIStyleShape::GetTypeString(), &conversion,
                                   TypeCheckedReader::kIgnoreStoredTypeName) == TypeCheckedReader::kNotStored)
            return;
        GUIStyle value;
        GUIStyleShape shape{value};
        shape.Transfer(transfer);
        transfer.EndTransfer();
        if (slot != nullptr)
        {
            WrappedToManaged(command.typeClass, value, *slot);
            StyleAfterDeserialize(*slot);
        }
    }
    else
    {
        WrappedField<T, GUIStyle, GUIStyleShape>(command, target);
        if constexpr (kIsBinaryReader<T>)
            if (slot != nullptr)
                StyleAfterDeserialize(*slot);
    }
}

template <class T>
void GUIStyleArray(const ScriptFieldCommand& command, ScriptFieldTarget& target) noexcept
{
    ScriptArrayHolder& holder = *target.arrayHolder;
    if constexpr (std::is_same_v<T, PPtrRemapTransfer>)
    {
        PPtrRemapTransfer& transfer = *static_cast<PPtrRemapTransfer*>(target.transfer);
        dynamic_array<GUIStyle> native(kMemTempAlloc);
        WrappedArrayFromManaged(native, holder);
        if (command.metaFlags != 0)
            transfer.PushMetaFlag(command.metaFlags);
        for (GUIStyle& style : native)
            RemapStyleReferences(transfer, style);
        if (command.metaFlags != 0)
            transfer.PopMetaFlag();
        for (size_t i = 0; i < native.size(); ++i)
            WrappedToManaged(command.valueClass, native[i],
                             ManagedElement<MorlatObject*>(holder, int32_t(i)));
    }
    else
    {
        if constexpr (kIsJsonKind<T>)
            JsonWrappedArray<T, GUIStyle>(command, target);
        else
            WrappedArray<T, GUIStyle, GUIStyleShape>(command, target);
        if constexpr (kIsReadingKind<T>)
            if (holder.length >= 0)
                StyleArrayAfterDeserialize(holder);
    }
}

// ---- sets ---------------------------------------------------------------------------------------

template <class T, class Shape>
void AddLeaf(ScriptFieldConverterSet& set, ScriptingClass* klass, uint32_t metaFlags = 0) noexcept
{
    if (klass == nullptr)
        return;
    if constexpr (kIsJsonKind<T>)
        set.entries.push_back({klass, &JsonLeafField<T, Shape>, &JsonLeafArray<T, Shape>, metaFlags, 0});
    else
        set.entries.push_back({klass, &LeafField<T, Shape>, &LeafArray<T, Shape>, metaFlags, 0});
}

// Curves and gradients in every kind; the rectangle offset only in the JSON kinds.
template <class T, class Native, class View>
void AddWrapped(ScriptFieldConverterSet& set, ScriptingClass* klass) noexcept
{
    if (klass == nullptr)
        return;
    if constexpr (kIsJsonKind<T>)
        set.entries.push_back({klass, &JsonWrappedField<T, Native>, &JsonWrappedArray<T, Native>, 0, 0});
    else if constexpr (!std::is_void_v<View>)
        set.entries.push_back({klass, &WrappedField<T, Native, View>, &WrappedArray<T, Native, View>, 0, 0});
}

template <class T>
void FillSet(ScriptFieldConverterSet& set) noexcept
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses* found = TryGetCoreScriptingClasses();
    CoreScriptingClasses none{};
    const CoreScriptingClasses& core = found != nullptr ? *found : none;

    set.entries.clear();
    set.callbackHandler = &CallbackCommand<T>;
    set.arrayHandler = &ArrayCommand<T>;
    if constexpr (kIsJsonKind<T>)
    {
        set.nestedClassHandler = &JsonNestedClass<T>;
        set.nestedArrayHandler = &JsonNestedArray<T>;
        set.objectReference = {core.object, &JsonPPtrField<T>, &JsonPPtrArray<T>, 0, 1};
    }
    else
    {
        set.nestedClassHandler = &NestedClassCommand<T>;
        set.nestedArrayHandler = &NestedArrayConverter<T>;
        set.objectReference = {core.object, &PPtrField<T>, &PPtrArray<T>, 0, 1};
    }

    AddLeaf<T, Int32Shape>(set, common.int_32);
    AddLeaf<T, ByteShape>(set, common.boolean, kOnOffValue);
    AddLeaf<T, SingleShape>(set, common.floatSingle);
    if constexpr (kIsJsonKind<T>)
    {
        if (common.string != nullptr)
            set.entries.push_back({common.string, &JsonStringField<T>, &JsonStringArray<T>, 0, 0});
    }
    else if (common.string != nullptr)
        set.entries.push_back({common.string, &StringField<T>, &StringArray<T>, 0, 0});
    AddLeaf<T, Vector3Shape>(set, core.vector3);
    AddLeaf<T, Vector2Shape>(set, core.vector2);
    AddLeaf<T, QuaternionShape>(set, core.quaternion);
    AddLeaf<T, ColorShape>(set, core.color);
    AddLeaf<T, BoundsShape>(set, core.bounds);
    AddLeaf<T, ByteShape>(set, common.byte);
    AddLeaf<T, Int16Shape>(set, common.int_16);
    AddLeaf<T, Int64Shape>(set, common.int_64);
    AddLeaf<T, UInt16Shape>(set, common.charType, kJsonManagedChar);
    AddLeaf<T, Vector4Shape>(set, core.vector4);
    AddLeaf<T, RectShape>(set, core.rect);
    AddLeaf<T, MatrixShape>(set, core.matrix4x4);
    AddLeaf<T, Color32Shape>(set, core.color32);
    AddLeaf<T, LayerMaskShape>(set, core.layerMask);
    AddLeaf<T, PropertyNameShape>(set, core.propertyName);
    AddWrapped<T, AnimationCurve, AnimationCurveField>(set, core.animationCurve);
    AddWrapped<T, Gradient, GradientField>(set, core.gradient);
    AddWrapped<T, RectOffset, RectOffsetField>(set, core.rectOffset);
    AddLeaf<T, SByteShape>(set, common.sByte);
    AddLeaf<T, UInt16Shape>(set, common.uInt16);
    AddLeaf<T, UInt32Shape>(set, common.uInt32);
    AddLeaf<T, UInt64Shape>(set, common.uInt64);
    AddLeaf<T, DoubleShape>(set, common.floatDouble);
    // Styles only when the immediate-mode GUI module is there to say which class they are; they
    // carry object references, so remap queues keep them.
    if (IIMGUI* imgui = GetIIMGUI())
        if (ScriptingClass* style = imgui->GetGUIStyleClass())
            set.entries.push_back({style, &GUIStyleField<T>, &GUIStyleArray<T>, 0, 1});
}

template <class T>
void TransferScriptInstanceImpl(T& transfer, MorlatObject* instance, ScriptingClass* klass,
                                MonoScriptCache* cache) noexcept
{
    if (instance == nullptr || klass == nullptr)
        return;
    constexpr uint16_t key = kKeyOf<T>;
    uint8_t warned = 0;
    const ScriptFieldTarget root{1,      reinterpret_cast<char*>(instance), klass, -1, nullptr, &transfer,
                                 nullptr};
    if (const ScriptFieldCommandQueue* queue = GetScriptSerializationCache(cache, key, warned))
    {
        const ScriptFieldCommand* first = queue->commands.data();
        RunScriptFieldCommands(first, first + queue->commands.size(), &transfer, root);
        return;
    }
    // Uncached kinds (the swapped reader) and instances without a script cache: a queue for this
    // transfer only.
    const ScriptFieldConverterSet* set = GetScriptFieldConverterSet(key);
    if (set == nullptr)
        return;
    ScriptFieldCommandQueue temporary;
    BuildScriptFieldCommands(klass, key, *set, temporary, warned);
    const ScriptFieldCommand* first = temporary.commands.data();
    RunScriptFieldCommands(first, first + temporary.commands.size(), &transfer, root);
}
} // namespace

void FillScriptFieldConverterSet(uint16_t key, ScriptFieldConverterSet& set) noexcept
{
    switch (key & 0xffu)
    {
    case kTransferKeyRead:
        FillSet<BinaryStreamReaderT<false>>(set);
        break;
    case kTransferKeyReadSwapped:
        FillSet<BinaryStreamReaderT<true>>(set);
        break;
    case kTransferKeyWrite:
        FillSet<BinaryStreamWriter>(set);
        break;
    case kTransferKeyTypeChecked:
        FillSet<TypeCheckedReader>(set);
        break;
    case kTransferKeyTypeTree:
        FillSet<TypeTreeGenerator>(set);
        break;
    case kTransferKeyRemap:
        FillSet<PPtrRemapTransfer>(set);
        break;
    case kTransferKeyJsonRead:
        FillSet<JsonTransferReader>(set);
        break;
    case kTransferKeyJsonWrite:
        FillSet<JsonTransferWriter>(set);
        break;
    default:
        break;
    }
}

void TransferScriptInstance(BinaryStreamWriter& transfer, MorlatObject* instance, ScriptingClass* klass,
                            MonoScriptCache* cache) noexcept
{
    TransferScriptInstanceImpl(transfer, instance, klass, cache);
}
void TransferScriptInstance(BinaryStreamReaderT<false>& transfer, MorlatObject* instance,
                            ScriptingClass* klass, MonoScriptCache* cache) noexcept
{
    TransferScriptInstanceImpl(transfer, instance, klass, cache);
}
void TransferScriptInstance(BinaryStreamReaderT<true>& transfer, MorlatObject* instance,
                            ScriptingClass* klass, MonoScriptCache* cache) noexcept
{
    TransferScriptInstanceImpl(transfer, instance, klass, cache);
}
void TransferScriptInstance(PPtrRemapTransfer& transfer, MorlatObject* instance, ScriptingClass* klass,
                            MonoScriptCache* cache) noexcept
{
    TransferScriptInstanceImpl(transfer, instance, klass, cache);
}
void TransferScriptInstance(TypeTreeGenerator& transfer, MorlatObject* instance, ScriptingClass* klass,
                            MonoScriptCache* cache) noexcept
{
    TransferScriptInstanceImpl(transfer, instance, klass, cache);
}
void TransferScriptInstance(TypeCheckedReader& transfer, MorlatObject* instance, ScriptingClass* klass,
                            MonoScriptCache* cache) noexcept
{
    TransferScriptInstanceImpl(transfer, instance, klass, cache);
}
