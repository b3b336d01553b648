#pragma once
// What the collections share: their raises, with the class library's messages, and the table
// sizes of the hashed ones.
#include <cstdint>

namespace morlat::corlib
{

// InvalidOperationException: "Collection was modified; enumeration operation may not execute."
[[noreturn]] void RaiseCollectionModified();
// InvalidOperationException: "Enumeration has either not started or has already finished."
[[noreturn]] void RaiseEnumerationNotRunning();
// InvalidOperationException with the given message ("Queue empty.", "Stack empty.").
[[noreturn]] void RaiseInvalidOperation(const char16_t* message);
// ArgumentOutOfRangeException for an index outside the collection.
[[noreturn]] void RaiseIndexOutOfCollection(const char16_t* paramName);
// ArgumentException: "An item with the same key has already been added."
[[noreturn]] void RaiseDuplicateKey();
// KeyNotFoundException: "The given key was not present in the dictionary."
[[noreturn]] void RaiseKeyNotFound();

// The smallest prime at least `min` (and at least 3): hashed tables size their buckets by it.
int32_t HashTableSize(int32_t min) noexcept;

} // namespace morlat::corlib
