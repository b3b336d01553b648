#pragma once
// Reads every visited field's bytes in declaration order, with no type information; the swapped
// form reverses every 2-, 4- and 8-byte value (data written with the other byte order).
#include <cstdint>
#include <cstring>

#include "Runtime/serialize/CachedBlockReader.h"
#include "Runtime/serialize/PPtrConversion.h"
#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferTraits.h"

template <bool kSwap>
class BinaryStreamReaderT
{
public:
    BinaryStreamReaderT(uint32_t options, CacheReaderBase& cacher, size_t position, size_t size,
                        MemLabelIdentifier label = kMemBaseObject,
                        const PPtrConversion& conversion = GetDefaultPPtrConversion()) noexcept
        : m_Options(options), m_Label(label), m_Conversion(conversion)
    {
        m_Cache.InitRead(cacher, position, size);
    }
    BinaryStreamReaderT(const BinaryStreamReaderT&) = delete;
    BinaryStreamReaderT& operator=(const BinaryStreamReaderT&) = delete;

    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    uint32_t GetFlags() const noexcept { return m_Options; }
    MemLabelIdentifier GetMemLabel() const noexcept { return m_Label; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0) noexcept
    {
        if constexpr (kIsTransferPrimitive<T>)
            ReadValue(data);
        else if constexpr (std::is_same_v<T, core::string>)
            TransferString(data);
        else if constexpr (IsPPtr<T>::value)
            TransferPPtr(data);
        else if constexpr (IsDynamicArray<T>::value)
        {
            int32_t count = 0;
            ReadValue(count);
            data.clear();
            // The count comes from the data: never trust it beyond what the stream can hold.
            for (int32_t i = 0; i < count && !m_Cache.IsOutOfBounds(); ++i)
            {
                typename T::value_type element{};
                Transfer(element, "data", metaFlags);
                data.push_back(element);
            }
        }
        else
            data.Transfer(*this);
    }

    void Align() noexcept { m_Cache.Align(); }
    // The binary kinds always see the current layout: there is no stored version to ask about.
    void SetVersion(int16_t) noexcept {}
    static constexpr bool IsCurrentVersion() { return true; }
    static constexpr bool IsVersion(int16_t) { return false; }
    static constexpr bool IsVersionAtMost(int16_t) { return false; }
    void TransferStreamingInfo(StreamingInfo& info, const char* name) noexcept { info.Transfer(*this); }
    void TransferTypelessData(uint32_t& byteCount, const char* name, uint32_t metaFlags = 0) noexcept
    {
        ReadValue(byteCount);
        // The caller allocates byteCount bytes next: a count the data cannot hold is reported as a
        // read past the end and becomes 0.
        const size_t position = m_Cache.GetPosition();
        const size_t maximum = m_Cache.GetMaximumPosition();
        if (!m_Cache.IsOutOfBounds() && (position > maximum || byteCount > maximum - position))
            m_Cache.SetPosition(maximum + 1);
        if (m_Cache.IsOutOfBounds())
            byteCount = 0;
    }
    // A null buffer skips the bytes, so the reader stays in step.
    void TransferTypelessDataBytes(uint32_t byteCount, void* buffer) noexcept
    {
        if (buffer != nullptr)
            m_Cache.ReadDirect(buffer, byteCount);
        else
            m_Cache.Skip(byteCount);
        m_Cache.Align();
    }
    void ReadDirect(void* buffer, size_t n) noexcept { m_Cache.ReadDirect(buffer, n); }
    size_t EndReading() noexcept { return m_Cache.EndReading(); }
    CachedBlockReader& GetCachedReader() noexcept { return m_Cache; }

private:
    template <class T>
    void ReadValue(T& value) noexcept
    {
        m_Cache.Read(value);
        if constexpr (kSwap && sizeof(T) > 1)
        {
            uint8_t bytes[sizeof(T)];
            std::memcpy(bytes, &value, sizeof(T));
            for (size_t i = 0; i < sizeof(T) / 2; ++i)
                std::swap(bytes[i], bytes[sizeof(T) - 1 - i]);
            std::memcpy(&value, bytes, sizeof(T));
        }
    }
    void TransferString(core::string& text) noexcept
    {
        int32_t length = 0;
        ReadValue(length);
        if (length < 0 || m_Cache.IsOutOfBounds())
            length = 0;
        // Read in pieces so a corrupt length cannot demand a huge allocation up front.
        text.clear();
        char piece[256];
        for (int32_t done = 0; done < length && !m_Cache.IsOutOfBounds();)
        {
            const int32_t n = length - done < 256 ? length - done : 256;
            m_Cache.ReadDirect(piece, size_t(n));
            text.append(piece, size_t(n));
            done += n;
        }
        m_Cache.Align();
    }
    template <class T>
    void TransferPPtr(PPtr<T>& pointer) noexcept
    {
        int32_t fileID = 0;
        int64_t pathID = 0;
        ReadValue(fileID);
        ReadValue(pathID);
        if ((m_Options & kFileForm) == 0)
        {
            pointer.SetInstanceID(fileID);
            return;
        }
        pointer.SetInstanceID(m_Conversion.localToInstanceID != nullptr
                                  ? m_Conversion.localToInstanceID(m_Conversion.context, fileID, pathID)
                                  : 0);
    }

    uint32_t m_Options;
    CachedBlockReader m_Cache;
    MemLabelIdentifier m_Label;
    PPtrConversion m_Conversion;
};

typedef BinaryStreamReaderT<false> BinaryStreamReader;
typedef BinaryStreamReaderT<true> SwappedBinaryStreamReader;
