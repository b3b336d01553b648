#include "Platform/morlat/Metadata.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/morlat/Box.h"
#include "Platform/morlat/CallStack.h"
#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/String.h"

namespace morlat
{

struct AttributeStore
{
    std::vector<Attribute> items;
};

struct ClassMetadata
{
    // Records are never freed and never move: lookups hand out pointers to them.
    std::deque<Field> fieldStore;
    std::deque<Method> methodStore;
    std::deque<Property> propertyStore;
    std::deque<std::string> names;
    std::vector<const Field*> fields;
    std::vector<const Method*> methods;
    std::vector<const Property*> properties;
    std::vector<Class*> nestedTypes;
    std::vector<Attribute> classAttributes;
    std::map<const void*, std::vector<Attribute>> memberAttributes;

    // Hierarchy lookups by (name, parameter count). Keyed on the name itself: two names never
    // share an entry.
    std::mutex cacheMutex;
    std::map<std::pair<std::string, int32_t>, const Method*> lookupCache;
};

struct MetadataSink
{
    ClassMetadata metadata;
};

namespace
{

// One lock for building metadata: a registration block may make other classes' records but
// never queries metadata itself, so building never waits on another build.
std::mutex& BuildMutex() noexcept
{
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

void CollectNested(Class* k, void* userData)
{
    auto* pair = static_cast<std::pair<Class*, ClassMetadata*>*>(userData);
    if (k->declaringClass == pair->first)
        pair->second->nestedTypes.push_back(k);
}

ClassMetadata* EnsureMetadata(Class* klass) noexcept
{
    ClassMetadata* existing = klass->metadata.load(std::memory_order_acquire);
    if (existing != nullptr)
        return existing;
    std::lock_guard<std::mutex> lock(BuildMutex());
    existing = klass->metadata.load(std::memory_order_relaxed);
    if (existing != nullptr)
        return existing;
    auto* sink = new MetadataSink;
    ClassMetadata* md = &sink->metadata;
    if (klass->describe != nullptr)
    {
        try
        {
            klass->describe(klass, md);
        }
        catch (...)
        {
            // Only running out of memory while making an attribute can get here.
            std::fprintf(stderr, "morlat: describing class %s.%s failed\n", klass->namespaze, klass->name);
        }
    }
    // Attribute lists point into the vectors: fix them once the block has run.
    for (Field& f : md->fieldStore)
    {
        auto it = md->memberAttributes.find(&f);
        if (it != md->memberAttributes.end())
            f.attributes = {it->second.data(), static_cast<uint32_t>(it->second.size())};
    }
    for (Method& m : md->methodStore)
    {
        auto it = md->memberAttributes.find(&m);
        if (it != md->memberAttributes.end())
            m.attributes = {it->second.data(), static_cast<uint32_t>(it->second.size())};
    }
    std::pair<Class*, ClassMetadata*> pair(klass, md);
    ForEachClass(&CollectNested, &pair);
    klass->metadata.store(md, std::memory_order_release);
    return md;
}

const char* Keep(ClassMetadata* md, const char* text)
{
    md->names.emplace_back(text != nullptr ? text : "");
    return md->names.back().c_str();
}

bool NameMatches(const Method* m, const char* name, int32_t paramCount) noexcept
{
    return std::strcmp(m->name, name) == 0 &&
           (paramCount < 0 || m->paramCount == static_cast<uint32_t>(paramCount)) &&
           (m->flags & kMethodGenericDefinition) == 0;
}

System::Exception* ExceptionWithMessage(const char* namespaze, const char* name, const char* message) noexcept
{
    return ExceptionFromNameMessage(GetCorlib(), namespaze, name, message);
}

} // namespace

MetadataSink* SinkOf(ClassMetadata* metadata) noexcept
{
    // The sink's only member is the metadata, at offset 0.
    return reinterpret_cast<MetadataSink*>(metadata);
}

Field* AddField(MetadataSink* sink, const Field& field) noexcept
{
    ClassMetadata* md = &sink->metadata;
    md->fieldStore.push_back(field);
    Field& f = md->fieldStore.back();
    f.name = Keep(md, field.name);
    md->fields.push_back(&f);
    return &f;
}

Method* AddMethod(MetadataSink* sink, const Method& method) noexcept
{
    ClassMetadata* md = &sink->metadata;
    md->methodStore.push_back(method);
    Method& m = md->methodStore.back();
    m.name = Keep(md, method.name);
    md->methods.push_back(&m);
    return &m;
}

void AddProperty(MetadataSink* sink, const char* name, const Method* getter, const Method* setter) noexcept
{
    ClassMetadata* md = &sink->metadata;
    Class* parent = getter != nullptr ? getter->klass : (setter != nullptr ? setter->klass : nullptr);
    md->propertyStore.push_back(Property{Keep(md, name), parent, getter, setter});
    md->properties.push_back(&md->propertyStore.back());
}

void AddAttribute(MetadataSink* sink, const void* target, System::Object* attribute) noexcept
{
    if (attribute == nullptr)
        return;
    ClassMetadata* md = &sink->metadata;
    // Attribute objects live in native memory's view: a strong handle keeps each for good.
    GlobalGCHandles().NewStrong(attribute, false);
    Attribute a{attribute->GetClass(), attribute};
    if (target == nullptr)
        md->classAttributes.push_back(a);
    else
        md->memberAttributes[target].push_back(a);
}

bool SinkHasMethod(MetadataSink* sink, const char* name) noexcept
{
    for (const Method* m : sink->metadata.methods)
        if (std::strcmp(m->name, name) == 0)
            return true;
    return false;
}

const char* ClassBuilderBase::AccessorName(const char* prefix, const char* name) noexcept
{
    // Copied again by AddMethod; this copy only has to outlive the call.
    static thread_local std::string text;
    text = std::string(prefix) + name;
    return text.c_str();
}

ClassView GetClassView(Class* klass) noexcept
{
    ClassView v{};
    if (klass == nullptr)
        return v;
    ClassMetadata* md = EnsureMetadata(klass);
    v.fields = md->fields.data();
    v.fieldCount = static_cast<uint32_t>(md->fields.size());
    v.methods = md->methods.data();
    v.methodCount = static_cast<uint32_t>(md->methods.size());
    v.properties = md->properties.data();
    v.propertyCount = static_cast<uint32_t>(md->properties.size());
    v.nestedTypes = md->nestedTypes.data();
    v.nestedTypeCount = static_cast<uint32_t>(md->nestedTypes.size());
    v.attributes = {md->classAttributes.data(), static_cast<uint32_t>(md->classAttributes.size())};
    return v;
}

const Method* FindMethodByParameterTypes(Class* klass, const char* name, Class* const* types, uint32_t count,
                                         Class* stopBefore) noexcept
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    const auto takes = [](const TypeRef& param, Class* type) noexcept
    {
        if (param.byRef || param.klass == nullptr || type == nullptr)
            return false;
        const bool primitive = (param.klass->flags & kClassPrimitive) != 0;
        if (primitive != ((type->flags & kClassPrimitive) != 0))
            return false;
        return ClassIsSubclassOf(type, param.klass, true);
    };
    for (Class* k = klass; k != nullptr && k != stopBefore; k = k->parent)
    {
        for (const Method* m : EnsureMetadata(k)->methods)
        {
            if (m->IsStatic() || !NameMatches(m, name, static_cast<int32_t>(count)))
                continue;
            bool fits = true;
            for (uint32_t i = 0; i < count && fits; ++i)
                fits = takes(m->params[i], types[i]);
            if (fits)
                return m;
        }
    }
    return nullptr;
}

const Method* FindMethod(Class* klass, const char* name, int32_t paramCount) noexcept
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    ClassMetadata* md = EnsureMetadata(klass);
    std::pair<std::string, int32_t> key(name, paramCount < 0 ? -1 : paramCount);
    {
        std::lock_guard<std::mutex> lock(md->cacheMutex);
        auto it = md->lookupCache.find(key);
        if (it != md->lookupCache.end())
            return it->second;
    }
    const Method* found = nullptr;
    for (Class* k = klass; k != nullptr && found == nullptr; k = k->parent)
    {
        for (const Method* m : EnsureMetadata(k)->methods)
        {
            if (NameMatches(m, name, paramCount))
            {
                found = m;
                break;
            }
        }
    }
    std::lock_guard<std::mutex> lock(md->cacheMutex);
    md->lookupCache.emplace(std::move(key), found);
    return found;
}

const Field* FindField(Class* klass, const char* name) noexcept
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (const Field* f : EnsureMetadata(klass)->fields)
        if (std::strcmp(f->name, name) == 0)
            return f;
    return nullptr;
}

const Property* FindProperty(Class* klass, const char* name) noexcept
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (const Property* p : EnsureMetadata(klass)->properties)
        if (std::strcmp(p->name, name) == 0)
            return p;
    return nullptr;
}

const Method* FindVirtualMethod(Class* klass, const Method* method) noexcept
{
    if (klass == nullptr || method == nullptr || method->IsStatic())
        return method;
    for (Class* k = klass; k != nullptr && k != method->klass; k = k->parent)
        for (const Method* m : EnsureMetadata(k)->methods)
            if (!m->IsStatic() && NameMatches(m, method->name, static_cast<int32_t>(method->paramCount)))
                return m;
    return method;
}

bool HasAttribute(const AttributeList& list, Class* attributeClass) noexcept
{
    return GetAttribute(list, attributeClass) != nullptr;
}

System::Object* GetAttribute(const AttributeList& list, Class* attributeClass) noexcept
{
    for (uint32_t i = 0; i < list.count; ++i)
        if (ClassIsSubclassOf(list.items[i].klass, attributeClass, false))
            return list.items[i].instance;
    return nullptr;
}

bool FieldLayoutCoversObject(Class* klass) noexcept
{
    if (klass == nullptr)
        return false;
    const auto& fields = EnsureMetadata(klass)->fields;
    // The base's fields end at most at its size; ours may start in its tail padding.
    uint32_t baseSize = klass->parent != nullptr ? klass->parent->instanceSize : 0;
    uint32_t end = 0;
    bool first = true;
    for (const Field* f : fields)
    {
        if (f->flags & kFieldStatic)
            continue;
        if (first)
        {
            if (f->offset < sizeof(System::Object) || f->offset + 8 <= baseSize || f->offset >= baseSize + 8)
                return false;
        }
        else if (f->offset < end || f->offset - end >= 8)
        {
            return false; // overlapping, out of order, or more than padding between two fields
        }
        first = false;
        end = f->offset + f->size;
    }
    if (first)
        return true; // no instance fields
    return end <= klass->instanceSize && klass->instanceSize - end < 8;
}

namespace
{

template <class Body>
System::Object* Boundary(Body&& body, System::Exception** exception) noexcept
{
    if (exception != nullptr)
        *exception = nullptr;
    try
    {
        return body();
    }
    catch (const ThrownBase& thrown)
    {
        if (exception != nullptr)
            *exception = thrown.Exception().Get();
        else
            ReportUnhandledException(thrown.Exception().Get());
    }
    catch (...)
    {
        System::Exception* e = ExceptionWithMessage("System", "ExecutionEngineException",
                                                    "A native exception left managed code");
        if (exception != nullptr)
            *exception = e;
        else
            ReportUnhandledException(e);
    }
    return nullptr;
}

System::Object* CallMethod(const Method* method, void* target, void** args)
{
    if (method->invoker == nullptr || (method->flags & kMethodGenericDefinition) != 0)
        RaiseNew<System::InvalidOperationException>(
            MORLAT_LITERAL(u"Late bound operations cannot be performed on types or methods for which "
                           u"ContainsGenericParameters is true."));
    if (!method->IsStatic() && target == nullptr)
        RaiseNullReference();
    CallFrameScope frame(method);
    return method->invoker(method, target, args);
}

[[noreturn]] void RaiseParameterCount()
{
    RaiseNew<System::Reflection::TargetParameterCountException>(MORLAT_LITERAL(u"Parameter count mismatch."));
}

// Turns boxed arguments into the `void** args` protocol: value parameters point into the box.
void UnboxArguments(const Method* method, System::Object* const* objects, void** args)
{
    for (uint32_t i = 0; i < method->paramCount; ++i)
    {
        System::Object* o = objects != nullptr ? objects[i] : nullptr;
        const TypeRef& t = method->params[i];
        if (t.klass != nullptr && t.klass->IsValueType() && !t.byRef)
        {
            if (o == nullptr)
                RaiseNew<System::ArgumentException>(
                    MORLAT_LITERAL(u"Null value for a value-type parameter."));
            Class* have = o->GetClass();
            bool sameEnumBase = (have->flags & kClassEnum) && have->elementClass == t.klass;
            if (have != t.klass && !sameEnumBase &&
                !((t.klass->flags & kClassEnum) && t.klass->elementClass == have))
                RaiseNew<System::ArgumentException>(
                    MORLAT_LITERAL(u"Object type cannot be converted to target type."));
            args[i] = reinterpret_cast<char*>(o) + Box<int>::kValueOffset;
        }
        else
        {
            if (o != nullptr && t.klass != nullptr && !ClassIsSubclassOf(o->GetClass(), t.klass))
                RaiseNew<System::ArgumentException>(
                    MORLAT_LITERAL(u"Object type cannot be converted to target type."));
            args[i] = o;
        }
    }
}

constexpr uint32_t kMaxObjectArguments = 32;

} // namespace

System::Object* RuntimeInvoke(const Method* method, void* target, void** args,
                              System::Exception** exception) noexcept
{
    if (method == nullptr)
    {
        if (exception != nullptr)
            *exception = nullptr;
        return nullptr;
    }
    return Boundary([&] { return CallMethod(method, target, args); }, exception);
}

System::Object* RuntimeInvoke(const Method* method, void* target, void** args, uint32_t argCount,
                              System::Exception** exception) noexcept
{
    if (method == nullptr)
    {
        if (exception != nullptr)
            *exception = nullptr;
        return nullptr;
    }
    return Boundary(
        [&]
        {
            if (argCount != method->paramCount)
                RaiseParameterCount();
            return CallMethod(method, target, args);
        },
        exception);
}

// Calls that take their target as an object get a box for a value type's instance method; the
// method works on the boxed copy's fields in place, as it would on the value itself.
void* ObjectTarget(const Method* method, System::Object* target)
{
    if (target == nullptr || method->IsStatic() || method->klass == nullptr || !method->klass->IsValueType())
        return target;
    if (target->GetClass() != method->klass)
        RaiseNew<System::Reflection::TargetException>(MORLAT_LITERAL(u"Object does not match target type."));
    return reinterpret_cast<char*>(target) + Box<int32_t>::kValueOffset;
}

System::Object* RuntimeInvokeObjects(const Method* method, void* target, System::Object* const* objects,
                                     uint32_t argCount, System::Exception** exception) noexcept
{
    if (method == nullptr)
    {
        if (exception != nullptr)
            *exception = nullptr;
        return nullptr;
    }
    return Boundary(
        [&]
        {
            if (argCount != method->paramCount || argCount > kMaxObjectArguments)
                RaiseParameterCount();
            void* args[kMaxObjectArguments];
            UnboxArguments(method, objects, args);
            return CallMethod(method, ObjectTarget(method, static_cast<System::Object*>(target)), args);
        },
        exception);
}

Ref<System::Object> InvokeReflection(const Method* method, Ref<System::Object> target,
                                     System::Object* const* objects, uint32_t argCount)
{
    if (method == nullptr)
        RaiseNew<System::ArgumentNullException>(MORLAT_LITERAL(u"method"));
    if (argCount != method->paramCount || argCount > kMaxObjectArguments)
        RaiseParameterCount();
    void* args[kMaxObjectArguments];
    UnboxArguments(method, objects, args);
    if (!method->IsStatic() && target.IsNull())
        RaiseNew<System::Reflection::TargetException>(
            MORLAT_LITERAL(u"Non-static method requires a target."));
    // A wrong target is the caller's fault: its TargetException is not wrapped as the method's.
    void* self = ObjectTarget(method, target.Get());
    try
    {
        return Ref<System::Object>(CallMethod(method, self, args));
    }
    catch (const ThrownBase& thrown)
    {
        RaiseNew<System::Reflection::TargetInvocationException>(
            MORLAT_LITERAL(u"Exception has been thrown by the target of an invocation."), thrown.Exception());
    }
}

System::Object* GetTypeObject(Class* klass) noexcept
{
    if (klass == nullptr)
        return nullptr;
    System::Object* existing = klass->typeObject.load(std::memory_order_acquire);
    if (existing != nullptr)
        return existing;
    auto* type = static_cast<System::Type*>(NewObjectRaw(System::Type::StaticClass()));
    if (type == nullptr)
        return nullptr;
    type->_class = klass;
    System::Object* expected = nullptr;
    if (klass->typeObject.compare_exchange_strong(expected, type, std::memory_order_acq_rel))
    {
        // The class record lives in native memory: hold its type object for good.
        GlobalGCHandles().NewStrong(type, false);
        return type;
    }
    return expected;
}

Class* ClassFromTypeObject(System::Object* typeObject) noexcept
{
    if (typeObject == nullptr || typeObject->GetClass() != System::Type::StaticClass())
        return nullptr;
    return static_cast<System::Type*>(typeObject)->_class;
}

namespace
{

struct EnumTable
{
    std::mutex mutex;
    std::map<const Class*, std::vector<EnumMember>> members;
};

EnumTable& Enums() noexcept
{
    static EnumTable* table = new EnumTable;
    return *table;
}

} // namespace

void RegisterEnumMembers(Class* enumClass, const EnumMember* members, uint32_t count) noexcept
{
    if (enumClass == nullptr || (enumClass->flags & kClassEnum) == 0)
        return;
    EnumTable& t = Enums();
    std::lock_guard<std::mutex> lock(t.mutex);
    std::vector<EnumMember>& list = t.members[enumClass];
    list.clear();
    for (uint32_t i = 0; i < count; ++i)
        list.push_back(EnumMember{Keep(EnsureMetadata(enumClass), members[i].name), members[i].value});
}

uint32_t GetEnumMembers(Class* enumClass, const EnumMember** members) noexcept
{
    EnumTable& t = Enums();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.members.find(enumClass);
    if (it == t.members.end())
    {
        *members = nullptr;
        return 0;
    }
    // Registered before use and never changed afterwards.
    *members = it->second.data();
    return static_cast<uint32_t>(it->second.size());
}

const char* GetEnumName(Class* enumClass, int64_t value) noexcept
{
    const EnumMember* members;
    uint32_t count = GetEnumMembers(enumClass, &members);
    for (uint32_t i = 0; i < count; ++i)
        if (members[i].value == value)
            return members[i].name;
    return nullptr;
}

bool GetEnumValue(Class* enumClass, const char* name, int64_t* value) noexcept
{
    const EnumMember* members;
    uint32_t count = GetEnumMembers(enumClass, &members);
    for (uint32_t i = 0; name != nullptr && i < count; ++i)
    {
        if (std::strcmp(members[i].name, name) == 0)
        {
            *value = members[i].value;
            return true;
        }
    }
    return false;
}

Class* GetGenericDefinition(const char* image, const char* namespaze, const char* name) noexcept
{
    static std::mutex mutex;
    std::lock_guard<std::mutex> lock(mutex);
    if (Class* existing = FindClass(GetImage(image), namespaze, name))
        return existing;
    ClassDefinition d{};
    d.image = image;
    d.namespaze = namespaze;
    d.name = name;
    d.parent = System::Object::StaticClass();
    d.flags = kClassGenericDefinition | kClassAbstract;
    d.instanceSize = sizeof(System::Object);
    return RegisterClass(d);
}

void* InterfaceCastOf(System::Object* object, Class* interfaceClass) noexcept
{
    if (object == nullptr || interfaceClass == nullptr)
        return nullptr;
    for (Class* k = object->GetClass(); k != nullptr; k = k->parent)
        for (uint32_t i = 0; i < k->interfaceCount; ++i)
            if (k->interfaces[i] == interfaceClass && k->interfaceCasts != nullptr)
                return k->interfaceCasts[i](object);
    return nullptr;
}

Class* DefineInterface(const char* image, const char* namespaze, const char* name,
                       void (*describe)(Class*, ClassMetadata*)) noexcept
{
    ClassDefinition d{};
    d.image = image;
    d.namespaze = namespaze;
    d.name = name;
    d.flags = kClassInterface | kClassAbstract;
    d.describe = describe;
    return RegisterClass(d);
}

namespace
{

// Generic interface instances whose type arguments are still to be named, and those named.
struct PendingGenericArguments
{
    std::mutex mutex;
    std::unordered_map<const Class*, Class* const* (*)() noexcept> resolvers;
    std::unordered_map<const Class*, Class* const*> resolved;
};

PendingGenericArguments& GenericInterfaceArguments() noexcept
{
    static PendingGenericArguments* const pending = new PendingGenericArguments();
    return *pending;
}

} // namespace

Class* DefineGenericInterface(const char* image, const char* namespaze, const char* name,
                              void (*describe)(Class*, ClassMetadata*), Class* const* (*arguments)() noexcept,
                              uint32_t argumentCount) noexcept
{
    ClassDefinition d{};
    d.image = image;
    d.namespaze = namespaze;
    d.name = name;
    d.flags = kClassInterface | kClassAbstract | kClassGenericInstance;
    d.describe = describe;
    d.genericDefinition = GetGenericDefinition(image, namespaze, name);
    d.genericArgumentCount = argumentCount;
    Class* klass = RegisterClass(d);
    PendingGenericArguments& p = GenericInterfaceArguments();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.resolvers.emplace(klass, arguments);
    return klass;
}

Class* const* GetGenericArguments(const Class* klass) noexcept
{
    if (klass == nullptr)
        return nullptr;
    if ((klass->flags & (kClassInterface | kClassGenericInstance)) !=
        (kClassInterface | kClassGenericInstance))
        return klass->genericArguments;
    PendingGenericArguments& p = GenericInterfaceArguments();
    Class* const* (*resolve)() noexcept = nullptr;
    {
        std::lock_guard<std::mutex> lock(p.mutex);
        auto done = p.resolved.find(klass);
        if (done != p.resolved.end())
            return done->second;
        auto pending = p.resolvers.find(klass);
        if (pending == p.resolvers.end())
            return nullptr;
        resolve = pending->second;
    }
    // Outside the lock: naming the arguments may build their records.
    Class* const* arguments = resolve();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.resolved.emplace(klass, arguments);
    return arguments;
}

} // namespace morlat
