#pragma once
// The one sort every render loop orders its work with: an introspective quicksort whose pivot is
// a median of three (of three medians of three, an eighth of the range apart, above 64
// elements), whose depth budget starts at the element count and shrinks to three quarters per
// level, falling back to a heap sort when it runs out, with insertion sort for ranges of 31 or
// fewer. Loops instantiate it with their own element type and comparator ("less" draws first).
//
// Any thread; the range belongs to the caller.
#include <cstddef>
#include <utility>

namespace render_loop_sort
{
enum : ptrdiff_t
{
    kInsertionSortLimit = 31,
    kNintherThreshold = 64,
};

template <class T, class Less>
void InsertionSort(T* first, T* last, Less& less)
{
    for (T* i = first + 1; i < last; ++i)
    {
        T value = std::move(*i);
        T* j = i;
        for (; j > first && less(value, *(j - 1)); --j)
            *j = std::move(*(j - 1));
        *j = std::move(value);
    }
}

template <class T, class Less>
T* MedianOfThree(T* a, T* b, T* c, Less& less)
{
    if (less(*a, *b))
    {
        if (less(*b, *c))
            return b;
        return less(*a, *c) ? c : a;
    }
    if (less(*a, *c))
        return a;
    return less(*b, *c) ? c : b;
}

template <class T, class Less>
void SiftDown(T* base, ptrdiff_t root, ptrdiff_t count, Less& less)
{
    for (;;)
    {
        ptrdiff_t child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && less(base[child], base[child + 1]))
            ++child;
        if (!less(base[root], base[child]))
            return;
        std::swap(base[root], base[child]);
        root = child;
    }
}

template <class T, class Less>
void HeapSort(T* first, T* last, Less& less)
{
    const ptrdiff_t count = last - first;
    for (ptrdiff_t i = count / 2 - 1; i >= 0; --i)
        SiftDown(first, i, count, less);
    for (ptrdiff_t end = count - 1; end > 0; --end)
    {
        std::swap(first[0], first[end]);
        SiftDown(first, 0, end, less);
    }
}

template <class T, class Less>
void IntroSortRange(T* first, T* last, ptrdiff_t budget, Less& less)
{
    while (last - first > kInsertionSortLimit)
    {
        if (budget <= 0)
        {
            HeapSort(first, last, less);
            return;
        }
        budget = budget / 2 + budget / 4;
        const ptrdiff_t count = last - first;
        T* middle = first + count / 2;
        T* pivot;
        if (count > kNintherThreshold)
        {
            const ptrdiff_t step = count / 8;
            T* low = MedianOfThree(first, first + step, first + 2 * step, less);
            T* mid = MedianOfThree(middle - step, middle, middle + step, less);
            T* high = MedianOfThree(last - 1 - 2 * step, last - 1 - step, last - 1, less);
            pivot = MedianOfThree(low, mid, high, less);
        }
        else
            pivot = MedianOfThree(first, middle, last - 1, less);
        // Hoare partition around a copy of the pivot, which stays valid as elements move.
        const T value = *pivot;
        T* i = first;
        T* j = last - 1;
        for (;;)
        {
            while (less(*i, value))
                ++i;
            while (less(value, *j))
                --j;
            if (i >= j)
                break;
            std::swap(*i, *j);
            ++i;
            --j;
        }
        // Scans that meet on one element leave it equal to the pivot and in its place.
        T* leftEnd = i == j ? j : j + 1;
        T* rightBegin = j + 1;
        // Recurse into the smaller side so the stack stays logarithmic.
        if (leftEnd - first < last - rightBegin)
        {
            IntroSortRange(first, leftEnd, budget, less);
            first = rightBegin;
        }
        else
        {
            IntroSortRange(rightBegin, last, budget, less);
            last = leftEnd;
        }
    }
    if (last - first > 1)
        InsertionSort(first, last, less);
}
} // namespace render_loop_sort

template <class T, class Less>
void RenderLoopSort(T* first, T* last, Less less)
{
    if (last - first > 1)
        render_loop_sort::IntroSortRange(first, last, last - first, less);
}
