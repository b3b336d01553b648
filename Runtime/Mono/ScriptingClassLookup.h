#pragma once
// How native code finds managed classes and methods by name.
//
// Classes live in images: the core library, and the script manager's assembly images, tried in
// index order (a null entry is an assembly that is missing). Class handles are the runtime's class
// pointers and method handles a {method, flags} pair; null means "not found" and every lookup
// copes with null input. The logging forms report a miss through the central log; none throws.
// Main thread, like the script manager that owns the images.
#include <cstdint>
#include <span>

#include "Platform/morlat/MorlatApi.h"

typedef MorlatImage ScriptingImage;
typedef morlat::Class ScriptingClass;

// A method handle: the runtime's method and a flag byte (0 as produced here).
struct ScriptingMethodPtr
{
    MorlatMethod* method = nullptr; // 8 bytes
    uint8_t flags = 0;              // 1 byte

    bool IsNull() const noexcept { return method == nullptr; }
};

// Flag bits of FindMethodInClassHierarchy; none of the low three accepts any method.
enum ScriptingMethodSearchFlags : int32_t
{
    kSearchRejectStatic = 1,
    kSearchRejectInstance = 2,
    kSearchRejectParameters = 4,
    kSearchOwnClassOnly = 8,
};

typedef std::span<ScriptingImage* const> ScriptingImageList;

// Whether `requested` names the image: its whole name, or its last path component without its
// extension.
bool ScriptingAssemblyNameMatches(const char* requested, const char* imageName) noexcept;

// "mscorlib.dll" or "mscorlib" is the core library; otherwise the first image of `images` whose
// name matches yields the class, or null. No "/" handling.
ScriptingClass* FindClassInAssemblies(ScriptingImageList images, const char* assembly, const char* namespaze,
                                      const char* name) noexcept;
// As FindClassInAssemblies, with nested classes written "Outer/Inner[/...]".
ScriptingClass* FindScriptingClass(ScriptingImageList images, const char* assembly, const char* namespaze,
                                   const char* name) noexcept;
// Logs "Unable to find type [assembly]namespace.name" on a miss.
ScriptingClass* FindScriptingClassOrLog(ScriptingImageList images, const char* assembly,
                                        const char* namespaze, const char* name) noexcept;

// The class's method of that name, any parameter count, searched up the hierarchy.
ScriptingMethodPtr FindScriptingMethod(ScriptingImageList images, const char* assembly, const char* namespaze,
                                       const char* klass, const char* method) noexcept;
// Logs "Unable to find method m in [assembly]namespace.class" on a miss.
ScriptingMethodPtr FindScriptingMethodOrLog(ScriptingImageList images, const char* assembly,
                                            const char* namespaze, const char* klass,
                                            const char* method) noexcept;

// The first method by declaration order, own class first, then each base unless flag 8, whose name
// equals `name`, whose parameter count is `argCount` (any for -1), that is not an open generic
// method, and that the low flag bits do not reject.
MorlatMethod* FindMethodInClassHierarchy(ScriptingClass* klass, const char* name, int32_t argCount,
                                         int32_t flags) noexcept;
// The class's own methods of that name, then each base's, stopping before `stopClass`.
MorlatMethod* FindMethodBelowClass(const char* name, ScriptingClass* klass,
                                   ScriptingClass* stopClass) noexcept;
// The class itself or its first base that is not an open generic type; null at `stopClass`.
ScriptingClass* FirstNonGenericClass(ScriptingClass* klass, ScriptingClass* stopClass) noexcept;

// Core-library lookups; a miss logs "Unable to find corlib type ns.name" or
// "Unable to find method m in corlib ns.class".
ScriptingClass* GetCoreLibraryClassOrLog(const char* namespaze, const char* name) noexcept;
ScriptingMethodPtr GetCoreLibraryMethodOrLog(const char* namespaze, const char* klass,
                                             const char* method) noexcept;
