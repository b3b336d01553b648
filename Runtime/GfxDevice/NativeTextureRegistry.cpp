#include "Runtime/GfxDevice/NativeTextureRegistry.h"

#include <new>

#include "Runtime/core/log/LogAssert.h"
#include "Runtime/core/memory/MemoryMacros.h"

namespace
{
// Open addressing with linear probing; key -1 marks a free bucket and -2 an erased one.
class NativeTextureMap
{
public:
    enum : int32_t
    {
        kEmptyKey = -1,
        kErasedKey = -2,
        kMinBuckets = 32,
    };

    struct Bucket
    {
        int32_t key;    // 4 bytes (+4 padding)
        intptr_t value; // 8 bytes
    };
    static_assert(sizeof(Bucket) == 16, "a bucket is a 32-bit key and a pointer");

    explicit NativeTextureMap(uint32_t requested) noexcept
    {
        uint32_t buckets = kMinBuckets;
        while (buckets < requested)
            buckets *= 2;
        Allocate(buckets);
    }
    ~NativeTextureMap() noexcept { FreeWithLabel(m_Buckets, kMemSTL); }
    NativeTextureMap(const NativeTextureMap&) = delete;
    NativeTextureMap& operator=(const NativeTextureMap&) = delete;

    void Insert(int32_t key, intptr_t value) noexcept
    {
        if (Bucket* bucket = FindBucket(key))
        {
            bucket->value = value;
            return;
        }
        if (m_Used + 1 > m_GrowThreshold)
            Rehash(m_Count + 1 > m_GrowThreshold ? m_BucketCount * 2 : m_BucketCount);
        const uint32_t mask = m_BucketCount - 1;
        for (uint32_t i = Hash(key) & mask;; i = (i + 1) & mask)
        {
            Bucket& bucket = m_Buckets[i];
            if (bucket.key == kEmptyKey || bucket.key == kErasedKey)
            {
                if (bucket.key == kEmptyKey)
                    ++m_Used;
                bucket.key = key;
                bucket.value = value;
                ++m_Count;
                return;
            }
        }
    }

    void Erase(int32_t key) noexcept
    {
        Bucket* bucket = FindBucket(key);
        if (bucket == nullptr)
            return;
        bucket->key = kErasedKey;
        bucket->value = 0;
        --m_Count;
        if (m_Count < m_ShrinkThreshold && m_BucketCount > kMinBuckets)
            Rehash(m_BucketCount / 2);
    }

    intptr_t Find(int32_t key) const noexcept
    {
        const Bucket* bucket = const_cast<NativeTextureMap*>(this)->FindBucket(key);
        return bucket != nullptr ? bucket->value : 0;
    }

    uint32_t GetCount() const noexcept { return m_Count; }
    uint32_t GetBucketCount() const noexcept { return m_BucketCount; }

private:
    static uint32_t Hash(int32_t key) noexcept
    {
        uint32_t h = uint32_t(key);
        h ^= h >> 16;
        h *= 0x7feb352du;
        h ^= h >> 15;
        return h;
    }

    Bucket* FindBucket(int32_t key) noexcept
    {
        const uint32_t mask = m_BucketCount - 1;
        for (uint32_t i = Hash(key) & mask, probes = 0; probes < m_BucketCount; i = (i + 1) & mask, ++probes)
        {
            Bucket& bucket = m_Buckets[i];
            if (bucket.key == key)
                return &bucket;
            if (bucket.key == kEmptyKey)
                return nullptr;
        }
        return nullptr;
    }

    void Allocate(uint32_t buckets) noexcept
    {
        m_Buckets =
            static_cast<Bucket*>(MallocWithLabel(sizeof(Bucket) * buckets, kMemSTL, 16, __FILE__, __LINE__));
        for (uint32_t i = 0; i < buckets; ++i)
            m_Buckets[i] = Bucket{kEmptyKey, 0};
        m_BucketCount = buckets;
        m_GrowThreshold = buckets / 2;
        m_ShrinkThreshold = buckets / 5;
        m_Count = 0;
        m_Used = 0;
    }

    // Rebuilds into a table of the given size, dropping the erased marks.
    void Rehash(uint32_t buckets) noexcept
    {
        Bucket* old = m_Buckets;
        const uint32_t oldCount = m_BucketCount;
        Allocate(buckets < uint32_t(kMinBuckets) ? uint32_t(kMinBuckets) : buckets);
        for (uint32_t i = 0; i < oldCount; ++i)
            if (old[i].key != kEmptyKey && old[i].key != kErasedKey)
                Insert(old[i].key, old[i].value);
        FreeWithLabel(old, kMemSTL);
    }

    Bucket* m_Buckets = nullptr;
    uint32_t m_BucketCount = 0;
    uint32_t m_GrowThreshold = 0;
    uint32_t m_ShrinkThreshold = 0;
    uint32_t m_Count = 0; // live entries
    uint32_t m_Used = 0;  // buckets that are not free (live or erased)
};

NativeTextureMap* gNativeTextureMap = nullptr;
ReadWriteSpinLock gNativeTextureLock;

bool IsReservedNativeTextureKey(TextureID id)
{
    return id.m_ID == NativeTextureMap::kEmptyKey || id.m_ID == NativeTextureMap::kErasedKey;
}
} // namespace

void CreateNativeTextureRegistry() noexcept
{
    gNativeTextureLock.LockWrite();
    if (gNativeTextureMap == nullptr)
    {
        void* memory = MallocWithLabel(sizeof(NativeTextureMap), kMemRenderer, 16, __FILE__, __LINE__);
        gNativeTextureMap = new (memory) NativeTextureMap(0);
    }
    gNativeTextureLock.UnlockWrite();
}

void DestroyNativeTextureRegistry() noexcept
{
    gNativeTextureLock.LockWrite();
    if (gNativeTextureMap != nullptr)
    {
        gNativeTextureMap->~NativeTextureMap();
        FreeWithLabel(gNativeTextureMap, kMemRenderer);
        gNativeTextureMap = nullptr;
    }
    gNativeTextureLock.UnlockWrite();
}

bool HasNativeTextureRegistry() noexcept
{
    gNativeTextureLock.LockRead();
    const bool exists = gNativeTextureMap != nullptr;
    gNativeTextureLock.UnlockRead();
    return exists;
}

bool RegisterNativeTextureInRegistry(TextureID id, intptr_t nativeTexture) noexcept
{
    if (IsReservedNativeTextureKey(id))
    {
        ErrorString("RegisterNativeTexture: texture identifiers -1 and -2 cannot be registered");
        return false;
    }
    gNativeTextureLock.LockWrite();
    const bool stored = gNativeTextureMap != nullptr;
    if (stored)
        gNativeTextureMap->Insert(id.m_ID, nativeTexture);
    gNativeTextureLock.UnlockWrite();
    return stored;
}

void UnregisterNativeTextureFromRegistry(TextureID id) noexcept
{
    if (IsReservedNativeTextureKey(id))
        return;
    gNativeTextureLock.LockWrite();
    if (gNativeTextureMap != nullptr)
        gNativeTextureMap->Erase(id.m_ID);
    gNativeTextureLock.UnlockWrite();
}

intptr_t LookupNativeTexture(TextureID id) noexcept
{
    if (IsReservedNativeTextureKey(id))
        return 0;
    gNativeTextureLock.LockRead();
    const intptr_t found = gNativeTextureMap != nullptr ? gNativeTextureMap->Find(id.m_ID) : 0;
    gNativeTextureLock.UnlockRead();
    return found;
}

uint32_t GetNativeTextureRegistrySize() noexcept
{
    gNativeTextureLock.LockRead();
    const uint32_t count = gNativeTextureMap != nullptr ? gNativeTextureMap->GetCount() : 0;
    gNativeTextureLock.UnlockRead();
    return count;
}

uint32_t GetNativeTextureRegistryBucketCount() noexcept
{
    gNativeTextureLock.LockRead();
    const uint32_t count = gNativeTextureMap != nullptr ? gNativeTextureMap->GetBucketCount() : 0;
    gNativeTextureLock.UnlockRead();
    return count;
}
