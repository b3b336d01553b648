#pragma once
// Finalizers run on the runtime's finalizer thread, but what they release is main-thread engine
// state: they post the release to the main thread's queue instead of running it.
#include <cstdint>

#include "Platform/morlat/MorlatApi.h"

namespace VemroEngine
{

// The strong handle keeps the object, and so the native pointer it holds, until the main thread
// has released it; after that nothing refers to it and the collector takes it without finalizing
// it again.
struct MainThreadRelease
{
    template <class T, void (T::*Release)()>
    static void Post(T* object) noexcept
    {
        const uint32_t handle = morlat_gchandle_new(object, false);
        // A full handle table leaves the native record behind rather than touch it from here.
        if (handle == 0)
            return;
        morlat_post_to_main_thread(&Run<T, Release>, reinterpret_cast<void*>(uintptr_t(handle)));
    }

private:
    template <class T, void (T::*Release)()>
    static void Run(void* userData)
    {
        const uint32_t handle = uint32_t(reinterpret_cast<uintptr_t>(userData));
        T* object = static_cast<T*>(morlat_gchandle_get_target(handle));
        morlat_gchandle_free(handle);
        if (object != nullptr)
            (object->*Release)();
    }
};

} // namespace VemroEngine
