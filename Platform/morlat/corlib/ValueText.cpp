#include "Platform/morlat/corlib/ValueText.h"

#include "Platform/morlat/corlib/DateTime.h"
#include "Platform/morlat/corlib/Exceptions.h"
#include "Platform/morlat/corlib/Guid.h"
#include "Platform/morlat/corlib/TimeSpan.h"

namespace morlat::corlib
{

bool AppendLibraryValueText(TextBuffer& out, System::Object* box, std::u16string_view format,
                            System::IFormatProvider* provider)
{
    Class* klass = box->GetClass();
    if (klass == ValueClass<System::DateTime>::Get())
    {
        AppendDateTimeText(out, Unbox<System::DateTime>(Ref<System::Object>(box)), format, provider);
        return true;
    }
    if (klass == ValueClass<System::TimeSpan>::Get())
    {
        AppendTimeSpanText(out, Unbox<System::TimeSpan>(Ref<System::Object>(box)), format, provider);
        return true;
    }
    if (klass == ValueClass<System::Guid>::Get())
    {
        if (!AppendGuidText(out, Unbox<System::Guid>(Ref<System::Object>(box)), format))
            RaiseFormat(u"Format String can be only \"D\", \"d\", \"N\", \"n\", \"P\", \"p\", \"B\", \"b\", "
                        u"\"X\" or \"x\".");
        return true;
    }
    return false;
}

} // namespace morlat::corlib
