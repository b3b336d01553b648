// The scripts' render texture calls without a device: creation on demand, the depth bits, the
// temporary pool's hand-out and release, and the buffers of a missing texture.
#include <gtest/gtest.h>

#include <string>

#include "Platform/morlat/InternalCall.h"
#include "Platform/morlat/Metadata.h"
#include "Platform/morlat/MorlatApi.h"
#include "Runtime/Mono/ScriptingTwins.h"
#include "Runtime/graphics/GraphicsHelper.h"
#include "Runtime/graphics/RenderBufferManager.h"
#include "Runtime/graphics/RenderTexture.h"
#include "Runtime/objects/Object.h"
#include "TestSupport/LogCapture.h"

namespace RenderTextureFixture
{
// Stands for the managed RenderTexture: the native pointer first.
class Twin : public System::Object
{
    MORLAT_CLASS(Twin, System::Object, "GraphicsScripts.dll", "RenderTextureFixture", "Twin")
    Twin() = default;
    void* nativePointer;
};
} // namespace RenderTextureFixture

namespace
{
template <class F>
F RTCall(const char* name)
{
    const void* function = morlat::ResolveInternalCall(name);
    EXPECT_NE(function, nullptr) << name;
    return reinterpret_cast<F>(const_cast<void*>(function));
}

TEST(RenderTextureBindings, ScriptsCreateOnDemandTexturesAndTheirDepthBitsPickAFormat)
{
    MorlatObject* twin = morlat_object_new(RenderTextureFixture::Twin::StaticClass());
    RTCall<void (*)(MorlatObject*)>("VemroEngine.RenderTexture::Internal_CreateRenderTexture")(twin);
    RenderTexture* texture = static_cast<RenderTexture*>(ScriptingObjectGetCachedPtr(twin));
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(texture->GetFlags() & kRTCreateOnDemand, 0u);
    EXPECT_FALSE(texture->IsCreated());

    RTCall<void (*)(MorlatObject*, int32_t)>("VemroEngine.RenderTexture::Internal_SetWidth")(twin, 100);
    EXPECT_EQ(RTCall<int32_t (*)(MorlatObject*)>("VemroEngine.RenderTexture::Internal_GetWidth")(twin), 100);
    struct Case
    {
        int32_t bits, format;
    };
    for (const Case& c : {Case{-5, 0}, Case{0, 0}, Case{1, 1}, Case{16, 1}, Case{17, 2}, Case{32, 2}})
    {
        RTCall<void (*)(MorlatObject*, int32_t)>("VemroEngine.RenderTexture::set_depth")(twin, c.bits);
        EXPECT_EQ(texture->GetDepthFormat(), c.format) << c.bits << " bits";
    }

    // A texture the pool did not hand out cannot go back to it.
    LogCapture log;
    RTCall<void (*)(MorlatObject*)>("VemroEngine.RenderTexture::ReleaseTemporary")(twin);
    EXPECT_NE(log.Take().find("Attempting to release RenderTexture that were not gotten as a temp buffer"),
              std::string::npos);
    RTCall<void (*)(MorlatObject*)>("VemroEngine.RenderTexture::ReleaseTemporary")(nullptr);
    EXPECT_EQ(log.Take(), "");
    DeleteObjectInternal(texture);
}

TEST(RenderTextureBindings, TemporariesComeOnDemandFromThePool)
{
    // The fixture's runtime has no managed RenderTexture class: the pool's side is what is checked.
    typedef MorlatObject* (*GetTemporary)(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);
    RenderBufferManager& pool = GetRenderBufferManager();
    RTCall<GetTemporary>("VemroEngine.RenderTexture::GetTemporary")(64, 32, 24, 0, 0, 1, 0);
    ASSERT_EQ(pool.GetTakenCount(), 1u);
    dynamic_array<Object*> textures(kMemTempAlloc);
    FindObjectsOfTypeInMap(RenderTexture::GetTypeStatic(), textures, false);
    ASSERT_EQ(textures.size(), 1u);
    RenderTexture* texture = static_cast<RenderTexture*>(textures[0]);
    EXPECT_EQ(texture->GetDepthFormat(), 2) << "24 bits";
    EXPECT_STREQ(texture->GetName(), "TempBuffer 1 64x32");
    EXPECT_FALSE(texture->IsCreated()) << "created on first use";
    EXPECT_EQ(RTCall<GetTemporary>("VemroEngine.RenderTexture::GetTemporary")(64, 32, 0, 0, 0, 3, 0), nullptr)
        << "anti-aliasing 3 gets nothing";
    EXPECT_EQ(pool.GetTakenCount(), 1u);
    pool.Cleanup();

    ScriptingRenderBuffer pair{7, reinterpret_cast<RenderSurfaceBase*>(&pair)};
    RTCall<void (*)(MorlatObject*, ScriptingRenderBuffer*)>("VemroEngine.RenderTexture::GetColorBuffer")(
        nullptr, &pair);
    EXPECT_EQ(pair.renderTextureInstanceID, 0);
    EXPECT_EQ(pair.bufferPtr, nullptr);
}
} // namespace
