// A widget asks its text generator for a layout every frame; with unchanged input the generator
// answers from its last generation after comparing the string and the settings record field by
// field (colours, sizes and boxes approximately, the font as an engine object). The baseline is a
// memcmp of two settings records: read the result as a ratio to it.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Platform/morlat/MorlatApi.h"
#include "ScriptApi/EngineServices.h"
#include "ScriptApi/TextGenerator.h"

namespace
{
using VemroEngine::TextGenerationSettings;

// The native generator is not part of what is measured: it lays out nothing.
void NativeInit(System::Object*) {}
bool NativePopulate(System::Object*, System::String*, System::Object*, const VemroEngine::Color*, int32_t,
                    float, float, int32_t, bool, bool, int32_t, int32_t, int32_t, int32_t, bool, int32_t,
                    float, float, float, float, bool, bool, uint32_t* flags)
{
    *flags = 0;
    return true;
}
bool NativeDynamic(System::Object*)
{
    return true;
}

void RegisterNativeStandIns()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    VemroEngine::RegisterScriptApiClasses();
    morlat_add_internal_call("VemroEngine.TextGenerator::Init", reinterpret_cast<const void*>(&NativeInit));
    morlat_add_internal_call("VemroEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                             reinterpret_cast<const void*>(&NativePopulate));
    morlat_add_internal_call("VemroEngine.Font::get_dynamic", reinterpret_cast<const void*>(&NativeDynamic));
}

TextGenerationSettings WidgetSettings(morlat::Ref<VemroEngine::Font> font)
{
    TextGenerationSettings settings{};
    settings.font = font;
    settings.color = VemroEngine::Color(0.2f, 0.3f, 0.4f, 1.0f);
    settings.fontSize = 24;
    settings.lineSpacing = 1.0f;
    settings.richText = true;
    settings.scaleFactor = 2.0f;
    settings.textAnchor = VemroEngine::TextAnchor::MiddleCenter;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    settings.updateBounds = true;
    settings.generationExtents = VemroEngine::Vector2(320.0f, 48.0f);
    settings.pivot = VemroEngine::Vector2(0.5f, 0.5f);
    return settings;
}

void BM_PopulateWithErrorUnchangedInput(benchmark::State& state)
{
    RegisterNativeStandIns();
    morlat::Ref<VemroEngine::Font> font = morlat::New<VemroEngine::Font>();
    font->m_CachedPtr = font.Get();
    morlat::Ref<VemroEngine::TextGenerator> generator = morlat::New<VemroEngine::TextGenerator>();
    morlat::Ref<System::String> label = System::String::FromUtf8("Bottom of the 9th, 2 outs");
    const TextGenerationSettings settings = WidgetSettings(font);
    generator->PopulateWithError(label, settings);
    for (auto _ : state)
    {
        uint32_t flags = generator->PopulateWithError(label, settings);
        benchmark::DoNotOptimize(flags);
    }
}
BENCHMARK(BM_PopulateWithErrorUnchangedInput);

void BM_SettingsRecordMemcmp(benchmark::State& state)
{
    TextGenerationSettings last = WidgetSettings(nullptr);
    TextGenerationSettings next = last;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(&last);
        benchmark::DoNotOptimize(&next);
        int same = std::memcmp(&last, &next, sizeof(TextGenerationSettings));
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_SettingsRecordMemcmp);
} // namespace

#include "bench/ManagedBenchMain.h"
