#pragma once
// Every internal call of the engine, registered once before the managed runtime starts, so that
// no managed code can run before its native implementations are known. Main thread.
#include <cstddef>

namespace morlat
{
struct InternalCallEntry;
}

struct InternalCallTable
{
    const morlat::InternalCallEntry* entries;
    size_t count;
};

// One table per binding module.
InternalCallTable GetDebugBindingsTable() noexcept;
// Input and application quit.
InternalCallTable GetPlayerBindingsTable() noexcept;
// Application and system information, asset bundles and asynchronous operations.
InternalCallTable GetApplicationBindingsTable() noexcept;
InternalCallTable GetTimeBindingsTable() noexcept;
// Transform and rect-transform calls.
InternalCallTable GetTransformBindingsTable() noexcept;
// Object, GameObject and Component.
InternalCallTable GetObjectBindingsTable() noexcept;
// Scripted behaviours' coroutines, Behaviour's enabled switch and the coroutine handle.
InternalCallTable GetMonoBehaviourBindingsTable() noexcept;
// Playable-handle validity and the legacy network view identifier's text and equality.
InternalCallTable GetPlayableBindingsTable() noexcept;
InternalCallTable GetNetworkViewBindingsTable() noexcept;
// Vector, quaternion and matrix helpers, Mathf, Random, Hash128, LayerMask, RectOffset, Gradient
// and AnimationCurve storage.
InternalCallTable GetMathBindingsTable() noexcept;
// Resources, the scene manager and scenes, text assets.
InternalCallTable GetResourcesBindingsTable() noexcept;
// Scripts' web requests with their handlers, and the legacy download object.
InternalCallTable GetWebRequestBindingsTable() noexcept;
InternalCallTable GetWWWBindingsTable() noexcept;
// JsonUtility's ToJson and FromJson.
InternalCallTable GetJsonUtilityBindingsTable() noexcept;
// Camera settings, matrices, conversions and the camera lists.
InternalCallTable GetCameraBindingsTable() noexcept;
// Shader property identifiers and texture settings and sizes.
InternalCallTable GetGraphicsBindingsTable() noexcept;
// Meshes made and edited from scripts, and the mesh filter's meshes.
InternalCallTable GetMeshBindingsTable() noexcept;
// Render textures, the active target and the temporary pool.
InternalCallTable GetRenderTextureBindingsTable() noexcept;
// GL's matrices and clears, and render targets from render buffers.
InternalCallTable GetGLBindingsTable() noexcept;
// Light colour, intensity and shadow strength; the render settings' ambient colours and fog.
InternalCallTable GetLightingBindingsTable() noexcept;
// Volume textures made, filled and applied from scripts.
InternalCallTable GetTexture3DBindingsTable() noexcept;

// Registers every table's calls.
void RegisterAllInternalCalls() noexcept;
