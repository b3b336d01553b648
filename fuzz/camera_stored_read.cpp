// Reads untrusted bytes as a stored camera or as stored graphics settings through the plain, the
// byte-swapping or the converting reader (against the class's own type tree), then does what a
// load and the first frame do with them: the consistency check, the derived matrices and the
// conversions. Bad sizes, counts and values must end in kept defaults or clamped settings, never in
// a crash, a hang or an unbounded allocation.
//
// Input: [flags] [object data]; flags bit 0 = other byte order, bit 1 = converting reader,
// bit 2 = graphics settings instead of a camera.
#include <cstddef>
#include <cstdint>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/StoredObjectModel.h"
#include "fuzz/support/StoredObjectRead.h"

namespace
{
TypeTree* gCameraTree = nullptr;
TypeTree* gSettingsTree = nullptr;

void RegisterFuzzCameraClasses() noexcept
{
    RegisterGraphicsSettingsClass();
    RegisterCameraClass();
}

bool Initialize()
{
    StartStoredObjectModel(&RegisterFuzzCameraClasses);
    Camera camera(kMemRenderer);
    gCameraTree = new TypeTree;
    GenerateTypeTree(camera, *gCameraTree, 0);
    GraphicsSettings settings(kMemRenderer);
    gSettingsTree = new TypeTree;
    GenerateTypeTree(settings, *gSettingsTree, 0);
    return true;
}

void ReadCamera(uint8_t flags, MemoryCacheReader& source, size_t size)
{
    Camera camera(kMemRenderer);
    ReadStoredObjectForFuzzing(camera, flags, source, size, *gCameraTree, kMemRenderer);
    camera.CheckConsistency();
    camera.AfterLoad(0);
    (void)camera.GetWorldToClipMatrix();
    (void)camera.GetSkyboxProjectionMatrix(0.1f);
    (void)camera.GetProjectionNear();
    (void)camera.GetRenderingPath();
    (void)camera.IsValidToRender();
    Vector3f origin;
    Vector3f direction;
    camera.ScreenPointToRay(10.0f, 20.0f, origin, direction);
    (void)camera.ScreenToWorldPoint(camera.WorldToScreenPoint(Vector3f(1.0f, 2.0f, 3.0f)));
    (void)camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 1.0f));
    (void)camera.GetFrustumWidthAtFar();
}

void ReadSettings(uint8_t flags, MemoryCacheReader& source, size_t size)
{
    GraphicsSettings settings(kMemRenderer);
    ReadStoredObjectForFuzzing(settings, flags, source, size, *gSettingsTree, kMemRenderer);
    for (int type = -1; type <= kBuiltinShaderTypeCount; ++type)
        (void)settings.GetBuiltinShaderSettings(type).m_Mode;
    (void)settings.GetCurrentTierSettings();
    settings.WarmUpPreloadedShaders();
    settings.ResetInContext();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    MemoryCacheReader source(bytes);
    if (flags & 4)
        ReadSettings(flags & 3, source, bytes.size());
    else
        ReadCamera(flags & 3, source, bytes.size());
    return 0;
}
