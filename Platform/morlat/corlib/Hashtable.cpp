#include "Platform/morlat/corlib/Hashtable.h"

#include "Platform/morlat/corlib/Exceptions.h"

namespace System::Collections
{

using morlat::Ref;

namespace
{

void CheckHashtableKey(const Ref<Object>& key)
{
    if (key.IsNull())
        morlat::corlib::RaiseArgumentNull(u"key");
}

} // namespace

Hashtable::Hashtable(int32_t capacity)
{
    if (capacity < 0)
        morlat::corlib::RaiseArgumentOutOfRange(u"capacity", u"Non-negative number required.");
    if (capacity > 0)
        _table.Initialize(capacity);
}

Ref<Object> Hashtable::get_Item(Ref<Object> key)
{
    CheckHashtableKey(key);
    int32_t slot = WithEquality([&](const auto& eq) { return _table.Find(key, eq); });
    return slot < 0 ? Ref<Object>() : _table.At(slot).value;
}

void Hashtable::set_Item(Ref<Object> key, Ref<Object> value)
{
    CheckHashtableKey(key);
    WithEquality([&](const auto& eq) { _table.Insert(key, value, eq, true); });
}

void Hashtable::Add(Ref<Object> key, Ref<Object> value)
{
    CheckHashtableKey(key);
    WithEquality([&](const auto& eq) { _table.Insert(key, value, eq, false); });
}

void Hashtable::Remove(Ref<Object> key)
{
    CheckHashtableKey(key);
    WithEquality([&](const auto& eq) { _table.Remove(key, eq); });
}

bool Hashtable::Contains(Ref<Object> key)
{
    CheckHashtableKey(key);
    return WithEquality([&](const auto& eq) { return _table.Find(key, eq) >= 0; });
}

void Hashtable::Clear()
{
    _table.Clear();
}

Ref<Hashtable::HashtableEnumerator> Hashtable::GetEnumerator()
{
    return morlat::New<HashtableEnumerator>(Ref<Hashtable>(this));
}

Ref<Object> Hashtable::GetDictionaryEnumerator()
{
    return GetEnumerator();
}

Ref<IEnumerator> Hashtable::GetObjectEnumerator()
{
    return GetEnumerator();
}

bool Hashtable::HashtableEnumerator::MoveNext()
{
    const Table& table = _hashtable->_table;
    if (_version != table.version)
        morlat::corlib::RaiseCollectionModified();
    int32_t slot = table.NextSlot(_index);
    if (slot < table.count)
    {
        _currentKey = table.At(slot).key;
        _currentValue = table.At(slot).value;
        _current = true;
        _index = slot + 1;
        return true;
    }
    _index = table.count + 1;
    _current = false;
    return false;
}

Ref<Object> Hashtable::HashtableEnumerator::get_Current()
{
    return morlat::BoxValue(get_Entry());
}

void Hashtable::HashtableEnumerator::Reset()
{
    if (_version != _hashtable->_table.version)
        morlat::corlib::RaiseCollectionModified();
    _index = 0;
    _current = false;
    _currentKey = nullptr;
    _currentValue = nullptr;
}

Ref<Object> Hashtable::HashtableEnumerator::get_Key()
{
    if (!_current)
        morlat::corlib::RaiseEnumerationNotRunning();
    return _currentKey;
}

Ref<Object> Hashtable::HashtableEnumerator::get_Value()
{
    if (!_current)
        morlat::corlib::RaiseEnumerationNotRunning();
    return _currentValue;
}

DictionaryEntry Hashtable::HashtableEnumerator::get_Entry()
{
    if (!_current)
        morlat::corlib::RaiseEnumerationNotRunning();
    return DictionaryEntry{_currentKey, _currentValue};
}

} // namespace System::Collections

MORLAT_DESCRIBE(System::Collections::Hashtable, r)
{
    r.method(".ctor", &Hashtable::Ctor);
    r.method("Add", &Hashtable::Add);
    r.method("GetEnumerator", &Hashtable::GetEnumerator);
    r.property("Count", &Hashtable::get_Count);
    r.property("Item", &Hashtable::get_Item, &Hashtable::set_Item);
    r.method("Remove", &Hashtable::Remove);
    r.method("Contains", &Hashtable::Contains);
    r.method("ContainsKey", &Hashtable::ContainsKey);
    r.method("Clear", &Hashtable::Clear);
}

MORLAT_DESCRIBE(System::Collections::Hashtable::HashtableEnumerator, r)
{
    r.method("MoveNext", &HashtableEnumerator::MoveNext);
    r.method("get_Current", &HashtableEnumerator::get_Current);
    r.method("Reset", &HashtableEnumerator::Reset);
    r.method("get_Key", &HashtableEnumerator::get_Key);
    r.method("get_Value", &HashtableEnumerator::get_Value);
    r.method("get_Entry", &HashtableEnumerator::get_Entry);
    r.method("System.Collections.IDictionaryEnumerator.get_Key", &HashtableEnumerator::get_Key);
    r.method("System.Collections.IDictionaryEnumerator.get_Value", &HashtableEnumerator::get_Value);
}
