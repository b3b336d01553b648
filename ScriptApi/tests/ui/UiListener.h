#pragma once
// A managed listener whose handlers append "tag:event" to one shared, locked record, so that the
// order and count of calls across listeners and threads can be read back.
#include <mutex>
#include <string>
#include <vector>

#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/Object.h"
#include "ScriptApi/Font.h"
#include "ScriptApi/Transform.h"

namespace UiTests
{
inline std::mutex gHeardMutex;
inline std::vector<std::string> gHeard;

inline std::vector<std::string> TakeHeard()
{
    std::lock_guard<std::mutex> lock(gHeardMutex);
    std::vector<std::string> taken;
    taken.swap(gHeard);
    return taken;
}

class Listener final : public System::Object
{
    MORLAT_CLASS(Listener, System::Object, "UiTests.dll", "UiTests", "Listener")
    MORLAT_MEMBERS(Listener);
    Listener() = default;
    explicit Listener(int32_t t) noexcept : tag(t) {}

    void Heard(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(gHeardMutex);
        gHeard.push_back(std::to_string(tag) + ":" + event);
    }
    void Render() { Heard("render"); }
    void Rebuilt(morlat::Ref<VemroEngine::Font> font) { Heard(font.IsNull() ? "rebuilt null" : "rebuilt"); }
    void Own() { Heard("own"); }
    void Driven(morlat::Ref<VemroEngine::RectTransform> driven)
    {
        Heard(driven.IsNull() ? "driven null" : "driven");
    }

    int32_t tag;
};
} // namespace UiTests
