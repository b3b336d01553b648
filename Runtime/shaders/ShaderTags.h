#pragma once
// Shader tags (LightMode = ForwardBase, Queue = Transparent+1, ...) as small dense integers, so
// that tag maps are integer maps and the questions the runtime asks of passes and subshaders are
// integer comparisons. Texts that differ only in ASCII letter case are one tag; the first text
// registered is the one kept. 0 is the empty text.
//
// The registry lives between the shader module's initialisation and its clean-up; the fixed tags
// and the pass-type names are registered first, in a fixed order, so their identifiers are
// constants. Any thread may register and look up tags (a reader-writer spin lock guards it).
#include <cstdint>
#include <map>
#include <string>

typedef int32_t ShaderTagID;
typedef std::map<ShaderTagID, ShaderTagID> ShaderTagMap;

enum FixedShaderTag : ShaderTagID
{
    kShaderTagInvalid = 0,
    kShaderTagLightMode = 1,
    kShaderTagShadowCaster = 2,
    kShaderTagShadowCollector = 3,
    kShaderTagVertex = 4,
    kShaderTagVertexLM = 5,
    kShaderTagVertexLMRGBM = 6,
    kShaderTagTrue = 7,
    kShaderTagQueue = 8,
    kShaderTagRequireOptions = 9,
    kShaderTagForceNoShadowCasting = 10,
    kShaderTagIgnoreProjector = 11,
    kShaderTagShadowSupport = 12,
    kShaderTagPassFlags = 13,
    kShaderTagRenderType = 14,
    kShaderTagDisableBatching = 15,
    kShaderTagLodFading = 16,
    kShaderTagRenderPipeline = 17,
};

enum ShaderPassType : int32_t
{
    kPassAlways = 0,
    kPassVertex = 1,
    kPassVertexLM = 2,
    kPassVertexLMRGBM = 3,
    kPassForwardBase = 4,
    kPassForwardAdd = 5,
    kPassPrePassBase = 6,
    kPassPrePassFinal = 7,
    kPassShadowCaster = 8,
    kPassShadowCollector = 9,
    kPassDeferred = 10,
    kPassMeta = 11,
    kPassMotionVectors = 12,
    kPassNeverExecuted = 13,
    kPassTypeCount = 14,
};

enum : int32_t
{
    kRenderPathGroupNone = 6,
    kRenderPathGroupCount = 6,
    kPassTypesWithRenderPathGroup = 0x14FE,
    kDefaultShaderQueue = 2000,
};

enum ShaderPassFlags : int32_t
{
    kPassFlagSoftVegetation = 1,
    kPassFlagOnlyDirectional = 2,
};

// The tag of a text, registering it when new; the empty text (and null) is 0.
ShaderTagID GetShaderTagID(const char* text) noexcept;
// The text of a tag: 0 gives the empty text, an unknown identifier "<unknown tag>".
std::string GetShaderTagName(ShaderTagID id) noexcept;

// The LightMode tag identifier of each pass type, and its render-path group (6 for none).
ShaderTagID GetPassTypeTagID(ShaderPassType type) noexcept;
int32_t GetPassTypeRenderPathGroup(ShaderPassType type) noexcept;

// ALWAYS without a LightMode tag; NEVEREXECUTED for a LightMode value that names no pass type.
ShaderPassType GetPassTypeFromTags(const ShaderTagMap& tags) noexcept;
// SOFTVEGETATION in REQUIREOPTIONS and ONLYDIRECTIONAL in PASSFLAGS, in any letter case.
int32_t GetPassFlagsFromTags(const ShaderTagMap& tags) noexcept;
// The value of a tag in a map, 0 when absent.
ShaderTagID FindShaderTag(const ShaderTagMap& tags, ShaderTagID key) noexcept;

// A queue name (BACKGROUND, GEOMETRY, ALPHATEST, TRANSPARENT, OVERLAY in any letter case),
// optionally followed by a signed offset. False, with outQueue untouched, when no name matches.
bool ParseRenderQueue(const char* text, int32_t& outQueue) noexcept;

void InitializeShaderTags() noexcept;
void CleanupShaderTags() noexcept;
