#pragma once
// The native bodies behind VemroEngine.Resources: resources of the build's Resources folders and
// the engine's built-in resources, asked for by a managed System.Type. A resource counts when its
// managed object derives from the type; a game object that does not stands in with its first
// component of the type. These raise managed exceptions for bad arguments. Main thread.
#include "Platform/morlat/MorlatApi.h"

// The first resource at the path (either separator, ASCII case ignored) of the type, or null.
// Raises NullReferenceException "(null)" for a null type.
MorlatObject* ResourcesLoadByScriptingType(MorlatString* path, MorlatObject* systemType);
// Every resource at or below the path, in key order, as an array of VemroEngine.Object; null
// elements stand for game objects without a component of the type. Raises ArgumentException
// "Input path is null." and NullReferenceException "(null)".
MorlatArray* ResourcesLoadAllByScriptingType(MorlatString* path, MorlatObject* systemType);
// The built-in resource of that name and the engine class the type stands for, when its managed
// object derives from the type; else null. Raises NullReferenceException "(null)" for a null type
// and ArgumentException "Invalid path" for an empty path.
MorlatObject* GetBuiltinResourceByScriptingType(MorlatObject* systemType, MorlatString* path);
