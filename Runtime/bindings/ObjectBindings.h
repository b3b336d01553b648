#pragma once
// The internal calls of the managed Object, GameObject, Component and ScriptableObject classes,
// and the two conversions other bindings share with them. Main thread, as the managed callers run.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"
#include "Runtime/core/strings/String.h"

class Object;

// "null" for null; otherwise "<name> (<type>)": a scripted behaviour's type is its script class's
// name, any other object's "VemroEngine.<engine class>".
core::string ObjectToString(Object* object) noexcept;
// The tag number of a managed tag name. A null name raises NullReferenceException "Tag: tag name
// is null.", one the tag manager does not know VemroException "Tag: <name> is not defined.".
uint32_t TagFromString(MorlatString* name);
