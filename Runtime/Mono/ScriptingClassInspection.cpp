#include "Runtime/Mono/ScriptingClassInspection.h"

#include <cstring>

#include "Runtime/core/strings/StringUtility.h"

namespace
{
bool IsCoreLibraryGenericNamed(MorlatClass* klass, const char* name) noexcept
{
    return klass != nullptr && morlat_class_get_image(klass) == morlat_get_corlib() &&
           std::strcmp(morlat_class_get_name(klass), name) == 0;
}
} // namespace

void GetScriptingClassMethods(MorlatClass* klass, dynamic_array<MorlatMethod*>& out) noexcept
{
    void* iter = nullptr;
    while (MorlatMethod* method = morlat_class_get_methods(klass, &iter))
        out.push_back(method);
}

void GetScriptingClassFields(MorlatClass* klass, dynamic_array<MorlatClassField*>& out) noexcept
{
    void* iter = nullptr;
    while (MorlatClassField* field = morlat_class_get_fields(klass, &iter))
        out.push_back(field);
}

void GetScriptingNestedTypes(MorlatClass* klass, dynamic_array<MorlatClass*>& out) noexcept
{
    void* iter = nullptr;
    while (MorlatClass* nested = morlat_class_get_nested_types(klass, &iter))
        out.push_back(nested);
}

bool IsScriptingGenericList(MorlatClass* klass) noexcept
{
    return IsCoreLibraryGenericNamed(klass, "List`1");
}

bool IsScriptingGenericDictionary(MorlatClass* klass) noexcept
{
    return IsCoreLibraryGenericNamed(klass, "Dictionary`2");
}

MorlatClassField* GetScriptingGenericListItemsField(MorlatClass* klass) noexcept
{
    if (!IsScriptingGenericList(klass))
        return nullptr;
    void* iter = nullptr;
    morlat_class_get_fields(klass, &iter);
    return morlat_class_get_fields(klass, &iter);
}

core::string UnsupportedEnumTypeMessage(MorlatClassField* field) noexcept
{
    MorlatClass* enumClass = field != nullptr ? morlat_type_get_class(morlat_field_get_type(field)) : nullptr;
    MorlatClass* underlying = morlat_class_get_element_class(enumClass);
    MorlatClass* owner = field != nullptr ? morlat_field_get_parent(field) : nullptr;
    return FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                        underlying != nullptr ? morlat_class_get_name(underlying) : "",
                        field != nullptr ? morlat_field_get_name(field) : "",
                        owner != nullptr ? morlat_class_get_name(owner) : "");
}
