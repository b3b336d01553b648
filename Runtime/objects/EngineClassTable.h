#pragma once
// The engine's full class table: every engine object class with its class ID, name, namespace, base,
// abstract and sealed flags, and its instance size where that is fixed.
//
// Runtime type indices depend on the bases of all classes, including those whose code does not
// exist yet. Each class that is not built registers the table's record as a provisional type (its
// factory makes nothing); a class that is built registers its own record, which replaces the
// provisional one. The table's storage of a class that is not built is that class's type storage:
// a message that names such a class as its parameter type uses GetEngineClassTypeStorage.
//
// Registration runs on the main thread during start-up; the table itself is constant.
#include <cstddef>
#include <cstdint>

#include "Runtime/objects/ObjectDefines.h"
#include "Runtime/objects/TypeManager.h"

struct EngineClassRecord
{
    int32_t classID;
    const char* className;
    const char* classNamespace;
    int32_t baseClassID; // kNoBaseClass for a root
    int32_t size;        // kInstanceSizeNotFixed where no instance size is fixed
    bool isAbstract;
    bool isSealed;
};

enum : int32_t
{
    kEngineClassCount = 194, // Object and 193 classes derived from it
    kNoBaseClass = -1,
    kInstanceSizeNotFixed = -1,
};

// The records in ascending class ID order; kEngineClassCount of them.
const EngineClassRecord* GetEngineClassRecords() noexcept;
const EngineClassRecord* FindEngineClassRecord(int32_t classID) noexcept;

// The table's own type storage of a class (null for a class ID the table does not know). It holds
// the class's record while the class is registered provisionally.
TypeRTTI* GetEngineClassTypeStorage(int32_t classID) noexcept;

// The factory of a provisional record: the class has no code yet, so nothing is made.
Object* ProduceUnbuiltEngineClass(MemLabelIdentifier label, ObjectCreationMode mode) noexcept;

// Registers every class of the table that the manager does not hold yet as a provisional type,
// then links each of those records to its base as registered by class ID.
void RegisterUnbuiltEngineClasses(TypeManager& manager) noexcept;
