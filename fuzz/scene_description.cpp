// Feeds untrusted text to the scene-description reader of the data-folder builder the way
// `vemro-datafolder --scene` reads its file: a description either gives objects whose parents come
// before them, settings in range and meshes, materials and textures that exist, or is refused with
// the number of the line at fault and nothing kept. Small enough descriptions are then laid out as a
// scene file and its shared assets. Nothing may crash, hang or read past the text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/datafolder/SceneBuilder.h"

namespace
{
template <class Asset>
bool Names(const std::vector<Asset>& assets, const std::string& name)
{
    for (const Asset& asset : assets)
        if (asset.name == name)
            return true;
    return false;
}

bool Finite(const float* values, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (!std::isfinite(values[i]))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    datafolder::SceneDescription scene;
    std::string error;
    if (!datafolder::ParseSceneDescription(text, scene, error))
    {
        if (error.rfind("line ", 0) != 0 || !scene.objects.empty() || scene.HasRenderAssets())
            __builtin_trap();
        return 0;
    }
    for (size_t i = 0; i < scene.objects.size(); ++i)
    {
        const datafolder::SceneObject& object = scene.objects[i];
        if (object.parent >= int(i) || object.parent < -1 || object.layer > 31)
            __builtin_trap();
        if (!Finite(object.position, 3) || !Finite(object.rotation, 3) || !Finite(object.scale, 3) ||
            !Finite(object.background, 4) || !(object.farClip > object.nearClip || !object.camera))
            __builtin_trap();
        if (object.mesh.empty() != object.material.empty() ||
            (!object.mesh.empty() &&
             (!Names(scene.meshes, object.mesh) || !Names(scene.materials, object.material))))
            __builtin_trap();
    }
    size_t pixels = 0;
    for (const datafolder::SceneTexture& texture : scene.textures)
    {
        if (texture.width < 1 || texture.width > 1024 || texture.height < 1 || texture.height > 1024 ||
            texture.cells < 1 || texture.cells > std::min(texture.width, texture.height))
            __builtin_trap();
        pixels += size_t(texture.width) * size_t(texture.height);
    }
    for (const datafolder::SceneMaterial& material : scene.materials)
        if (material.textured && !Names(scene.textures, material.texture))
            __builtin_trap();
    // The writers hold every texture byte as a value of their own: only small pictures are laid out.
    if (pixels > 4096 || scene.objects.size() > 256)
        return 0;
    if (datafolder::MakeSceneFile(scene, 0).Build().empty() ||
        datafolder::MakeSceneSharedAssets(scene).Build().empty())
        __builtin_trap();
    return 0;
}
