#include "Runtime/Mono/ScriptingApi.h"

#include "Platform/morlat/MorlatApi.h"
#include "Platform/morlat/String.h"

const CommonScriptingClasses& GetCommonScriptingClasses() noexcept
{
    static const CommonScriptingClasses classes = []
    {
        MorlatImage* corlib = morlat_get_corlib();
        CommonScriptingClasses found;
        found.int_32 = morlat_class_from_name(corlib, "System", "Int32");
        found.floatSingle = morlat_class_from_name(corlib, "System", "Single");
        found.object = morlat_class_from_name(corlib, "System", "Object");
        found.string = morlat_class_from_name(corlib, "System", "String");
        found.boolean = morlat_class_from_name(corlib, "System", "Boolean");
        return found;
    }();
    return classes;
}

ScriptingObjectPtr* ScriptingValueBox(ScriptingClass* klass, const void* value) noexcept
{
    return morlat_value_box(klass, value);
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
