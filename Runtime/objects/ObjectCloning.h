#pragma once
// Live copies of objects. A game object, or any component of one, is copied with its whole
// transform subtree; any other object is copied alone. References between the copied objects are
// redirected to the copies, references to anything else stay. The data goes through the binary
// transfers (written into one block stream, read back into the clone) and the clone's references
// are then remapped; game objects and plain transforms are not serialized, their structure is
// built directly from the source hierarchy's node block.
//
// Main thread only. The object-registry lock is held while the clones are produced and entered in
// the identifier map; copying, remapping and the awake pass run without it.
#include "Runtime/objects/Object.h"
#include "Runtime/objects/TransformHierarchy.h"

class Transform;

// Each takes a non-null source and answers the clone of the source itself, awakened.
Object* CloneObject(Object& source) noexcept;
Object* CloneObject(Object& source, Transform* parent, bool worldPositionStays) noexcept;
Object* InstantiateObject(Object& source, const Vector3f& position, const Quaternionf& rotation) noexcept;
Object* InstantiateObject(Object& source, Transform* parent, const Vector3f& position,
                          const Quaternionf& rotation) noexcept;

// The scripting bridge gives a cloned script behaviour its source's script (or class) as soon as
// the clone exists, before its data is copied, so that the copied fields land in an instance of
// the right class even for a behaviour bound to a class without a script asset. Null: none.
typedef void (*CloneScriptSetUp)(Object& clone, const Object& source);
void SetCloneScriptSetUp(CloneScriptSetUp setUp) noexcept;
