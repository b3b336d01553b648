// vemro-cameracorpus DIR: writes the seed corpus of the stored camera fuzz target into DIR: a
// camera and graphics settings laid out by the serialized-file builder's hand-written trees, in
// both byte orders and for the converting reader. Each seed starts with the target's flags byte.
// Regenerate with: vemro-cameracorpus fuzz/corpus/camera_stored_read
#include <cstdio>
#include <string>
#include <vector>

#include "tools/datafolder/DataFolderBuilder.h"
#include "tools/sfbuild/CameraTree.h"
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

Value CorpusCamera()
{
    return Value::Fields({
        {"m_Enabled", Value::Int(1)},
        {"m_ClearFlags", Value::Int(2)},
        {"m_BackGroundColor", Value::Fields({{"r", Value::Real(0.2)}, {"a", Value::Real(1)}})},
        {"m_NormalizedViewPortRect",
         Value::Fields({{"x", Value::Real(0.25)}, {"width", Value::Real(0.75)}, {"height", Value::Real(1)}})},
        {"near clip plane", Value::Real(0.3)},
        {"far clip plane", Value::Real(1000)},
        {"field of view", Value::Real(60)},
        {"orthographic size", Value::Real(5)},
        {"m_Depth", Value::Real(-1)},
        {"m_CullingMask", Value::Fields({{"m_Bits", Value::Int(0xFFFFFFFF)}})},
        {"m_RenderingPath", Value::Int(3)},
        {"m_TargetEye", Value::Int(3)},
        {"m_HDR", Value::Int(1)},
        {"m_AllowMSAA", Value::Int(1)},
        {"m_OcclusionCulling", Value::Int(1)},
        {"m_StereoConvergence", Value::Real(10)},
        {"m_StereoSeparation", Value::Real(0.022)},
    });
}

Value CorpusSettings()
{
    Value value = datafolder::DefaultGraphicsSettingsValue();
    const Value pointer = Value::Fields({{"m_FileID", Value::Int(1)}, {"m_PathID", Value::Int(17)}});
    value.fields.emplace_back("m_AlwaysIncludedShaders", Value::List({pointer, pointer}));
    value.fields.emplace_back("m_PreloadedShaders", Value::List({pointer}));
    value.fields.emplace_back("m_LightsUseLinearIntensity", Value::Int(1));
    return value;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: vemro-cameracorpus DIR\n");
        return 2;
    }
    const std::string dir = argv[1];
    const sfbuild::TreeNodes camera = sfbuild::CameraTree();
    const sfbuild::TreeNodes settings = datafolder::GraphicsSettingsTree();
    bool ok = true;
    for (bool bigEndian : {false, true})
    {
        const uint8_t order = bigEndian ? 1 : 0;
        const std::string suffix = bigEndian ? "_swapped.bin" : ".bin";
        const std::vector<uint8_t> cameraBytes = sfbuild::WriteValue(camera, CorpusCamera(), bigEndian);
        const std::vector<uint8_t> settingsBytes = sfbuild::WriteValue(settings, CorpusSettings(), bigEndian);
        ok = ok && WriteSeed(dir + "/camera_plain" + suffix, order, cameraBytes) &&
             WriteSeed(dir + "/camera_converting" + suffix, uint8_t(order | 2), cameraBytes) &&
             WriteSeed(dir + "/settings_plain" + suffix, uint8_t(order | 4), settingsBytes) &&
             WriteSeed(dir + "/settings_converting" + suffix, uint8_t(order | 6), settingsBytes);
    }
    return ok ? 0 : 1;
}
