#pragma once
// The walks of the collections that keep their items in one array (Queue, Stack): the owner
// gives its item count, the item at a walk position and its `_version`; a change seen at the
// next step raises InvalidOperationException, as foreach expects.
#include <cstdint>

#include "Platform/morlat/corlib/CollectionInterfaces.h"
#include "Platform/morlat/corlib/CollectionSupport.h"

namespace morlat::corlib
{

template <class Owner, class T>
class IndexEnumerator final : public System::Object,
                              public System::Collections::Generic::IEnumerator<T>,
                              public System::IDisposable
{
    MORLAT_GENERIC_CLASS(IndexEnumerator, System::Object, "mscorlib", "System.Collections.Generic",
                         "IndexEnumerator`1", T)
    MORLAT_INTERFACES(IndexEnumerator, System::Collections::Generic::IEnumerator<T>, System::IDisposable);
    explicit IndexEnumerator(Ref<Owner> owner) noexcept : _owner(owner), _version(owner.Get()->_version) {}

    bool MoveNext() override
    {
        Owner* owner = _owner.Get();
        if (_version != owner->_version)
            RaiseCollectionModified();
        if (_index < owner->get_Count())
        {
            _current = owner->WalkItem(_index++);
            return true;
        }
        _current = T{};
        return false;
    }
    T get_Current() override { return _current; }
    void Dispose() override {}

    static void MorlatDescribe(ClassBuilder<IndexEnumerator>& r)
    {
        r.method("MoveNext", &IndexEnumerator::MoveNext);
        r.method("get_Current", &IndexEnumerator::get_Current);
        r.method("Dispose", &IndexEnumerator::Dispose);
    }

    Ref<Owner> _owner;
    int32_t _index = 0;
    int32_t _version = 0;
    T _current{};
};

// The same walk for range-for.
template <class Owner>
class IndexIterator
{
public:
    struct End
    {
    };
    explicit IndexIterator(Owner* owner) noexcept : owner_(owner), version_(owner->_version) {}
    bool operator!=(End)
    {
        if (version_ != owner_->_version)
            RaiseCollectionModified();
        return index_ < owner_->get_Count();
    }
    decltype(auto) operator*() const { return owner_->WalkItem(index_); }
    IndexIterator& operator++() noexcept
    {
        ++index_;
        return *this;
    }

private:
    Owner* owner_;
    int32_t index_ = 0;
    int32_t version_;
};

} // namespace morlat::corlib

namespace morlat::corlib
{

// The untyped walk of the untyped collections (ArrayList, Stack).
template <class Owner>
class ObjectIndexEnumerator final : public System::Object, public System::Collections::IEnumerator
{
    MORLAT_GENERIC_CLASS(ObjectIndexEnumerator, System::Object, "mscorlib", "System.Collections",
                         "ObjectIndexEnumerator`1", Ref<Owner>)
    MORLAT_INTERFACES(ObjectIndexEnumerator, System::Collections::IEnumerator);
    explicit ObjectIndexEnumerator(Ref<Owner> owner) noexcept : _owner(owner), _version(owner.Get()->_version)
    {
    }

    bool MoveNext() override
    {
        Owner* owner = _owner.Get();
        if (_version != owner->_version)
            RaiseCollectionModified();
        if (_index < owner->get_Count())
        {
            _current = owner->WalkItem(_index++);
            return true;
        }
        _current = nullptr;
        return false;
    }
    Ref<System::Object> get_Current() override { return _current; }
    void Reset() override
    {
        if (_version != _owner.Get()->_version)
            RaiseCollectionModified();
        _index = 0;
        _current = nullptr;
    }

    static void MorlatDescribe(ClassBuilder<ObjectIndexEnumerator>& r)
    {
        r.method("MoveNext", &ObjectIndexEnumerator::MoveNext);
        r.method("get_Current", &ObjectIndexEnumerator::get_Current);
        r.method("Reset", &ObjectIndexEnumerator::Reset);
    }

    Ref<Owner> _owner;
    int32_t _index = 0;
    int32_t _version = 0;
    Ref<System::Object> _current;
};

} // namespace morlat::corlib
