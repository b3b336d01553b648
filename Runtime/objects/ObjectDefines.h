#pragma once
// Creation modes of an object's factory.
enum ObjectCreationMode
{
    kCreateOnMainThread = 0,       // main thread
    kCreateOnLoadingThread = 1,    // made by the loading thread, entered in the map later
    kCreateOnMainThreadLocked = 2, // main thread, registry lock already held
};
