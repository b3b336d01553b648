#pragma once
// The one sort of the class library: a stable merge sort, shared by Array.Sort and List.Sort.
// Equal elements keep their order (callers break ties by position). The scratch space is a
// managed array, so the elements stay visible to the collector while a comparison allocates,
// and a comparison that raises leaves the range holding exactly the elements it held before, in
// some order; the raise comes out as InvalidOperationException with the comparison's exception
// inside.
#include <cstdint>

#include "Platform/morlat/Array.h"
#include "Platform/morlat/corlib/Comparer.h"
#include "Platform/morlat/corlib/GenericDelegates.h"

namespace morlat::corlib
{

// Runs shorter than this are sorted by insertion.
constexpr int32_t kMergeSortRun = 16;

template <class T, class Cmp>
class StableMergeSort
{
public:
    StableMergeSort(T* items, T* scratch, Cmp& cmp) noexcept : items_(items), scratch_(scratch), cmp_(cmp) {}

    void Sort(int32_t lo, int32_t hi)
    {
        if (hi - lo <= kMergeSortRun)
        {
            InsertionSort(lo, hi);
            return;
        }
        int32_t mid = lo + (hi - lo) / 2;
        Sort(lo, mid);
        Sort(mid, hi);
        if (cmp_(items_[mid], items_[mid - 1]) >= 0)
            return; // already in order
        Merge(lo, mid, hi);
    }

private:
    void InsertionSort(int32_t lo, int32_t hi)
    {
        for (int32_t i = lo + 1; i < hi; ++i)
        {
            T x = items_[i];
            int32_t j = i;
            try
            {
                while (j > lo && cmp_(x, items_[j - 1]) < 0)
                {
                    items_[j] = items_[j - 1];
                    --j;
                }
            }
            catch (...)
            {
                items_[j] = x; // the one hole the shifting left
                throw;
            }
            items_[j] = x;
        }
    }

    // The left run moves to the scratch array and the two runs merge back in place. The gap
    // between the write position and the right run's next element is always exactly the
    // scratch elements not yet written back, which is how a raise leaves every element in place.
    void Merge(int32_t lo, int32_t mid, int32_t hi)
    {
        int32_t leftCount = mid - lo;
        for (int32_t i = 0; i < leftCount; ++i)
            scratch_[i] = items_[lo + i];
        int32_t i = 0;
        int32_t j = mid;
        int32_t k = lo;
        try
        {
            while (i < leftCount && j < hi)
            {
                if (cmp_(items_[j], scratch_[i]) < 0)
                    items_[k++] = items_[j++];
                else
                    items_[k++] = scratch_[i++];
            }
        }
        catch (...)
        {
            while (i < leftCount)
                items_[k++] = scratch_[i++];
            throw;
        }
        while (i < leftCount)
            items_[k++] = scratch_[i++];
    }

    T* items_;
    T* scratch_;
    Cmp& cmp_;
};

// Sorts array[index, index + length) with `cmp` (a call taking two elements and giving their
// order); the range was checked by the caller.
template <class T, class Cmp>
void SortRange(Array<T>* array, int32_t index, int32_t length, Cmp& cmp)
{
    if (length < 2)
        return;
    T* items = array->Elements() + index;
    Ref<Array<T>> scratch;
    if (length > kMergeSortRun)
        scratch = Array<T>::New(length / 2 + 1);
    StableMergeSort<T, Cmp> sorter(items, scratch.IsNull() ? nullptr : scratch->Elements(), cmp);
    try
    {
        sorter.Sort(0, length);
    }
    catch (const ThrownBase& thrown)
    {
        RaiseNew<System::InvalidOperationException>(
            MORLAT_LITERAL(u"Failed to compare two elements in the array."), thrown.Exception());
    }
}

template <class T>
struct DefaultOrderCall
{
    int32_t operator()(const T& a, const T& b) const { return DefaultOrder<T>::Compare(a, b); }
};

template <class T>
struct ComparerCall
{
    System::Collections::Generic::IComparer<T>* comparer;
    int32_t operator()(const T& a, const T& b) const { return comparer->Compare(a, b); }
};

template <class T>
struct ComparisonCall
{
    System::Comparison<T>* comparison;
    int32_t operator()(const T& a, const T& b) const { return comparison->Invoke(a, b); }
};

// The sort with an optional comparer: null means the default order, without a virtual call.
template <class T>
void SortRangeWith(Array<T>* array, int32_t index, int32_t length,
                   System::Collections::Generic::IComparer<T>* comparer)
{
    if (comparer == nullptr)
    {
        DefaultOrderCall<T> call;
        SortRange(array, index, length, call);
    }
    else
    {
        ComparerCall<T> call{comparer};
        SortRange(array, index, length, call);
    }
}

template <class T>
void SortRangeWith(Array<T>* array, int32_t index, int32_t length, System::Comparison<T>* comparison)
{
    ComparisonCall<T> call{comparison};
    SortRange(array, index, length, call);
}

// Binary search of a sorted range: the index of an element equal to `value`, else the bitwise
// complement of the index where it would go.
template <class T>
int32_t BinarySearchRange(const Array<T>* array, int32_t index, int32_t length, const T& value,
                          System::Collections::Generic::IComparer<T>* comparer)
{
    int32_t lo = index;
    int32_t hi = index + length - 1;
    const T* items = array->Elements();
    while (lo <= hi)
    {
        int32_t mid = lo + ((hi - lo) >> 1);
        int32_t order = comparer == nullptr ? DefaultOrder<T>::Compare(items[mid], value)
                                            : comparer->Compare(items[mid], value);
        if (order == 0)
            return mid;
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid - 1;
    }
    return ~lo;
}

} // namespace morlat::corlib
