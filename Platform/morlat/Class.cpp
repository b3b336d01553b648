#include "Platform/morlat/Class.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Object.h"

namespace morlat
{
namespace
{

struct Registry
{
    std::mutex mutex;
    std::map<std::string, Image*> images;
    std::map<std::tuple<const Image*, std::string, std::string>, Class*> byName;
    std::vector<Class*> all;
    bool consistent = true;
};

Registry& GetRegistry() noexcept
{
    static Registry* registry = new Registry;
    return *registry;
}

// "Folder/VemroEngine.dll" and "VemroEngine" name the same image.
std::string ImageKey(const char* name)
{
    std::string key(name != nullptr ? name : "");
    size_t slash = key.find_last_of('/');
    if (slash != std::string::npos)
        key.erase(0, slash + 1);
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0)
        key.erase(key.size() - 4);
    return key;
}

char* CopyText(const std::string& text)
{
    char* copy = new char[text.size() + 1];
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

Image* GetImageLocked(Registry& r, const char* name)
{
    std::string key = ImageKey(name);
    auto it = r.images.find(key);
    if (it != r.images.end())
        return it->second;
    Image* image = new Image{CopyText(key), CopyText(key + ".dll")};
    r.images.emplace(key, image);
    return image;
}

uint32_t ElementTypeCodeOf(const Class* k) noexcept
{
    if (k->flags & kClassArray)
        return kTypeSZArray;
    if (k->flags & kClassString)
        return kTypeString;
    if (k->flags & kClassPrimitive)
    {
        static const struct
        {
            const char* name;
            uint32_t code;
        } kPrimitives[] = {{"Boolean", kTypeBoolean}, {"Char", kTypeChar}, {"SByte", kTypeI1},
                           {"Byte", kTypeU1},         {"Int16", kTypeI2},  {"UInt16", kTypeU2},
                           {"Int32", kTypeI4},        {"UInt32", kTypeU4}, {"Int64", kTypeI8},
                           {"UInt64", kTypeU8},       {"Single", kTypeR4}, {"Double", kTypeR8},
                           {"IntPtr", kTypeIntPtr}};
        for (const auto& p : kPrimitives)
            if (std::strcmp(p.name, k->name) == 0)
                return p.code;
    }
    if (k->flags & kClassValueType)
        return kTypeValueType;
    if (k->flags & kClassGenericInstance)
        return kTypeGenericInstance;
    if (k->parent == nullptr && (k->flags & kClassInterface) == 0)
        return kTypeObject;
    return kTypeClass;
}

// The registry key of a class: nested classes are known by their outer classes' names too.
std::string NestedPath(const Class* k)
{
    if (k->declaringClass == nullptr)
        return k->name;
    return NestedPath(k->declaringClass) + "/" + k->name;
}

} // namespace

Image* GetImage(const char* name) noexcept
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return GetImageLocked(r, name);
}

Image* FindImage(const char* name) noexcept
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.images.find(ImageKey(name));
    return it != r.images.end() ? it->second : nullptr;
}

Image* GetCorlib() noexcept
{
    static Image* const corlib = GetImage("mscorlib");
    return corlib;
}

Class* RegisterClass(const ClassDefinition& d) noexcept
{
    Registry& r = GetRegistry();
    Class* k = new Class{};
    k->name = CopyText(d.name != nullptr ? d.name : "");
    k->namespaze = CopyText(d.namespaze != nullptr ? d.namespaze : "");
    k->parent = d.parent;
    k->flags = d.flags;
    k->instanceSize = d.instanceSize;
    k->elementSize = d.elementSize;
    k->elementClass = d.elementClass;
    k->rank = (d.flags & kClassArray) ? 1 : 0;
    k->interfaces = d.interfaces;
    k->interfaceCount = d.interfaceCount;
    k->interfaceCasts = d.interfaceCasts;
    k->declaringClass = d.declaringClass;
    k->genericDefinition = d.genericDefinition;
    k->genericArguments = d.genericArguments;
    k->genericArgumentCount = d.genericArgumentCount;
    k->describe = d.describe;
    k->elementTypeCode = ElementTypeCodeOf(k);
    k->rawConstruct = d.rawConstruct;
    k->defaultConstruct = d.defaultConstruct;
    k->raise = d.raise;

    bool tooDeep = false;
    if (d.parent != nullptr)
    {
        k->depth = d.parent->depth + 1;
        if (k->depth >= kMaxClassDepth)
        {
            tooDeep = true;
            k->depth = d.parent->depth;
        }
        for (uint32_t i = 0; i < k->depth; ++i)
            k->ancestors[i] = d.parent->ancestors[i];
    }
    k->ancestors[k->depth] = k;

    std::lock_guard<std::mutex> lock(r.mutex);
    k->image = GetImageLocked(r, d.image);
    if (tooDeep)
    {
        std::fprintf(stderr, "morlat: class %s.%s derives too deeply\n", k->namespaze, k->name);
        r.consistent = false;
    }
    // Array classes and closed generic classes have no name of their own to be found by.
    if ((k->flags & (kClassArray | kClassGenericInstance)) == 0)
    {
        auto key =
            std::make_tuple(static_cast<const Image*>(k->image), std::string(k->namespaze), NestedPath(k));
        if (!r.byName.emplace(key, k).second)
        {
            std::fprintf(stderr, "morlat: class [%s]%s.%s is defined twice\n", k->image->name, k->namespaze,
                         k->name);
            r.consistent = false;
        }
    }
    r.all.push_back(k);
    return k;
}

Class* FindClass(const Image* image, const char* namespaze, const char* name) noexcept
{
    if (image == nullptr || name == nullptr)
        return nullptr;
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(
        std::make_tuple(image, std::string(namespaze != nullptr ? namespaze : ""), std::string(name)));
    return it != r.byName.end() ? it->second : nullptr;
}

std::string GetClassFullName(const Class* klass)
{
    if (klass == nullptr)
        return {};
    if (klass->IsArray())
        return GetClassFullName(klass->elementClass) + "[]";
    std::string text;
    if (klass->declaringClass != nullptr)
    {
        text = GetClassFullName(klass->declaringClass);
        text += '+';
    }
    else if (klass->namespaze != nullptr && klass->namespaze[0] != '\0')
    {
        text = klass->namespaze;
        text += '.';
    }
    text += klass->name;
    Class* const* arguments = GetGenericArguments(klass);
    if (klass->genericArgumentCount != 0 && arguments != nullptr)
    {
        text += '[';
        for (uint32_t i = 0; i < klass->genericArgumentCount; ++i)
        {
            if (i != 0)
                text += ',';
            text += GetClassFullName(arguments[i]);
        }
        text += ']';
    }
    return text;
}

Class* GetArrayClass(Class* elementClass) noexcept
{
    if (elementClass == nullptr)
        return nullptr;
    uint32_t size = elementClass->IsValueType() ? elementClass->elementSize : sizeof(void*);
    return GetArrayClassFor(elementClass, size, nullptr);
}

bool ClassRegistryConsistent() noexcept
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    return r.consistent;
}

void ForEachClass(void (*visit)(Class* klass, void* userData), void* userData) noexcept
{
    Registry& r = GetRegistry();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (Class* k : r.all)
        visit(k, userData);
}

} // namespace morlat
