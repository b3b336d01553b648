#pragma once
// Appends every visited field's bytes in declaration order and native byte order.
#include <cstdint>

#include "Runtime/serialize/CachedBlockWriter.h"
#include "Runtime/serialize/PPtrConversion.h"
#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferTraits.h"

class BinaryStreamWriter
{
public:
    BinaryStreamWriter(uint32_t options, CacheWriterBase& cacher,
                       const PPtrConversion& conversion = GetDefaultPPtrConversion()) noexcept
        : m_Options(options), m_TargetPlatform(-2), m_Conversion(conversion)
    {
        m_Cache.InitWrite(cacher);
    }
    BinaryStreamWriter(const BinaryStreamWriter&) = delete;
    BinaryStreamWriter& operator=(const BinaryStreamWriter&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return true; }
    uint32_t GetFlags() const noexcept { return m_Options; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0) noexcept
    {
        if constexpr (kIsTransferPrimitive<T>)
            m_Cache.Write(data);
        else if constexpr (std::is_same_v<T, core::string>)
            TransferString(data);
        else if constexpr (IsPPtr<T>::value)
            TransferPPtr(data);
        else if constexpr (IsDynamicArray<T>::value)
        {
            int32_t count = int32_t(data.size());
            m_Cache.Write(count);
            for (auto& element : data)
                Transfer(element, "data", metaFlags);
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
    void TransferTypelessData(uint32_t byteCount, const char* name, uint32_t metaFlags = 0) noexcept
    {
        m_Cache.Write(byteCount);
    }
    void TransferTypelessDataBytes(uint32_t byteCount, const void* buffer) noexcept
    {
        m_Cache.WriteLarge(buffer, byteCount);
        m_Cache.Align();
    }
    bool CompleteWriting() noexcept { return m_Cache.CompleteWriting(); }
    CachedBlockWriter& GetCachedWriter() noexcept { return m_Cache; }

private:
    void TransferString(const core::string& text) noexcept
    {
        const int32_t length = int32_t(text.size());
        m_Cache.Write(length);
        m_Cache.WriteLarge(text.c_str(), size_t(length));
        m_Cache.Align();
    }
    template <class T>
    void TransferPPtr(const PPtr<T>& pointer) noexcept
    {
        int32_t fileID = pointer.GetInstanceID();
        int64_t pathID = 0;
        if (m_Options & kFileForm)
        {
            fileID = 0;
            if (m_Conversion.instanceIDToLocal == nullptr ||
                !m_Conversion.instanceIDToLocal(m_Conversion.context, pointer.GetInstanceID(), fileID,
                                                pathID))
            {
                fileID = 0;
                pathID = 0;
            }
        }
        m_Cache.Write(fileID);
        m_Cache.Write(pathID);
    }

    uint32_t m_Options;
    [[maybe_unused]] int32_t m_TargetPlatform; // kept for the layout; no platform-specific output yet
    CachedBlockWriter m_Cache;
    PPtrConversion m_Conversion;
};
