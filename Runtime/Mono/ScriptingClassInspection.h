#pragma once
// Questions native code asks about one managed class: its own members in declaration order,
// whether it is one of the core library's generic collections, and the text that refuses an enum
// whose underlying type script data cannot store. Any attached thread; nothing here logs.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/core/strings/String.h"

// The class's own members, declaration order, appended to `out`.
void GetScriptingClassMethods(MorlatClass* klass, dynamic_array<MorlatMethod*>& out) noexcept;
void GetScriptingClassFields(MorlatClass* klass, dynamic_array<MorlatClassField*>& out) noexcept;
void GetScriptingNestedTypes(MorlatClass* klass, dynamic_array<MorlatClass*>& out) noexcept;

// "List`1" or "Dictionary`2" of the core library; an engine class of the same name is neither.
bool IsScriptingGenericList(MorlatClass* klass) noexcept;
bool IsScriptingGenericDictionary(MorlatClass* klass) noexcept;
// The field of a generic list that holds its element array (the list's second field); null for
// anything that is no generic list.
MorlatClassField* GetScriptingGenericListItemsField(MorlatClass* klass) noexcept;

// "Unsupported enum type '<underlying>' used for field '<field>' in class '<declaring class>'".
core::string UnsupportedEnumTypeMessage(MorlatClassField* field) noexcept;
