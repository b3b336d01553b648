#pragma once
// Fixed-size lists of functions that a system fires at one of its events. Registration,
// unregistration and invocation belong to the main thread; there is no lock. Nothing allocates.
#include <cstddef>
#include <cstdint>

#include "Runtime/core/log/LogAssert.h"

template <class... Args>
class CallbackArrayWithArgs
{
public:
    typedef void (*FunctionType)(Args...);
    typedef void (*FunctionTypeWithUserData)(const void* userData, Args...);

    enum
    {
        kMaxCallback = 64
    };

    constexpr CallbackArrayWithArgs() noexcept = default;
    CallbackArrayWithArgs(const CallbackArrayWithArgs&) = delete;
    CallbackArrayWithArgs& operator=(const CallbackArrayWithArgs&) = delete;

    // Appends one entry. A plain function is called without user data; otherwise the user-data
    // function is called with userData. A full array refuses with an error and stays unchanged.
    void Register(FunctionType plain, FunctionTypeWithUserData withUserData = nullptr,
                  const void* userData = nullptr) noexcept
    {
        if (m_NumRegistered == kMaxCallback)
        {
            LogMessage("Callback registration failed. Increase kMaxCallback.", 0, "", __LINE__,
                       kError | kFatal, 0, 0, nullptr);
            return;
        }
        Entry& entry = m_Callbacks[m_NumRegistered];
        if (plain != nullptr)
        {
            entry.function = reinterpret_cast<GenericFunction>(plain);
            entry.hasUserData = 0;
        }
        else
        {
            entry.function = reinterpret_cast<GenericFunction>(withUserData);
            entry.hasUserData = 1;
        }
        entry.userData = userData;
        ++m_NumRegistered;
    }

    // Removes the first entry with this function and user data; nothing when there is none.
    void Unregister(FunctionType function, const void* userData = nullptr) noexcept
    {
        UnregisterGeneric(reinterpret_cast<GenericFunction>(function), userData);
    }
    void Unregister(FunctionTypeWithUserData function, const void* userData) noexcept
    {
        UnregisterGeneric(reinterpret_cast<GenericFunction>(function), userData);
    }

    bool IsRegistered(FunctionType function, const void* userData = nullptr) const noexcept
    {
        return Find(reinterpret_cast<GenericFunction>(function), userData) >= 0;
    }
    bool IsRegistered(FunctionTypeWithUserData function, const void* userData) const noexcept
    {
        return Find(reinterpret_cast<GenericFunction>(function), userData) >= 0;
    }

    // The count is re-read after every call: an entry registered during the pass is called in
    // the same pass, and the entry that moves into the place of one unregistered meanwhile is not.
    void Invoke(Args... args)
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
        {
            const Entry& entry = m_Callbacks[i];
            if (entry.hasUserData)
                reinterpret_cast<FunctionTypeWithUserData>(entry.function)(entry.userData, args...);
            else
                reinterpret_cast<FunctionType>(entry.function)(args...);
        }
    }

    uint32_t GetNumRegistered() const noexcept { return m_NumRegistered; }
    bool IsEmpty() const noexcept { return m_NumRegistered == 0; }

private:
    typedef void (*GenericFunction)();

    struct Entry
    {
        GenericFunction function = nullptr; // 8 bytes
        const void* userData = nullptr;     // 8 bytes
        uint8_t hasUserData = 0;            // 1 byte (+7 padding)
    };

    int Find(GenericFunction function, const void* userData) const noexcept
    {
        for (uint32_t i = 0; i < m_NumRegistered; ++i)
            if (m_Callbacks[i].function == function && m_Callbacks[i].userData == userData)
                return static_cast<int>(i);
        return -1;
    }

    void UnregisterGeneric(GenericFunction function, const void* userData) noexcept
    {
        const int found = Find(function, userData);
        if (found < 0)
            return;
        for (uint32_t i = static_cast<uint32_t>(found); i + 1 < m_NumRegistered; ++i)
            m_Callbacks[i] = m_Callbacks[i + 1];
        --m_NumRegistered;
        m_Callbacks[m_NumRegistered] = Entry{nullptr, nullptr, 0};
    }

    Entry m_Callbacks[kMaxCallback] = {};
    uint32_t m_NumRegistered = 0;
};

typedef CallbackArrayWithArgs<> CallbackArray;

static_assert(CallbackArray::kMaxCallback == 64, "every callback list has 64 entries");
static_assert(sizeof(CallbackArray) == 64 * 24 + 8,
              "64 entries of function, user data and flag, then the count");
