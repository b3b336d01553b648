#include "Runtime/bindings/BindingsHelpers.h"

#include <cstring>

#include "Runtime/Mono/ScriptingApi.h"
#include "Runtime/Mono/ScriptingClassInspection.h"

namespace
{
template <class T>
T& ListFieldAt(MorlatObject* list, MorlatClassField* field) noexcept
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(list) + morlat_field_get_offset(field));
}
} // namespace

MorlatArray* StringVectorToScriptingStringArray(const dynamic_array<core::string>& strings) noexcept
{
    MorlatArray* array =
        ScriptingArrayNew(GetCommonScriptingClasses().string, sizeof(MorlatObject*), strings.size());
    if (array == nullptr)
        return nullptr;
    for (size_t i = 0; i < strings.size(); ++i)
        ScriptingArraySetElementPointer(
            array, i,
            ScriptingWrapString(ScriptingStringNewLen(strings[i].c_str(), uint32_t(strings[i].size()))));
    return array;
}

int32_t FillScriptingArrayWithPointers(MorlatArray* array, MorlatObject* const* items, uint32_t count,
                                       const char* shortMessage)
{
    if (array == nullptr)
        RaiseNullReferenceException("(null)");
    if (ScriptingArraySize(array) < count)
        RaiseArgumentException("%s", shortMessage);
    for (uint32_t i = 0; i < count; ++i)
        ScriptingArraySetElementPointer(array, i, items[i]);
    return int32_t(count);
}

void FillScriptingList(MorlatObject* list, const void* elements, uint32_t elementSize, uint32_t count)
{
    if (list == nullptr)
        RaiseNullReferenceException("(null)");
    MorlatClass* klass = morlat_object_get_class(list);
    MorlatClassField* itemsField = GetScriptingGenericListItemsField(klass);
    MorlatClassField* sizeField = morlat_class_get_field_from_name(klass, "_size");
    MorlatClassField* versionField = morlat_class_get_field_from_name(klass, "_version");
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        RaiseArgumentException("%s", "The list is no System.Collections.Generic.List`1");
    MorlatArray*& items = ListFieldAt<MorlatArray*>(list, itemsField);
    if (items == nullptr || ScriptingArraySize(items) < count)
    {
        MorlatClass* arrayClass = morlat_type_get_class(morlat_field_get_type(itemsField));
        items = ScriptingArrayNew(morlat_class_get_element_class(arrayClass), elementSize, count);
    }
    if (count != 0)
        std::memcpy(ScriptingArrayElementAddress(items, elementSize, 0), elements,
                    size_t(count) * elementSize);
    ListFieldAt<int32_t>(list, sizeField) = int32_t(count);
    ListFieldAt<int32_t>(list, versionField) += 1;
}
