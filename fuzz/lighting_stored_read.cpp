// Reads untrusted bytes as a stored light or stored render settings, either with the class's own
// layout (plain or byte-swapping reader) or from a scene file whose type tree is one of the older
// layouts the converting reader upgrades, then does what a load does with them: the consistency
// check, the derived values and, for the render settings, applying them. Bad sizes and values must
// end in kept defaults or clamped settings, never in a crash, a hang or an unbounded allocation.
//
// Input: [flags] [object data]. Flags bit 0 = other byte order; bit 1 = render settings instead of
// a light; bit 2 = converting read from a file; bits 3-5 pick the stored version.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/core/memory/MemoryMacros.h"
#include "Runtime/graphics/Texture2D.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/RenderSettings.h"
#include "Runtime/objects/MessageHandler.h"
#include "Runtime/objects/TypeManager.h"
#include "Runtime/serialize/MemoryCacheReader.h"
#include "Runtime/serialize/SerializedFile.h"
#include "Runtime/serialize/TypeTreeGenerator.h"
#include "TestSupport/StoredObjectModel.h"
#include "fuzz/support/StoredObjectRead.h"
#include "tools/sfbuild/LightingTrees.h"

namespace
{
TypeTree* gLightTree = nullptr;
TypeTree* gSettingsTree = nullptr;
const int16_t kLightVersions[] = {2, 5, 6, 7, 8};
const int16_t kSettingsVersions[] = {1, 4, 5, 6, 7, 8};

void RegisterFuzzLightingClasses() noexcept
{
    RegisterGraphicsSettingsClass();
    RegisterTexture2DClass();
    RegisterLightClass();
    RegisterRenderSettingsClass();
}

bool Initialize()
{
    StartStoredObjectModel(&RegisterFuzzLightingClasses);
    // The classes' set-up registers the older field names the converting reads accept.
    MessageHandler::Get().Initialize(&GetTypeManager(), Object::GetTypeStatic());
    GetTypeManager().CallInitializeTypes();
    Light light(kMemRenderer);
    gLightTree = new TypeTree;
    GenerateTypeTree(light, *gLightTree, 0);
    light.PrepareDestroy();
    RenderSettings settings(kMemRenderer);
    gSettingsTree = new TypeTree;
    GenerateTypeTree(settings, *gSettingsTree, 0);
    return true;
}

// The bytes as the one object of a file whose type tree is `tree`, read as a scene load reads it.
void ReadFromFile(Object& object, int32_t classID, const sfbuild::TreeNodes& tree, const uint8_t* data,
                  size_t size, bool bigEndian)
{
    sfbuild::SerializedFileBuilder builder;
    builder.bigEndian = bigEndian;
    sfbuild::TypeRecord type;
    type.classID = classID;
    type.tree = tree;
    builder.types = {type};
    sfbuild::ObjectRecord record;
    record.pathID = 1;
    record.type = 0;
    record.data.assign(data, data + size);
    builder.objects = {record};
    const std::vector<uint8_t> file = builder.Build();

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(file.data(), file.data() + file.size());
    SerializedFile* serialized = VEMRO_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    CacheReaderBase* reader = VEMRO_NEW(MemoryCacheReader, kMemFile)(bytes);
    if (serialized->InitializeRead(reader, nullptr, 0, 0, -1) == kSerializedFileOK)
        serialized->ReadObject(1, 1, true, nullptr, nullptr, object);
    serialized->Release();
}

void Read(Object& object, uint8_t flags, const uint8_t* data, size_t size, const TypeTree& ownTree)
{
    const bool settings = (flags & 2) != 0;
    if (flags & 4)
    {
        const int pick = (flags >> 3) & 7;
        const sfbuild::TreeNodes tree =
            settings ? sfbuild::RenderSettingsTree(kSettingsVersions[pick % std::size(kSettingsVersions)])
                     : sfbuild::LightTree(kLightVersions[pick % std::size(kLightVersions)]);
        ReadFromFile(object, settings ? 104 : 108, tree, data, size, (flags & 1) != 0);
        return;
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data, data + size);
    MemoryCacheReader source(bytes);
    ReadStoredObjectForFuzzing(object, flags & 1, source, size, ownTree, kMemRenderer);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool initialized = Initialize();
    (void)initialized;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    if (flags & 2)
    {
        RenderSettings settings(kMemRenderer);
        Read(settings, flags, data + 1, size - 1, *gSettingsTree);
        settings.CheckConsistency();
        settings.ApplySettings();
        settings.SetupAmbientGlobals();
        (void)settings.GetLegacyAmbient();
        (void)ExponentialSquaredFogAmount(10.0f, settings.GetFogDensity());
    }
    else
    {
        Light light(kMemRenderer);
        Read(light, flags, data + 1, size - 1, *gLightTree);
        light.CheckConsistency();
        light.RefreshLightData();
        (void)GetLightmapBakeType(light.GetLightData());
        light.PrepareDestroy();
    }
    return 0;
}
