#include "Runtime/Mono/ScriptingClassLookup.h"

#include <cstring>
#include <string>

#include "Platform/morlat/Metadata.h"
#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/strings/StringUtility.h"

namespace
{

bool IsCoreLibraryName(const char* assembly) noexcept
{
    return std::strcmp(assembly, "mscorlib.dll") == 0 || std::strcmp(assembly, "mscorlib") == 0;
}

ScriptingClass* FindNestedClass(ScriptingClass* outer, const char* name, size_t length) noexcept
{
    void* iter = nullptr;
    while (ScriptingClass* nested = morlat_class_get_nested_types(outer, &iter))
    {
        const char* nestedName = morlat_class_get_name(nested);
        if (std::strlen(nestedName) == length && std::memcmp(nestedName, name, length) == 0)
            return nested;
    }
    return nullptr;
}

bool MethodPassesSearchFlags(MorlatMethod* method, int32_t flags) noexcept
{
    if ((flags & (kSearchRejectStatic | kSearchRejectInstance | kSearchRejectParameters)) == 0)
        return true;
    const bool isInstance = morlat_method_is_instance(method);
    if ((flags & kSearchRejectStatic) != 0 && !isInstance)
        return false;
    if ((flags & kSearchRejectInstance) != 0 && isInstance)
        return false;
    if ((flags & kSearchRejectParameters) != 0 && morlat_method_get_param_count(method) != 0)
        return false;
    return true;
}

MorlatMethod* FindOwnMethod(ScriptingClass* klass, const char* name, int32_t argCount, int32_t flags) noexcept
{
    void* iter = nullptr;
    while (MorlatMethod* method = morlat_class_get_methods(klass, &iter))
    {
        if (std::strcmp(morlat_method_get_name(method), name) != 0)
            continue;
        if (argCount != -1 && morlat_method_get_param_count(method) != uint32_t(argCount))
            continue;
        if (morlat_method_is_generic(method))
            continue;
        if (MethodPassesSearchFlags(method, flags))
            return method;
    }
    return nullptr;
}

} // namespace

bool ScriptingAssemblyNameMatches(const char* requested, const char* imageName) noexcept
{
    if (requested == nullptr || imageName == nullptr)
        return false;
    if (std::strcmp(requested, imageName) == 0)
        return true;
    const char* base = std::strrchr(imageName, '/');
    base = base != nullptr ? base + 1 : imageName;
    const char* dot = std::strrchr(base, '.');
    const size_t length = dot != nullptr ? size_t(dot - base) : std::strlen(base);
    return std::strlen(requested) == length && std::memcmp(requested, base, length) == 0;
}

ScriptingClass* FindClassInAssemblies(ScriptingImageList images, const char* assembly, const char* namespaze,
                                      const char* name) noexcept
{
    if (assembly == nullptr || namespaze == nullptr || name == nullptr)
        return nullptr;
    if (IsCoreLibraryName(assembly))
        return morlat_class_from_name(morlat_get_corlib(), namespaze, name);
    for (ScriptingImage* image : images)
    {
        // The image's file name ("VemroEngine.dll"), so callers may name it with or without ".dll".
        if (image != nullptr && ScriptingAssemblyNameMatches(assembly, image->assemblyName))
            return morlat_class_from_name(image, namespaze, name);
    }
    return nullptr;
}

ScriptingClass* FindScriptingClass(ScriptingImageList images, const char* assembly, const char* namespaze,
                                   const char* name) noexcept
{
    if (name == nullptr)
        return nullptr;
    const char* slash = std::strchr(name, '/');
    if (slash == nullptr)
        return FindClassInAssemblies(images, assembly, namespaze, name);
    const std::string outerName(name, size_t(slash - name));
    ScriptingClass* klass = FindClassInAssemblies(images, assembly, namespaze, outerName.c_str());
    while (klass != nullptr && slash != nullptr)
    {
        const char* part = slash + 1;
        slash = std::strchr(part, '/');
        const size_t length = slash != nullptr ? size_t(slash - part) : std::strlen(part);
        klass = FindNestedClass(klass, part, length);
    }
    return klass;
}

ScriptingClass* FindScriptingClassOrLog(ScriptingImageList images, const char* assembly,
                                        const char* namespaze, const char* name) noexcept
{
    ScriptingClass* klass = FindScriptingClass(images, assembly, namespaze, name);
    if (klass == nullptr)
        ErrorString(FormatString("Unable to find type [%s]%s.%s", assembly != nullptr ? assembly : "",
                                 namespaze != nullptr ? namespaze : "", name != nullptr ? name : "")
                        .c_str());
    return klass;
}

ScriptingMethodPtr FindScriptingMethod(ScriptingImageList images, const char* assembly, const char* namespaze,
                                       const char* klass, const char* method) noexcept
{
    ScriptingMethodPtr result;
    if (method == nullptr)
        return result;
    result.method =
        FindMethodInClassHierarchy(FindScriptingClass(images, assembly, namespaze, klass), method, -1, 0);
    return result;
}

ScriptingMethodPtr FindScriptingMethodOrLog(ScriptingImageList images, const char* assembly,
                                            const char* namespaze, const char* klass,
                                            const char* method) noexcept
{
    ScriptingMethodPtr result = FindScriptingMethod(images, assembly, namespaze, klass, method);
    if (result.IsNull())
        ErrorString(FormatString("Unable to find method %s in [%s]%s.%s", method != nullptr ? method : "",
                                 assembly != nullptr ? assembly : "", namespaze != nullptr ? namespaze : "",
                                 klass != nullptr ? klass : "")
                        .c_str());
    return result;
}

MorlatMethod* FindMethodInClassHierarchy(ScriptingClass* klass, const char* name, int32_t argCount,
                                         int32_t flags) noexcept
{
    if (name == nullptr)
        return nullptr;
    for (; klass != nullptr; klass = morlat_class_get_parent(klass))
    {
        if (MorlatMethod* method = FindOwnMethod(klass, name, argCount, flags))
            return method;
        if ((flags & kSearchOwnClassOnly) != 0)
            return nullptr;
    }
    return nullptr;
}

MorlatMethod* FindMethodBelowClass(const char* name, ScriptingClass* klass,
                                   ScriptingClass* stopClass) noexcept
{
    if (name == nullptr)
        return nullptr;
    for (; klass != nullptr && klass != stopClass; klass = morlat_class_get_parent(klass))
    {
        void* iter = nullptr;
        while (MorlatMethod* method = morlat_class_get_methods(klass, &iter))
        {
            if (std::strcmp(morlat_method_get_name(method), name) == 0)
                return method;
        }
    }
    return nullptr;
}

ScriptingClass* FirstNonGenericClass(ScriptingClass* klass, ScriptingClass* stopClass) noexcept
{
    for (; klass != nullptr && klass != stopClass; klass = morlat_class_get_parent(klass))
    {
        if ((morlat_class_get_flags(klass) & morlat::kClassGenericDefinition) == 0)
            return klass;
    }
    return nullptr;
}

ScriptingClass* GetCoreLibraryClassOrLog(const char* namespaze, const char* name) noexcept
{
    ScriptingClass* klass = morlat_class_from_name(morlat_get_corlib(), namespaze, name);
    if (klass == nullptr)
        ErrorString(FormatString("Unable to find corlib type %s.%s", namespaze, name).c_str());
    return klass;
}

ScriptingMethodPtr GetCoreLibraryMethodOrLog(const char* namespaze, const char* klass,
                                             const char* method) noexcept
{
    ScriptingMethodPtr result;
    result.method = FindMethodInClassHierarchy(morlat_class_from_name(morlat_get_corlib(), namespaze, klass),
                                               method, -1, 0);
    if (result.IsNull())
        ErrorString(
            FormatString("Unable to find method %s in corlib %s.%s", method, namespaze, klass).c_str());
    return result;
}
