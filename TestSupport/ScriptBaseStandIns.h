#pragma once
// The engine assembly's script bases, as far as a script behaviour needs them, for tests and
// benchmarks that run scripts without linking the engine's managed API. A binary holds either these
// or the managed API's own, never both.
#include "Platform/morlat/Object.h"

namespace VemroEngine
{
class Object : public System::Object
{
    MORLAT_CLASS(Object, System::Object, "VemroEngine.dll", "VemroEngine", "Object")
    Object() = default;
    void* m_CachedPtr;
};
class MonoBehaviour : public Object
{
    MORLAT_CLASS(MonoBehaviour, Object, "VemroEngine.dll", "VemroEngine", "MonoBehaviour")
    MonoBehaviour() = default;
};
} // namespace VemroEngine
