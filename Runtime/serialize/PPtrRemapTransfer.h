#pragma once
// Ignores plain data and hands every persistent pointer to a functor that may replace the
// referenced instance identifier.
#include <cstdint>

#include "Runtime/core/containers/dynamic_array.h"
#include "Runtime/serialize/StreamingInfo.h"
#include "Runtime/serialize/TransferOptions.h"
#include "Runtime/serialize/TransferTraits.h"

class GenerateIDFunctor
{
public:
    virtual ~GenerateIDFunctor() {}
    virtual int32_t RemapInstanceID(int32_t instanceID, uint32_t metaFlags) noexcept = 0;
};

class PPtrRemapTransfer
{
public:
    PPtrRemapTransfer(uint32_t options, GenerateIDFunctor& functor, bool writeBack) noexcept
        : m_Options(options), m_Functor(functor), m_MetaFlags(kMemTempAlloc), m_WriteBack(writeBack)
    {
        m_MetaFlags.push_back(0);
    }
    PPtrRemapTransfer(const PPtrRemapTransfer&) = delete;
    PPtrRemapTransfer& operator=(const PPtrRemapTransfer&) = delete;

    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    uint32_t GetFlags() const noexcept { return m_Options; }
    uint32_t GetMetaFlags() const noexcept { return m_MetaFlags[m_MetaFlags.size() - 1]; }

    void PushMetaFlag(uint32_t flags) noexcept { m_MetaFlags.push_back(GetMetaFlags() | flags); }
    void PopMetaFlag() noexcept { m_MetaFlags.resize_uninitialized(m_MetaFlags.size() - 1); }
    // Whether remapped identifiers are stored back into the fields.
    bool IsWritingBack() const noexcept { return m_WriteBack; }

    template <class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0) noexcept
    {
        if constexpr (kIsTransferPrimitive<T> || std::is_same_v<T, core::string>)
            return;
        else if constexpr (IsPPtr<T>::value)
        {
            if (metaFlags != 0)
                PushMetaFlag(metaFlags);
            Remap(data);
            if (metaFlags != 0)
                PopMetaFlag();
        }
        else if constexpr (IsDynamicArray<T>::value)
        {
            if constexpr (IsPPtr<typename T::value_type>::value)
            {
                if (metaFlags != 0)
                    PushMetaFlag(metaFlags);
                for (auto& element : data)
                    Remap(element);
                if (metaFlags != 0)
                    PopMetaFlag();
            }
            else
                for (auto& element : data)
                    Transfer(element, "data", metaFlags);
        }
        else
            data.Transfer(*this);
    }

    void Align() noexcept {}
    void SetVersion(int16_t) noexcept {}
    static constexpr bool IsCurrentVersion() { return true; }
    static constexpr bool IsVersion(int16_t) { return false; }
    static constexpr bool IsVersionAtMost(int16_t) { return false; }
    // Plain data only: nothing to remap.
    void TransferStreamingInfo(StreamingInfo&, const char*) noexcept {}
    void TransferTypelessData(uint32_t, const char*, uint32_t = 0) noexcept {}
    void TransferTypelessDataBytes(uint32_t, const void*) noexcept {}

private:
    template <class T>
    void Remap(PPtr<T>& pointer) noexcept
    {
        const int32_t remapped = m_Functor.RemapInstanceID(pointer.GetInstanceID(), GetMetaFlags());
        if (m_WriteBack)
            pointer.SetInstanceID(remapped);
    }

    uint32_t m_Options;
    GenerateIDFunctor& m_Functor;
    dynamic_array<uint32_t> m_MetaFlags;
    bool m_WriteBack;
};
