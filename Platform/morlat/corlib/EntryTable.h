#pragma once
// The hashed store under Dictionary, HashSet and Hashtable: an entries array, buckets that chain
// entries by index, and a free list of removed slots. A new entry takes the most recently freed
// slot, else the next never-used one; walks go up the slots. So enumeration follows insertion
// order until a removal and stays fixed after it whatever the hash function does, replacing a
// value keeps its slot, and Clear starts over from slot 0.
//
// Links are stored as index + 1 (0: none), so a table in zeroed memory is a valid empty table.
// Hashing or comparing a key may raise (user GetHashCode and Equals); both happen before the table
// changes, so a raise loses nothing. Everything here lives in managed arrays that the owning
// object's fields hold.
#include <cstdint>
#include <cstring>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/corlib/ArrayMethods.h"
#include "Platform/morlat/corlib/CollectionInterfaces.h"
#include "Platform/morlat/corlib/CollectionSupport.h"
#include "Platform/morlat/corlib/Comparer.h"

namespace morlat::corlib
{

// HashSet's entries carry no value.
struct NoValue
{
};

template <class K, class V>
struct HashEntry
{
    int32_t hashCode; // the key's hash without its sign bit; -1 for a free slot
    int32_t next;     // index + 1 of the next entry in the chain (or in the free list); 0: end
    K key;
    [[no_unique_address]] V value;
};

// Hashing and comparing keys: the default equality of K, without a virtual call.
template <class K>
struct DefaultKeyEquality
{
    int32_t Hash(const K& key) const { return DefaultEquality<K>::Hash(key); }
    bool Equal(const K& a, const K& b) const { return DefaultEquality<K>::Equal(a, b); }
};

// ... or a comparer object's.
template <class K>
struct ComparerKeyEquality
{
    System::Collections::Generic::IEqualityComparer<K>* comparer;
    int32_t Hash(const K& key) const { return comparer->GetHashCode(key); }
    bool Equal(const K& a, const K& b) const { return comparer->Equals(a, b); }
};

template <class K, class V>
struct EntryTable
{
    using Entry = HashEntry<K, V>;

    Ref<Array<int32_t>> buckets;
    Ref<Array<Entry>> entries;
    int32_t count = 0;    // slots used since the table started over
    int32_t freeList = 0; // index + 1 of the most recently freed slot
    int32_t freeCount = 0;
    int32_t version = 0;

    int32_t Count() const noexcept { return count - freeCount; }

    void Initialize(int32_t capacity)
    {
        int32_t size = HashTableSize(capacity);
        buckets = Array<int32_t>::New(size);
        entries = Array<Entry>::New(size);
    }

    template <class Eq>
    int32_t Find(const K& key, const Eq& eq) const
    {
        if (buckets.IsNull())
            return -1;
        int32_t hash = eq.Hash(key) & 0x7fffffff;
        const Array<int32_t>* b = buckets.Get();
        const Entry* e = entries.Get()->Elements();
        for (int32_t i =
                 b->Elements()[static_cast<uint32_t>(hash) % static_cast<uint32_t>(b->get_Length())] - 1;
             i >= 0; i = e[i].next - 1)
        {
            if (e[i].hashCode == hash && eq.Equal(e[i].key, key))
                return i;
        }
        return -1;
    }

    // Adds the entry, or with `replace` sets the value of an equal key in place. Without
    // `replace` an equal key raises the duplicate-key ArgumentException. Returns the slot, or
    // -1 when `onlyIfAbsent` found the key already there.
    template <class Eq>
    int32_t Insert(const K& key, const V& value, const Eq& eq, bool replace, bool onlyIfAbsent = false)
    {
        if (buckets.IsNull())
            Initialize(0);
        int32_t hash = eq.Hash(key) & 0x7fffffff;
        int32_t bucket = static_cast<int32_t>(static_cast<uint32_t>(hash) %
                                              static_cast<uint32_t>(buckets.Get()->get_Length()));
        Entry* e = entries.Get()->Elements();
        for (int32_t i = buckets.Get()->Elements()[bucket] - 1; i >= 0; i = e[i].next - 1)
        {
            if (e[i].hashCode == hash && eq.Equal(e[i].key, key))
            {
                if (onlyIfAbsent)
                    return -1;
                if (!replace)
                    RaiseDuplicateKey();
                e[i].value = value;
                ++version;
                return i;
            }
        }
        int32_t index;
        if (freeCount > 0)
        {
            index = freeList - 1;
            freeList = e[index].next;
            --freeCount;
        }
        else
        {
            if (count == entries.Get()->get_Length())
            {
                Grow();
                e = entries.Get()->Elements();
                bucket = static_cast<int32_t>(static_cast<uint32_t>(hash) %
                                              static_cast<uint32_t>(buckets.Get()->get_Length()));
            }
            index = count++;
        }
        int32_t* head = &buckets.Get()->Elements()[bucket];
        e[index].hashCode = hash;
        e[index].next = *head;
        e[index].key = key;
        e[index].value = value;
        *head = index + 1;
        ++version;
        return index;
    }

    // Takes the entry out of its chain and puts its slot at the head of the free list; the
    // removed value is copied out first when asked for.
    template <class Eq>
    bool Remove(const K& key, const Eq& eq, V* removed = nullptr)
    {
        if (buckets.IsNull())
            return false;
        int32_t hash = eq.Hash(key) & 0x7fffffff;
        int32_t bucket = static_cast<int32_t>(static_cast<uint32_t>(hash) %
                                              static_cast<uint32_t>(buckets.Get()->get_Length()));
        Entry* e = entries.Get()->Elements();
        int32_t previous = -1;
        for (int32_t i = buckets.Get()->Elements()[bucket] - 1; i >= 0; previous = i, i = e[i].next - 1)
        {
            if (e[i].hashCode != hash || !eq.Equal(e[i].key, key))
                continue;
            if (previous < 0)
                buckets.Get()->Elements()[bucket] = e[i].next;
            else
                e[previous].next = e[i].next;
            if (removed != nullptr)
                *removed = e[i].value;
            e[i].hashCode = -1;
            e[i].next = freeList;
            e[i].key = K{};
            e[i].value = V{};
            freeList = i + 1;
            ++freeCount;
            ++version;
            return true;
        }
        return false;
    }

    void Clear()
    {
        if (count > 0)
        {
            std::memset(static_cast<void*>(buckets.Get()->Elements()), 0,
                        sizeof(int32_t) * static_cast<size_t>(buckets.Get()->get_Length()));
            std::memset(static_cast<void*>(entries.Get()->Elements()), 0,
                        sizeof(Entry) * static_cast<size_t>(count));
            count = 0;
            freeList = 0;
            freeCount = 0;
        }
        ++version;
    }

    // The first used slot at or after `from`; `count` when none is left.
    int32_t NextSlot(int32_t from) const noexcept
    {
        if (entries.IsNull())
            return count;
        const Entry* e = entries.Get()->Elements();
        while (from < count && e[from].hashCode < 0)
            ++from;
        return from;
    }

    const Entry& At(int32_t slot) const noexcept { return entries.Get()->Elements()[slot]; }

private:
    // Only runs with no free slot, so the used slots are exactly [0, count) and keep their order.
    void Grow()
    {
        int32_t size = HashTableSize(count > 0x3fffffff ? 0x7fffffff : count * 2);
        Ref<Array<int32_t>> newBuckets = Array<int32_t>::New(size);
        Ref<Array<Entry>> newEntries = Array<Entry>::New(size);
        std::memcpy(static_cast<void*>(newEntries->Elements()), entries.Get()->Elements(),
                    sizeof(Entry) * static_cast<size_t>(count));
        Entry* e = newEntries->Elements();
        int32_t* b = newBuckets->Elements();
        for (int32_t i = 0; i < count; ++i)
        {
            int32_t bucket =
                static_cast<int32_t>(static_cast<uint32_t>(e[i].hashCode) % static_cast<uint32_t>(size));
            e[i].next = b[bucket];
            b[bucket] = i + 1;
        }
        buckets = newBuckets;
        entries = newEntries;
    }
};

// Walks the used slots of a table as foreach does: a change made during the walk raises
// InvalidOperationException at the next step. `Project` turns an entry into what the walk yields.
template <class K, class V, class Project>
class SlotIterator
{
public:
    struct End
    {
    };

    explicit SlotIterator(const EntryTable<K, V>* table) noexcept : table_(table), version_(table->version) {}
    bool operator!=(End)
    {
        if (version_ != table_->version)
            RaiseCollectionModified();
        slot_ = table_->NextSlot(slot_);
        return slot_ < table_->count;
    }
    decltype(auto) operator*() const { return Project::Get(table_->At(slot_)); }
    SlotIterator& operator++() noexcept
    {
        ++slot_;
        return *this;
    }

private:
    const EntryTable<K, V>* table_;
    int32_t slot_ = 0;
    int32_t version_;
};

template <class K, class V>
struct KeyOf
{
    static K Get(const HashEntry<K, V>& e) { return e.key; }
};

template <class K, class V>
struct ValueOf
{
    static V Get(const HashEntry<K, V>& e) { return e.value; }
};

template <class K, class V>
struct PairOf
{
    static System::Collections::Generic::KeyValuePair<K, V> Get(const HashEntry<K, V>& e)
    {
        return {e.key, e.value};
    }
};

} // namespace morlat::corlib

namespace morlat::corlib
{

// The typed enumerator of a walk over a table's slots (a set's members, a dictionary's keys or
// values).
template <class K, class V, class Project, class T>
class SlotEnumerator final : public System::Object,
                             public System::Collections::Generic::IEnumerator<T>,
                             public System::IDisposable
{
    MORLAT_GENERIC_CLASS(SlotEnumerator, System::Object, "mscorlib", "System.Collections.Generic",
                         "SlotEnumerator`1", T)
    MORLAT_INTERFACES(SlotEnumerator, System::Collections::Generic::IEnumerator<T>, System::IDisposable);
    SlotEnumerator(Ref<System::Object> owner, const EntryTable<K, V>* table) noexcept
        : _owner(owner), _table(table), _version(table->version)
    {
    }

    bool MoveNext() override
    {
        if (_version != _table->version)
            RaiseCollectionModified();
        int32_t slot = _table->NextSlot(_index);
        if (slot < _table->count)
        {
            _current = Project::Get(_table->At(slot));
            _index = slot + 1;
            return true;
        }
        _index = _table->count + 1;
        _current = T{};
        return false;
    }
    T get_Current() override { return _current; }
    void Dispose() override {}

    static void MorlatDescribe(ClassBuilder<SlotEnumerator>& r)
    {
        r.method("MoveNext", &SlotEnumerator::MoveNext);
        r.method("get_Current", &SlotEnumerator::get_Current);
        r.method("Dispose", &SlotEnumerator::Dispose);
    }

    Ref<System::Object> _owner; // keeps the table's object alive
    const EntryTable<K, V>* _table;
    int32_t _index = 0;
    int32_t _version = 0;
    T _current{};
};

} // namespace morlat::corlib

template <class K, class V>
struct morlat::ValueClass<morlat::corlib::HashEntry<K, V>>
{
    static constexpr bool kPointerFree = ElementClass<K>::kPointerFree && ElementClass<V>::kPointerFree;
    static Class* Get() noexcept
    {
        static Class* const klass = DefineGenericValueClass(
            "mscorlib", "System.Collections.Generic", "Entry`2", sizeof(morlat::corlib::HashEntry<K, V>),
            kPointerFree, &RawConstructThunk<Box<morlat::corlib::HashEntry<K, V>>>,
            GenericArgumentClasses<K, V>(), 2);
        return klass;
    }
};

template <>
struct morlat::ValueClass<morlat::corlib::NoValue>
{
    static constexpr bool kPointerFree = true;
    static Class* Get() noexcept { return ValueClass<uint8_t>::Get(); }
};
