#include "Platform/morlat/corlib/GC.h"

#include "Platform/morlat/Collector.h"
#include "Platform/morlat/corlib/Exceptions.h"

namespace System
{

void GC::Collect()
{
    morlat::DefaultCollector().Collect();
}

void GC::Collect(int32_t generation)
{
    if (generation < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"generation", u"generation must be >= 0.");
    Collect();
}

void GC::SuppressFinalize(morlat::Ref<Object> obj)
{
    if (obj.IsNull())
        morlat::corlib::RaiseArgumentNull(u"obj");
    morlat::SuppressObjectFinalizer(obj.Get());
}

void GC::ReRegisterForFinalize(morlat::Ref<Object> obj)
{
    if (obj.IsNull())
        morlat::corlib::RaiseArgumentNull(u"obj");
    morlat::ReRegisterObjectFinalizer(obj.Get());
}

void GC::KeepAlive(morlat::Ref<Object> obj)
{
    // The reference must still exist here; an empty asm that reads it keeps the compiler from
    // ending its life earlier.
    System::Object* object = obj.Get();
    asm volatile("" : : "g"(object) : "memory");
}

void GC::WaitForPendingFinalizers()
{
    morlat::WaitForPendingFinalizers();
}

} // namespace System
