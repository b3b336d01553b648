#pragma once
// System.Collections.DictionaryEntry: the key and value a Hashtable enumerates, a value type.
#include "Platform/morlat/Box.h"
#include "Platform/morlat/Ref.h"

namespace System::Collections
{

struct DictionaryEntry
{
    morlat::Ref<Object> _key;
    morlat::Ref<Object> _value;

    morlat::Ref<Object> get_Key() const noexcept { return _key; }
    morlat::Ref<Object> get_Value() const noexcept { return _value; }
};

} // namespace System::Collections

MORLAT_VALUE_TYPE(System::Collections::DictionaryEntry, "mscorlib", "System.Collections", "DictionaryEntry",
                  false);
