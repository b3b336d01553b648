#include "Runtime/Mono/CGProgram.h"

#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/objects/TypeManager.h"

TypeRTTI CGProgram::ms_Type = TYPE_RTTI_UNREGISTERED;

namespace
{
Object* CGProgramFactory(MemLabelIdentifier label, ObjectCreationMode) noexcept
{
    return VEMRO_NEW(CGProgram, label)(label);
}
} // namespace

void RegisterCGProgramClass() noexcept
{
    GetTypeManager().RegisterType(TypeRegistrationDesc{
        {TextAsset::GetTypeStorage(), &CGProgramFactory, "CGProgram", "", CGProgram::kClassID,
         int32_t(sizeof(CGProgram)), kRuntimeTypeIndexUnassigned, 0, false, false},
        ClassTypeStorage<CGProgram>(),
        {}});
}
