#include "Platform/morlat/MorlatApi.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/Box.h"
#include "Platform/morlat/ClassLibraryHooks.h"
#include "Platform/morlat/Collector.h"
#include "Platform/morlat/Delegate.h"
#include "Platform/morlat/Enumerator.h"
#include "Platform/morlat/GCHandle.h"
#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/ManagedThread.h"
#include "Platform/morlat/MethodInfo.h"
#include "Platform/morlat/RuntimeInternal.h"
#include "Platform/morlat/String.h"
#include "Platform/morlat/Threading.h"

struct MorlatDomain
{
    std::string friendlyName;
};

namespace
{

struct RuntimeSettings
{
    std::mutex mutex;
    std::vector<std::string> arguments;
    std::string baseDir;
    std::string configDir;
    std::string dataDir;
    MorlatDomain* domain = nullptr;
};

RuntimeSettings& Settings() noexcept
{
    static RuntimeSettings* settings = new RuntimeSettings;
    return *settings;
}

} // namespace

namespace morlat
{

void RegisterCoreClasses() noexcept
{
    System::Object::StaticClass();
    ValueTypeClass();
    EnumClass();
    System::String::StaticClass();
    System::Array::StaticClass();
    ValueClass<bool>::Get();
    ValueClass<char16_t>::Get();
    ValueClass<int8_t>::Get();
    ValueClass<uint8_t>::Get();
    ValueClass<int16_t>::Get();
    ValueClass<uint16_t>::Get();
    ValueClass<int32_t>::Get();
    ValueClass<uint32_t>::Get();
    ValueClass<int64_t>::Get();
    ValueClass<uint64_t>::Get();
    ValueClass<float>::Get();
    ValueClass<double>::Get();
    ValueClass<void*>::Get();
    System::Exception::StaticClass();
    System::SystemException::StaticClass();
    System::NullReferenceException::StaticClass();
    System::IndexOutOfRangeException::StaticClass();
    System::InvalidCastException::StaticClass();
    System::OutOfMemoryException::StaticClass();
    System::ArithmeticException::StaticClass();
    System::DivideByZeroException::StaticClass();
    System::OverflowException::StaticClass();
    System::ArgumentException::StaticClass();
    System::ArgumentNullException::StaticClass();
    System::ArgumentOutOfRangeException::StaticClass();
    System::InvalidOperationException::StaticClass();
    System::NotSupportedException::StaticClass();
    System::NotImplementedException::StaticClass();
    System::ArrayTypeMismatchException::StaticClass();
    System::MemberAccessException::StaticClass();
    System::MissingMemberException::StaticClass();
    System::MissingMethodException::StaticClass();
    System::ExecutionEngineException::StaticClass();
    System::Attribute::StaticClass();
    System::Type::StaticClass();
    System::Reflection::MethodInfo::StaticClass();
    System::Reflection::TargetInvocationException::StaticClass();
    System::Reflection::TargetParameterCountException::StaticClass();
    System::Reflection::TargetException::StaticClass();
    System::Delegate::StaticClass();
    System::MulticastDelegate::StaticClass();
    System::Action::StaticClass();
    System::IDisposable::StaticClass();
    System::Collections::IEnumerator::StaticClass();
    CoroutineEnumerator::StaticClass();
    System::Threading::SynchronizationLockException::StaticClass();
    System::Threading::WaitCallback::StaticClass();
}

} // namespace morlat

void morlat_set_commandline_arguments(int argc, const char* argv[], const char* basedir) noexcept
{
    RuntimeSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.arguments.clear();
    for (int i = 0; i < argc; ++i)
        s.arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    s.baseDir = basedir != nullptr ? basedir : "";
}

void morlat_set_config_dir(const char* dir) noexcept
{
    RuntimeSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.configDir = dir != nullptr ? dir : "";
}

void morlat_set_data_dir(const char* dir) noexcept
{
    RuntimeSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.dataDir = dir != nullptr ? dir : "";
}

const char* morlat_get_config_dir() noexcept
{
    return Settings().configDir.c_str();
}

const char* morlat_get_data_dir() noexcept
{
    return Settings().dataDir.c_str();
}

MorlatDomain* morlat_init(const char* domainName) noexcept
{
    RuntimeSettings& s = Settings();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.domain != nullptr)
            return s.domain;
    }
    bool ok = morlat::InitializeCollector();
    if (ok)
    {
        morlat::RegisterCoreClasses();
        morlat::RegisterClassLibraryClasses();
        morlat::CreatePreallocatedExceptions();
        ok = morlat::ClassRegistryConsistent();
    }
    if (!ok)
    {
        std::fputs("Morlat intialization failed\n", stderr);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(s.mutex);
    s.domain = new MorlatDomain{domainName != nullptr ? domainName : ""};
    return s.domain;
}

MorlatDomain* morlat_domain_get() noexcept
{
    RuntimeSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.domain;
}

const char* morlat_domain_get_friendly_name(MorlatDomain* domain) noexcept
{
    return domain != nullptr ? domain->friendlyName.c_str() : nullptr;
}

void morlat_shutdown() noexcept
{
    // The collector keeps running (objects may still be reached from static data); only the
    // finalizer thread stops and the domain goes away.
    morlat::ShutdownCollector();
    RuntimeSettings& s = Settings();
    std::lock_guard<std::mutex> lock(s.mutex);
    delete s.domain;
    s.domain = nullptr;
}

MorlatImage* morlat_get_corlib() noexcept
{
    return morlat::GetCorlib();
}

MorlatAssembly* morlat_domain_assembly_open(MorlatDomain*, const char* fileName) noexcept
{
    if (fileName == nullptr)
        return nullptr;
    // An assembly and its image are one record here.
    return reinterpret_cast<MorlatAssembly*>(morlat::FindImage(fileName));
}

MorlatImage* morlat_assembly_get_image(MorlatAssembly* assembly) noexcept
{
    return reinterpret_cast<MorlatImage*>(assembly);
}

const char* morlat_image_get_name(MorlatImage* image) noexcept
{
    return image != nullptr ? image->name : nullptr;
}

MorlatClass* morlat_class_from_name(MorlatImage* image, const char* namespaze, const char* name) noexcept
{
    return morlat::FindClass(image, namespaze, name);
}

const char* morlat_class_get_name(MorlatClass* klass) noexcept
{
    return klass != nullptr ? klass->name : nullptr;
}

const char* morlat_class_get_namespace(MorlatClass* klass) noexcept
{
    return klass != nullptr ? klass->namespaze : nullptr;
}

MorlatClass* morlat_class_get_parent(MorlatClass* klass) noexcept
{
    return klass != nullptr ? klass->parent : nullptr;
}

MorlatClass* morlat_class_get_nesting_type(MorlatClass* klass) noexcept
{
    return klass != nullptr ? klass->declaringClass : nullptr;
}

MorlatImage* morlat_class_get_image(MorlatClass* klass) noexcept
{
    return klass != nullptr ? klass->image : nullptr;
}

uint32_t morlat_class_get_flags(MorlatClass* klass) noexcept
{
    return klass != nullptr ? klass->flags : 0;
}

bool morlat_class_is_enum(MorlatClass* klass) noexcept
{
    return klass != nullptr && (klass->flags & morlat::kClassEnum) != 0;
}

bool morlat_class_is_valuetype(MorlatClass* klass) noexcept
{
    return klass != nullptr && klass->IsValueType();
}

MorlatClass* morlat_class_get_element_class(MorlatClass* klass) noexcept
{
    return klass != nullptr ? klass->elementClass : nullptr;
}

MorlatClass* morlat_array_class_get(MorlatClass* elementClass, uint32_t rank) noexcept
{
    // Only one-dimensional arrays exist in this runtime.
    if (rank != 1)
        return nullptr;
    return morlat::GetArrayClass(elementClass);
}

bool morlat_class_is_subclass_of(MorlatClass* klass, MorlatClass* parent, bool checkInterfaces) noexcept
{
    return morlat::ClassIsSubclassOf(klass, parent, checkInterfaces);
}

int32_t morlat_class_instance_size(MorlatClass* klass) noexcept
{
    return klass != nullptr ? static_cast<int32_t>(klass->instanceSize) : 0;
}

MorlatObject* morlat_object_new(MorlatClass* klass) noexcept
{
    if (klass == nullptr || klass->IsArray() || (klass->flags & morlat::kClassString))
        return nullptr;
    return morlat::NewObjectRaw(klass);
}

void morlat_runtime_object_init_exception(MorlatObject* object, MorlatException** exception) noexcept
{
    if (exception != nullptr)
        *exception = nullptr;
    if (object == nullptr)
        return;
    morlat::Class* klass = object->GetClass();
    if (klass->defaultConstruct == nullptr)
    {
        if (exception != nullptr)
            *exception = morlat::ExceptionFromNameMessage(
                morlat::GetCorlib(), "System", "MissingMethodException", "Default constructor not found");
        return;
    }
    try
    {
        klass->defaultConstruct(object);
    }
    catch (const morlat::ThrownBase& thrown)
    {
        if (exception != nullptr)
            *exception = thrown.Exception().Get();
    }
    catch (...)
    {
        if (exception != nullptr)
            *exception =
                morlat::ExceptionFromNameMessage(morlat::GetCorlib(), "System", "ExecutionEngineException",
                                                 "A native exception left managed code");
    }
}

MorlatClass* morlat_object_get_class(MorlatObject* object) noexcept
{
    return object != nullptr ? object->GetClass() : nullptr;
}

MorlatObject* morlat_value_box(MorlatClass* klass, const void* value) noexcept
{
    if (klass == nullptr || !klass->IsValueType() || value == nullptr)
        return nullptr;
    MorlatObject* box = morlat::NewObjectRaw(klass);
    if (box != nullptr)
        std::memcpy(reinterpret_cast<char*>(box) + morlat::Box<int>::kValueOffset, value, klass->elementSize);
    return box;
}

void* morlat_object_unbox(MorlatObject* object) noexcept
{
    if (object == nullptr || !object->GetClass()->IsValueType())
        return nullptr;
    return reinterpret_cast<char*>(object) + morlat::Box<int>::kValueOffset;
}

MorlatString* morlat_string_new_wrapper(const char* utf8) noexcept
{
    if (utf8 == nullptr)
        return nullptr;
    return morlat::StringFromUtf8(utf8, std::strlen(utf8));
}

MorlatString* morlat_string_new_len(const char* utf8, uint32_t byteCount) noexcept
{
    return morlat::StringFromUtf8(utf8, byteCount);
}

MorlatString* morlat_string_new_utf16(const char16_t* chars, int32_t length) noexcept
{
    MorlatString* s = morlat::AllocateString(length);
    if (s != nullptr && length > 0)
        std::memcpy(s->MutableChars(), chars, static_cast<size_t>(length) * sizeof(char16_t));
    return s;
}

int32_t morlat_string_length(MorlatString* string) noexcept
{
    return string != nullptr ? string->get_Length() : 0;
}

char16_t* morlat_string_chars(MorlatString* string) noexcept
{
    return string != nullptr ? string->MutableChars() : nullptr;
}

MorlatArray* morlat_array_new(MorlatClass* elementClass, uintptr_t length) noexcept
{
    if (elementClass == nullptr || length > static_cast<uintptr_t>(INT64_MAX))
        return nullptr;
    return morlat::AllocateArray(morlat::GetArrayClass(elementClass), static_cast<int64_t>(length));
}

uintptr_t morlat_array_length(MorlatArray* array) noexcept
{
    return array != nullptr ? static_cast<uintptr_t>(array->get_LongLength()) : 0;
}

char* morlat_array_addr_with_size(MorlatArray* array, int32_t elementSize, uintptr_t index) noexcept
{
    if (array == nullptr)
        return nullptr;
    return static_cast<char*>(array->Data()) + static_cast<uintptr_t>(elementSize) * index;
}

uint32_t morlat_gchandle_new(MorlatObject* object, bool pinned) noexcept
{
    return morlat::GlobalGCHandles().NewStrong(object, pinned);
}

uint32_t morlat_gchandle_new_weakref(MorlatObject* object, bool) noexcept
{
    // Resurrection is never tracked: the engine asks only for short weak handles.
    return morlat::GlobalGCHandles().NewWeak(object);
}

MorlatObject* morlat_gchandle_get_target(uint32_t handle) noexcept
{
    return morlat::GlobalGCHandles().GetTarget(handle);
}

void morlat_gchandle_free(uint32_t handle) noexcept
{
    morlat::GlobalGCHandles().Free(handle);
}

void morlat_gc_collect(int) noexcept
{
    morlat::DefaultCollector().Collect();
}

void morlat_gc_wait_for_pending_finalizers() noexcept
{
    morlat::WaitForPendingFinalizers();
}

MorlatException* morlat_exception_from_name_msg(MorlatImage* image, const char* namespaze, const char* name,
                                                const char* message) noexcept
{
    return morlat::ExceptionFromNameMessage(image, namespaze, name, message);
}

void morlat_raise_exception(MorlatException* exception)
{
    morlat::Raise(morlat::Ref<System::Exception>(exception));
}

void morlat_install_unhandled_exception_hook(MorlatUnhandledExceptionFunc hook) noexcept
{
    morlat::SetUnhandledExceptionHook(hook);
}

MorlatThread* morlat_thread_current() noexcept
{
    return morlat::CurrentManagedThread();
}

MorlatThread* morlat_thread_attach(MorlatDomain*) noexcept
{
    return morlat::AttachCurrentThread();
}

void morlat_thread_detach(MorlatThread* thread) noexcept
{
    // Only the calling thread can leave the collector's thread list.
    if (thread != nullptr && thread == morlat::CurrentManagedThread())
        morlat::DetachCurrentThread();
}

void morlat_post_to_main_thread(void (*callback)(void*), void* userData) noexcept
{
    morlat::PostToMainThread(callback, userData);
}

int morlat_run_main_thread_posts() noexcept
{
    return morlat::RunMainThreadPosts();
}

// ---- Metadata ----------------------------------------------------------------------------

namespace
{

// Iterators are 1-based positions kept in the caller's pointer.
template <class T>
T Next(T const* items, uint32_t count, void** iter) noexcept
{
    if (iter == nullptr)
        return nullptr;
    uintptr_t next = reinterpret_cast<uintptr_t>(*iter);
    if (next >= count)
        return nullptr;
    *iter = reinterpret_cast<void*>(next + 1);
    return items[next];
}

} // namespace

MorlatMethod* morlat_class_get_methods(MorlatClass* klass, void** iter) noexcept
{
    morlat::ClassView v = morlat::GetClassView(klass);
    return Next(v.methods, v.methodCount, iter);
}

MorlatClassField* morlat_class_get_fields(MorlatClass* klass, void** iter) noexcept
{
    morlat::ClassView v = morlat::GetClassView(klass);
    return Next(v.fields, v.fieldCount, iter);
}

MorlatClass* morlat_class_get_nested_types(MorlatClass* klass, void** iter) noexcept
{
    morlat::ClassView v = morlat::GetClassView(klass);
    return Next(v.nestedTypes, v.nestedTypeCount, iter);
}

MorlatMethod* morlat_class_get_method_from_name(MorlatClass* klass, const char* name, int paramCount) noexcept
{
    return morlat::FindMethod(klass, name, paramCount);
}

MorlatClassField* morlat_class_get_field_from_name(MorlatClass* klass, const char* name) noexcept
{
    return morlat::FindField(klass, name);
}

bool morlat_class_has_attribute(MorlatClass* klass, MorlatClass* attributeClass) noexcept
{
    return klass != nullptr && morlat::HasAttribute(morlat::GetClassView(klass).attributes, attributeClass);
}

bool morlat_method_has_attribute(MorlatMethod* method, MorlatClass* attributeClass) noexcept
{
    return method != nullptr &&
           (morlat::GetClassView(method->klass), morlat::HasAttribute(method->attributes, attributeClass));
}

bool morlat_field_has_attribute(MorlatClassField* field, MorlatClass* attributeClass) noexcept
{
    return field != nullptr &&
           (morlat::GetClassView(field->parent), morlat::HasAttribute(field->attributes, attributeClass));
}

MorlatClass* morlat_class_from_system_type(MorlatObject* typeObject) noexcept
{
    return morlat::ClassFromTypeObject(typeObject);
}

MorlatObject* morlat_class_get_type_object(MorlatClass* klass) noexcept
{
    return morlat::GetTypeObject(klass);
}

const char* morlat_method_get_name(MorlatMethod* method) noexcept
{
    return method != nullptr ? method->name : nullptr;
}

MorlatClass* morlat_method_get_class(MorlatMethod* method) noexcept
{
    return method != nullptr ? method->klass : nullptr;
}

uint32_t morlat_method_get_param_count(MorlatMethod* method) noexcept
{
    return method != nullptr ? method->paramCount : 0;
}

const MorlatType* morlat_method_get_param(MorlatMethod* method, uint32_t index) noexcept
{
    return method != nullptr && index < method->paramCount ? &method->params[index] : nullptr;
}

const MorlatType* morlat_method_get_return_type(MorlatMethod* method) noexcept
{
    return method != nullptr ? &method->returnType : nullptr;
}

uint32_t morlat_method_get_flags(MorlatMethod* method) noexcept
{
    return method != nullptr ? method->flags : 0;
}

bool morlat_method_is_instance(MorlatMethod* method) noexcept
{
    return method != nullptr && !method->IsStatic();
}

bool morlat_method_is_generic(MorlatMethod* method) noexcept
{
    return method != nullptr && (method->flags & morlat::kMethodGenericDefinition) != 0;
}

bool morlat_method_is_inflated(MorlatMethod* method) noexcept
{
    return method != nullptr && (method->flags & morlat::kMethodGenericInstance) != 0;
}

MorlatMethod* morlat_object_get_virtual_method(MorlatObject* object, MorlatMethod* method) noexcept
{
    if (object == nullptr)
        return method;
    return morlat::FindVirtualMethod(object->GetClass(), method);
}

MorlatClass* morlat_type_get_class(const MorlatType* type) noexcept
{
    return type != nullptr ? type->klass : nullptr;
}

bool morlat_type_is_byref(const MorlatType* type) noexcept
{
    return type != nullptr && type->byRef;
}

int morlat_type_get_type(const MorlatType* type) noexcept
{
    if (type == nullptr)
        return 0;
    return type->klass != nullptr ? static_cast<int>(type->klass->elementTypeCode) : morlat::kTypeVoid;
}

const char* morlat_field_get_name(MorlatClassField* field) noexcept
{
    return field != nullptr ? field->name : nullptr;
}

MorlatClass* morlat_field_get_parent(MorlatClassField* field) noexcept
{
    return field != nullptr ? field->parent : nullptr;
}

uint32_t morlat_field_get_flags(MorlatClassField* field) noexcept
{
    return field != nullptr ? field->flags : 0;
}

uint32_t morlat_field_get_offset(MorlatClassField* field) noexcept
{
    return field != nullptr ? field->offset : 0;
}

const MorlatType* morlat_field_get_type(MorlatClassField* field) noexcept
{
    return field != nullptr ? &field->type : nullptr;
}

MorlatObject* morlat_runtime_invoke(MorlatMethod* method, void* target, void** args,
                                    MorlatException** exception) noexcept
{
    return morlat::RuntimeInvoke(method, target, args, exception);
}

MorlatObject* morlat_runtime_invoke_convert_args(MorlatMethod* method, void* target, MorlatObject** args,
                                                 int argCount, MorlatException** exception) noexcept
{
    if (argCount < 0)
        argCount = -1; // never a method's count: refused as a count mismatch
    return morlat::RuntimeInvokeObjects(method, target, args, static_cast<uint32_t>(argCount), exception);
}

void morlat_add_internal_call(const char* name, const void* function) noexcept
{
    morlat::AddInternalCall(name, function);
}

const void* morlat_codegen_resolve_icall(const char* name) noexcept
{
    return morlat::ResolveInternalCall(name);
}
