#include "Runtime/Mono/ScriptingApi.h"

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"
#include "Runtime/Mono/ScriptingExceptions.h"

namespace
{
CommonScriptingClasses gCommonScriptingClasses;
bool gCommonScriptingClassesFilled = false;
} // namespace

void FillCommonScriptingClasses(MorlatImage* engineImage) noexcept
{
    MorlatImage* corlib = morlat_get_corlib();
    auto system = [corlib](const char* name) { return morlat_class_from_name(corlib, "System", name); };
    auto collections = [corlib](const char* name)
    { return morlat_class_from_name(corlib, "System.Collections", name); };
    CommonScriptingClasses found = {};
    found.engineImage = engineImage;
    found.enumClass = system("Enum");
    found.iEnumerator = collections("IEnumerator");
    found.object = system("Object");
    found.valueType = system("ValueType");
    found.attribute = system("Attribute");
    found.intptr = system("IntPtr");
    found.uInt16 = system("UInt16");
    found.uInt32 = system("UInt32");
    found.uInt64 = system("UInt64");
    found.int_16 = system("Int16");
    found.int_32 = system("Int32");
    found.int_64 = system("Int64");
    found.boolean = system("Boolean");
    found.multicastDelegate = system("MulticastDelegate");
    found.attributeUsage = system("AttributeUsageAttribute");
    found.hashtable = collections("Hashtable");
    found.arrayList = collections("ArrayList");
    found.dateTime = system("DateTime");
    found.iDictionary = collections("IDictionary");
    found.iList = collections("IList");
    found.sByte = system("SByte");
    found.byte = system("Byte");
    found.charType = system("Char");
    found.string = system("String");
    found.floatSingle = system("Single");
    found.floatSingleArray =
        found.floatSingle != nullptr ? morlat_array_class_get(found.floatSingle, 1) : nullptr;
    found.floatDouble = system("Double");
    auto method = [](ScriptingClass* klass, const char* name) -> MorlatMethod*
    { return klass != nullptr ? morlat_class_get_method_from_name(klass, name, -1) : nullptr; };
    found.iEnumeratorMoveNext = method(found.iEnumerator, "MoveNext");
    found.iEnumeratorGetCurrent = method(found.iEnumerator, "get_Current");
    found.iDisposableDispose = method(system("IDisposable"), "Dispose");
    gCommonScriptingClasses = found;
    gCommonScriptingClassesFilled = true;
}

const CommonScriptingClasses& GetCommonScriptingClasses() noexcept
{
    // Code that runs without a script manager (tools, tests of one layer) still finds the core
    // library's classes and the engine image by its file name.
    if (!gCommonScriptingClassesFilled)
        FillCommonScriptingClasses(
            morlat_assembly_get_image(morlat_domain_assembly_open(morlat_domain_get(), "VemroEngine.dll")));
    return gCommonScriptingClasses;
}

ScriptingObjectPtr* ScriptingObjectNew(ScriptingClass* klass) noexcept
{
    return klass != nullptr ? morlat_object_new(klass) : nullptr;
}

ScriptingClass* ScriptingObjectGetClass(ScriptingObjectPtr* object) noexcept
{
    return morlat_object_get_class(object);
}

ScriptingObjectPtr* ScriptingObjectNewAndConstruct(ScriptingClass* klass) noexcept
{
    ScriptingObjectPtr* object = ScriptingObjectNew(klass);
    ScriptingObjectConstruct(object);
    return object;
}

void ScriptingObjectConstruct(ScriptingObjectPtr* object) noexcept
{
    if (object == nullptr)
        return;
    MorlatException* exception = nullptr;
    morlat_runtime_object_init_exception(object, &exception);
    if (exception != nullptr)
        LogManagedException(exception, 0, nullptr);
}

void ScriptingGCCollect() noexcept
{
    morlat_gc_collect(-1);
}

ScriptingObjectPtr* ScriptingValueBox(ScriptingClass* klass, const void* value) noexcept
{
    return morlat_value_box(klass, value);
}

ScriptingString* ScriptingStringNew(const char* utf8) noexcept
{
    return morlat_string_new_wrapper(utf8 != nullptr ? utf8 : "");
}

ScriptingString* ScriptingStringNewLen(const char* bytes, uint32_t length) noexcept
{
    return morlat_string_new_len(bytes, length);
}

ScriptingObjectPtr* ScriptingWrapString(ScriptingString* string) noexcept
{
    return string;
}

ScriptingArray* ScriptingArrayNew(ScriptingClass* elementClass, uint32_t elementSize,
                                  uintptr_t length) noexcept
{
    (void)elementSize; // the runtime knows the element size from the class
    return morlat_array_new(elementClass, length);
}

uintptr_t ScriptingArraySize(ScriptingArray* array) noexcept
{
    return morlat_array_length(array);
}

void* ScriptingArrayElementAddress(ScriptingArray* array, uint32_t elementSize, uintptr_t index) noexcept
{
    return morlat_array_addr_with_size(array, int32_t(elementSize), index);
}

void ScriptingArraySetElementPointer(ScriptingArray* array, uintptr_t index,
                                     ScriptingObjectPtr* element) noexcept
{
    *static_cast<ScriptingObjectPtr**>(
        ScriptingArrayElementAddress(array, sizeof(ScriptingObjectPtr*), index)) = element;
}

ScriptingObjectPtr* ScriptingArrayGetElementPointer(ScriptingArray* array, uintptr_t index) noexcept
{
    return *static_cast<ScriptingObjectPtr**>(
        ScriptingArrayElementAddress(array, sizeof(ScriptingObjectPtr*), index));
}

ScriptingArray* ScriptingArrayFromPointers(ScriptingObjectPtr* const* pointers, uintptr_t count,
                                           ScriptingClass* elementClass) noexcept
{
    ScriptingArray* array = ScriptingArrayNew(elementClass, sizeof(ScriptingObjectPtr*), count);
    if (array == nullptr)
        return nullptr;
    for (uintptr_t i = 0; i < count; ++i)
        ScriptingArraySetElementPointer(array, i, pointers[i]);
    return array;
}
