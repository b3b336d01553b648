// vemro-lightingcorpus DIR: writes the seed corpus of the stored lighting fuzz target into DIR: a
// light and render settings laid out by the builder's hand-written trees, in both byte orders, in
// their current layout and in each older layout the converting reader upgrades. Each seed starts
// with the target's flags byte.
// Regenerate with: vemro-lightingcorpus fuzz/corpus/lighting_stored_read
#include <cstdio>
#include <string>
#include <vector>

#include "tools/sfbuild/LightingTrees.h"
#include "tools/sfbuild/ValueWriter.h"

namespace
{
using sfbuild::Value;

bool WriteSeed(const std::string& path, uint8_t flags, const std::vector<uint8_t>& data)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(&flags, 1, 1, file) == 1;
    written = written && std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && written;
}

Value Color(double r, double g, double b)
{
    return Value::Fields(
        {{"r", Value::Real(r)}, {"g", Value::Real(g)}, {"b", Value::Real(b)}, {"a", Value::Real(1)}});
}

Value CorpusLight()
{
    return Value::Fields({
        {"m_Enabled", Value::Int(1)},
        {"m_Type", Value::Int(0)},
        {"m_Color", Color(1, 0.9, 0.8)},
        {"m_Intensity", Value::Real(1.5)},
        {"m_Range", Value::Real(12)},
        {"m_SpotAngle", Value::Real(45)},
        {"m_CookieSize", Value::Real(10)},
        {"m_Shadows", Value::Fields({{"m_Type", Value::Int(2)},
                                     {"m_Strength", Value::Real(0.8)},
                                     {"m_Bias", Value::Real(0.05)},
                                     {"m_NormalBias", Value::Real(0.4)},
                                     {"m_NearPlane", Value::Real(0.2)}})},
        {"m_ActuallyLightmapped", Value::Int(1)},
        {"m_BakingOutput", Value::Fields({{"probeOcclusionLightIndex", Value::Int(-1)},
                                          {"occlusionMaskChannel", Value::Int(-1)},
                                          {"lightmappingMask", Value::Int(0x10001)}})},
        {"m_CullingMask", Value::Fields({{"m_Bits", Value::Int(0xFFFFFFFF)}})},
        {"m_Lightmapping", Value::Int(4)},
        {"m_AreaSize", Value::Fields({{"x", Value::Real(1)}, {"y", Value::Real(1)}})},
        {"m_BounceIntensity", Value::Real(1)},
        {"m_ColorTemperature", Value::Real(6570)},
    });
}

Value CorpusSettings()
{
    Value value = sfbuild::DefaultRenderSettingsValue();
    value.fields.emplace_back("m_Fog", Value::Int(1));
    value.fields.emplace_back("m_AmbientLight", Color(0.3, 0.3, 0.35));
    value.fields.emplace_back("m_MixedShadowColor", Color(0.4, 0.4, 0.6));
    return value;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-lightingcorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const int16_t lightVersions[] = {2, 5, 6, 7, 8};
    const int16_t settingsVersions[] = {1, 4, 5, 6, 7, 8};
    bool ok = true;
    for (bool bigEndian : {false, true})
    {
        const uint8_t order = bigEndian ? 1 : 0;
        const std::string suffix = bigEndian ? "_swapped.bin" : ".bin";
        ok = ok && WriteSeed(dir + "/light_plain" + suffix, order,
                             sfbuild::WriteValue(sfbuild::LightTree(), CorpusLight(), bigEndian));
        ok = ok && WriteSeed(dir + "/settings_plain" + suffix, uint8_t(order | 2),
                             sfbuild::WriteValue(sfbuild::RenderSettingsTree(), CorpusSettings(), bigEndian));
        for (int pick = 0; pick < 5; ++pick)
            ok = ok && WriteSeed(dir + "/light_v" + std::to_string(lightVersions[pick]) + suffix,
                                 uint8_t(order | 4 | (pick << 3)),
                                 sfbuild::WriteValue(sfbuild::LightTree(lightVersions[pick]), CorpusLight(),
                                                     bigEndian));
        for (int pick = 0; pick < 6; ++pick)
            ok = ok && WriteSeed(dir + "/settings_v" + std::to_string(settingsVersions[pick]) + suffix,
                                 uint8_t(order | 6 | (pick << 3)),
                                 sfbuild::WriteValue(sfbuild::RenderSettingsTree(settingsVersions[pick]),
                                                     CorpusSettings(), bigEndian));
    }
    return ok ? 0 : 1;
}
