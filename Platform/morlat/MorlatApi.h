#pragma once
// The operations the engine's scripting bridge reaches the runtime through. Handles are opaque
// pointers; a miss yields null. No managed exception leaves these functions except
// morlat_raise_exception, whose purpose it is.
#include <cstddef>
#include <cstdint>

#include "Platform/morlat/Class.h"

namespace System
{
class Object;
class String;
class Array;
class Exception;
} // namespace System

namespace morlat
{
struct ManagedThread;
struct LivenessState;
struct Method;
struct Field;
struct TypeRef;
} // namespace morlat

typedef morlat::Class MorlatClass;
typedef morlat::Image MorlatImage;
typedef System::Object MorlatObject;
typedef System::String MorlatString;
typedef System::Array MorlatArray;
typedef System::Exception MorlatException;
typedef morlat::ManagedThread MorlatThread;
typedef morlat::LivenessState MorlatLivenessState;
typedef const morlat::Method MorlatMethod;
typedef const morlat::Field MorlatClassField;
typedef morlat::TypeRef MorlatType;
struct MorlatDomain;
struct MorlatAssembly;

// Start and stop. morlat_init makes the root domain; null (after "Morlat intialization failed"
// on stderr) when the collector or the class registry is inconsistent.
void morlat_set_commandline_arguments(int argc, const char* argv[], const char* basedir) noexcept;
void morlat_set_config_dir(const char* dir) noexcept;
void morlat_set_data_dir(const char* dir) noexcept;
const char* morlat_get_config_dir() noexcept;
const char* morlat_get_data_dir() noexcept;
MorlatDomain* morlat_init(const char* domainName) noexcept;
MorlatDomain* morlat_domain_get() noexcept;
const char* morlat_domain_get_friendly_name(MorlatDomain* domain) noexcept;
void morlat_shutdown() noexcept;

// Images: every assembly is compiled in; opening one finds its image by file name.
MorlatImage* morlat_get_corlib() noexcept;
MorlatAssembly* morlat_domain_assembly_open(MorlatDomain* domain, const char* fileName) noexcept;
MorlatImage* morlat_assembly_get_image(MorlatAssembly* assembly) noexcept;
const char* morlat_image_get_name(MorlatImage* image) noexcept;

// Classes.
MorlatClass* morlat_class_from_name(MorlatImage* image, const char* namespaze, const char* name) noexcept;
const char* morlat_class_get_name(MorlatClass* klass) noexcept;
const char* morlat_class_get_namespace(MorlatClass* klass) noexcept;
MorlatClass* morlat_class_get_parent(MorlatClass* klass) noexcept;
MorlatClass* morlat_class_get_nesting_type(MorlatClass* klass) noexcept;
MorlatImage* morlat_class_get_image(MorlatClass* klass) noexcept;
uint32_t morlat_class_get_flags(MorlatClass* klass) noexcept;
bool morlat_class_is_enum(MorlatClass* klass) noexcept;
bool morlat_class_is_valuetype(MorlatClass* klass) noexcept;
MorlatClass* morlat_class_get_element_class(MorlatClass* klass) noexcept;
MorlatClass* morlat_array_class_get(MorlatClass* elementClass, uint32_t rank) noexcept;
bool morlat_class_is_subclass_of(MorlatClass* klass, MorlatClass* parent, bool checkInterfaces) noexcept;
int32_t morlat_class_instance_size(MorlatClass* klass) noexcept;

// Objects.
MorlatObject* morlat_object_new(MorlatClass* klass) noexcept;
// Runs the parameterless constructor; an exception comes back through `exception`.
void morlat_runtime_object_init_exception(MorlatObject* object, MorlatException** exception) noexcept;
MorlatClass* morlat_object_get_class(MorlatObject* object) noexcept;
MorlatObject* morlat_value_box(MorlatClass* klass, const void* value) noexcept;
// Address of the boxed value; null for null or for an object that is not a box.
void* morlat_object_unbox(MorlatObject* object) noexcept;

// Strings.
MorlatString* morlat_string_new_wrapper(const char* utf8) noexcept;
MorlatString* morlat_string_new_len(const char* utf8, uint32_t byteCount) noexcept;
MorlatString* morlat_string_new_utf16(const char16_t* chars, int32_t length) noexcept;
int32_t morlat_string_length(MorlatString* string) noexcept;
char16_t* morlat_string_chars(MorlatString* string) noexcept;

// Arrays: elements start 32 bytes into the array.
MorlatArray* morlat_array_new(MorlatClass* elementClass, uintptr_t length) noexcept;
uintptr_t morlat_array_length(MorlatArray* array) noexcept;
char* morlat_array_addr_with_size(MorlatArray* array, int32_t elementSize, uintptr_t index) noexcept;

// GC handles (32-bit).
uint32_t morlat_gchandle_new(MorlatObject* object, bool pinned) noexcept;
uint32_t morlat_gchandle_new_weakref(MorlatObject* object, bool trackResurrection) noexcept;
MorlatObject* morlat_gchandle_get_target(uint32_t handle) noexcept;
void morlat_gchandle_free(uint32_t handle) noexcept;
void morlat_gc_collect(int generation) noexcept;
void morlat_gc_wait_for_pending_finalizers() noexcept;

// Exceptions.
MorlatException* morlat_exception_from_name_msg(MorlatImage* image, const char* namespaze, const char* name,
                                                const char* message) noexcept;
// Does not return: unwinds to the managed caller of the internal call (a C++ throw).
[[noreturn]] void morlat_raise_exception(MorlatException* exception);
typedef void (*MorlatUnhandledExceptionFunc)(MorlatException* exception);
void morlat_install_unhandled_exception_hook(MorlatUnhandledExceptionFunc hook) noexcept;

// Threads.
MorlatThread* morlat_thread_current() noexcept;
MorlatThread* morlat_thread_attach(MorlatDomain* domain) noexcept;
void morlat_thread_detach(MorlatThread* thread) noexcept;

// Work that finalizers hand to the main thread; the embedder runs it once per frame.
void morlat_post_to_main_thread(void (*callback)(void* userData), void* userData) noexcept;
int morlat_run_main_thread_posts() noexcept;

// Object liveness walk: which objects (of the filter class, or all when null) are reachable from
// one root object or from the program's static data. Reached objects are reported in batches of
// at most `maxObjectCount`; the collector does not run between begin and end.
typedef void (*MorlatLivenessRegisterObjects)(MorlatObject** objects, int count, void* userData);
typedef void (*MorlatLivenessWorldChanged)();
MorlatLivenessState* morlat_liveness_calculation_begin(MorlatClass* filter, uint32_t maxObjectCount,
                                                       MorlatLivenessRegisterObjects callback, void* userData,
                                                       MorlatLivenessWorldChanged onWorldStarted,
                                                       MorlatLivenessWorldChanged onWorldStopped) noexcept;
void morlat_liveness_calculation_from_root(MorlatObject* root, MorlatLivenessState* state) noexcept;
void morlat_liveness_calculation_from_statics(MorlatLivenessState* state) noexcept;
void morlat_liveness_calculation_end(MorlatLivenessState* state) noexcept;

// Metadata. Iterators start with *iter == null and yield null after the last item; members
// are the class's own, in declaration order.
MorlatMethod* morlat_class_get_methods(MorlatClass* klass, void** iter) noexcept;
MorlatClassField* morlat_class_get_fields(MorlatClass* klass, void** iter) noexcept;
MorlatClass* morlat_class_get_nested_types(MorlatClass* klass, void** iter) noexcept;
// Walks from the class up through its bases; -1 accepts any parameter count.
MorlatMethod* morlat_class_get_method_from_name(MorlatClass* klass, const char* name,
                                                int paramCount) noexcept;
MorlatClassField* morlat_class_get_field_from_name(MorlatClass* klass, const char* name) noexcept;
bool morlat_class_has_attribute(MorlatClass* klass, MorlatClass* attributeClass) noexcept;
bool morlat_method_has_attribute(MorlatMethod* method, MorlatClass* attributeClass) noexcept;
bool morlat_field_has_attribute(MorlatClassField* field, MorlatClass* attributeClass) noexcept;
MorlatClass* morlat_class_from_system_type(MorlatObject* typeObject) noexcept;
MorlatObject* morlat_class_get_type_object(MorlatClass* klass) noexcept;

const char* morlat_method_get_name(MorlatMethod* method) noexcept;
MorlatClass* morlat_method_get_class(MorlatMethod* method) noexcept;
uint32_t morlat_method_get_param_count(MorlatMethod* method) noexcept;
const MorlatType* morlat_method_get_param(MorlatMethod* method, uint32_t index) noexcept;
const MorlatType* morlat_method_get_return_type(MorlatMethod* method) noexcept;
uint32_t morlat_method_get_flags(MorlatMethod* method) noexcept;
bool morlat_method_is_instance(MorlatMethod* method) noexcept;
bool morlat_method_is_generic(MorlatMethod* method) noexcept;  // an open generic method
bool morlat_method_is_inflated(MorlatMethod* method) noexcept; // a closed generic method
MorlatMethod* morlat_object_get_virtual_method(MorlatObject* object, MorlatMethod* method) noexcept;

MorlatClass* morlat_type_get_class(const MorlatType* type) noexcept;
bool morlat_type_is_byref(const MorlatType* type) noexcept;
int morlat_type_get_type(const MorlatType* type) noexcept; // element-type code

const char* morlat_field_get_name(MorlatClassField* field) noexcept;
MorlatClass* morlat_field_get_parent(MorlatClassField* field) noexcept;
uint32_t morlat_field_get_flags(MorlatClassField* field) noexcept;
uint32_t morlat_field_get_offset(MorlatClassField* field) noexcept;
const MorlatType* morlat_field_get_type(MorlatClassField* field) noexcept;

// Calls. The exception comes back through `exception` and never unwinds into the caller.
MorlatObject* morlat_runtime_invoke(MorlatMethod* method, void* target, void** args,
                                    MorlatException** exception) noexcept;
// Arguments as objects, value arguments boxed; a count other than the method's is refused with
// TargetParameterCountException.
MorlatObject* morlat_runtime_invoke_convert_args(MorlatMethod* method, void* target, MorlatObject** args,
                                                 int argCount, MorlatException** exception) noexcept;

// Internal calls: registering a name again replaces its function; resolution tries the full
// name, then the name cut before "(".
void morlat_add_internal_call(const char* name, const void* function) noexcept;
const void* morlat_codegen_resolve_icall(const char* name) noexcept;
