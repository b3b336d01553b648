#pragma once
// Managed objects as JSON text: the JSON reader and writer walk a managed object's serialized
// fields with the command queues of the script field machinery, keyed by the two JSON transfer
// kinds. The converter sets of both kinds are built when the script manager has set up its domain
// (they need the classes it looks up); a prepared script class also keeps a queue for each kind.
//
// The entry points build the class's queue for the one call (they take no class cache), so any
// serializable class works, scripts or not. Main thread: they create and call managed objects.
#include <cstdint>

#include "Runtime/Mono/ScriptingClassLookup.h"
#include "Runtime/core/strings/String.h"

struct ScriptFieldConverterSet;
class JsonTransferReader;
class JsonTransferWriter;

// Empty the set and fill it with the converters of one JSON kind.
void RegisterJsonReadConverters(ScriptFieldConverterSet& set) noexcept;
void RegisterJsonWriteConverters(ScriptFieldConverterSet& set) noexcept;

// The class's serialized fields of an existing object, from the reader's current node.
void JsonReadManagedObject(JsonTransferReader& reader, MorlatObject* object, ScriptingClass* klass) noexcept;
// The object's serialized fields into the writer's current node.
void JsonWriteManagedObject(JsonTransferWriter& writer, MorlatObject* object, ScriptingClass* klass) noexcept;

// text is zero-terminated and parsed in place. A new constructed instance of klass filled from the
// text, or null with error set when the text does not parse into an object.
MorlatObject* ReadJsonIntoNewInstance(char* text, ScriptingClass* klass, core::string& error,
                                      uint32_t transferFlags) noexcept;
// The same into an existing object of its own class; false with error set when nothing was read.
bool ReadJsonIntoObject(char* text, MorlatObject* object, core::string& error,
                        uint32_t transferFlags) noexcept;
// Nothing happens for a null object.
void WriteManagedObjectToJson(MorlatObject* object, core::string& output, bool pretty,
                              uint32_t options) noexcept;

// What start-up and shut-down do: hook the converter sets to the domain set-up and the queues to
// the preparation of script classes, and take both hooks back. Tests call them directly.
void RegisterScriptingJsonTransfer() noexcept;
void UnregisterScriptingJsonTransfer() noexcept;
